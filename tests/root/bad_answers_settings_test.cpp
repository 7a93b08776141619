// The channels hub, the store and the documents settings against answers
// that cannot be read: an error with retry, never a form of defaults that a
// save would write over what is stored; and the documents settings never
// set: their defaults, and a save of them.
#include "features/channels/channels_page.h"
#include "features/customers/loyalty_settings_page.h"
#include "features/order_documents/layout_settings_kind.h"
#include "features/order_documents/layout_settings_page.h"
#include "features/order_documents/shipping_settings_page.h"
#include "features/order_documents/store_payment_page.h"
#include "features/store/store_info_page.h"

#include "support/bad_answers.h"

using namespace orvanta::channels;
using namespace orvanta::store;
using namespace orvanta::order_documents;
using namespace orvanta::customers;

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Each row below becomes one load of a page that must fail; the scripted replies and the checks
// come from the base fixture.
class BadAnswersSettingsTest : public BadAnswersTest
{
};

// A page that makes several requests gets a row for each of them, so that one unreadable answer is
// enough to bring up the error even when the page's other request is answered well. The channels
// page has two such rows, one for "/channels" and one for its API keys.
TEST_F(BadAnswersSettingsTest, EverySettingsPageShowsAnUnreadableAnswerAsAnErrorWithRetry)
{
    // The third entry says which empty answers count as real ones. For the store information an
    // absent "data" is accepted as a store with nothing filled in, while the rows without that
    // entry expect an error there too.
    expectErrorsWithRetry({
        {"channels", [](SessionState& s) -> QWidget* { return new ChannelsPage(s, ChannelsFocus::telegram); }, {"/channels"}},
        {"channels' API keys", [](SessionState& s) -> QWidget* { return new ChannelsPage(s, ChannelsFocus::telegram); },
         {"/stores/current/api-keys"}},
        {"store information", [](SessionState& s) -> QWidget* { return new StoreInfoPage(s); }, {"/store/info"}, Empty::missing},
    });
}

// The loyalty club's settings show their failure with a retry, without a form
// to save ("data" absent or of another type is a club never set up).
TEST_F(BadAnswersSettingsTest, TheLoyaltyClubOffersNothingToSaveOverAnUnreadableAnswer)
{
    // Every round starts from cleared answers and scripts the same bad reply on both servers, so
    // the page cannot get a good answer by turning from the primary to the fallback. Absent "data"
    // and "data" of another type are left out of the set through Empty::missingOrOther, as these
    // open the form by right.
    for (const BadAnswer& bad : misshapenAnswers({.path = "/store/loyalty", .empty = Empty::missingOrOther})) {
        SCOPED_TRACE(bad.name);
        clearAnswers();
        primary->script("GET", "/store/loyalty", bad.reply);
        fallback->script("GET", "/store/loyalty", bad.reply);
        auto* page = show(new LoyaltySettingsPage(*session));
        // The error may appear while other requests are still on their way. Waiting for idle as
        // well makes sure that no late answer can still mark the page loaded or enable its save
        // button after the checks.
        ASSERT_TRUE(waitUntil([&] { return visibleError(page) != nullptr; }));
        ASSERT_TRUE(waitForIdle());
        EXPECT_FALSE(page->isLoaded());
        EXPECT_FALSE(page->saveButton()->isEnabled());
    }
    // The last round's bad reply would otherwise stay scripted on both servers.
    clearAnswers();
}

// These pages are forms, so their fixture has to press save buttons and look at what is written,
// not only look for an error.
class BadAnswersDocumentSettingsTest : public BadFormAnswersTest
{
};

// The documents' layouts and the shipping and payment methods: an absent
// "data" is settings never set.
std::vector<LoadingForm> documentSettings()
{
    // Both buttons are named because a save can start from either, and a guard on one of them
    // alone would not be enough.
    const std::vector<QString> saves{QStringLiteral("saveButton"), QStringLiteral("appBarSaveButton")};
    // The invoice's seller and the label's sender have the same four fields, all empty by default.
    const devserver::Json party{{"name", ""}, {"phone", ""}, {"address", ""}, {"postal_code", ""}};
    // Each form names the read that fills it, the buttons that save it and the exact request that
    // an untouched save sends after an empty load. For the invoice that is a PATCH with 210 by 297
    // mm, for the label one with 90 by 145 mm. A default changed in a page has to be changed here
    // too.
    return {
        {.name = "invoice layout",
         .make = [](SessionState& s) -> QWidget* { return new LayoutSettingsPage(s, LayoutSettingsKind::invoice()); },
         .reads = {{.path = "/order-invoice/settings", .empty = Empty::missing}},
         .saveButtons = saves,
         .emptySaves = {{"PATCH /order-invoice/settings",
                         {{"theme", "classic"},
                          {"width_mm", 210},
                          {"height_mm", 297},
                          {"font_scale", 1.0},
                          {"accent_color", "#0B5C3B"},
                          {"show_payment_method", true},
                          {"show_customer_note", true},
                          {"show_order_status", true},
                          {"seller", party}}}}},
        {.name = "label layout",
         .make = [](SessionState& s) -> QWidget* { return new LayoutSettingsPage(s, LayoutSettingsKind::label()); },
         .reads = {{.path = "/shipping-label/settings", .empty = Empty::missing}},
         .saveButtons = saves,
         .emptySaves = {{"PATCH /shipping-label/settings",
                         {{"theme", "iran_post"},
                          {"width_mm", 90},
                          {"height_mm", 145},
                          {"font_scale", 1.0},
                          {"accent_color", "#0B5C3B"},
                          {"show_order_id", true},
                          {"show_tracking", true},
                          {"show_barcode", true},
                          {"sender", party}}}}},
        {.name = "shipping methods",
         .make = [](SessionState& s) -> QWidget* { return new ShippingSettingsPage(s); },
         .reads = {{.path = "/shipping/settings", .empty = Empty::missing}},
         .saveButtons = saves,
         .emptySaves = {{"PATCH /shipping/settings", {{"enabled", false}, {"free_shipping_min", nullptr}, {"methods", devserver::Json::array()}}}}},
        {.name = "payment methods",
         .make = [](SessionState& s) -> QWidget* { return new StorePaymentPage(s); },
         .reads = {{.path = "/store/payment", .empty = Empty::missing}},
         .saveButtons = saves,
         .emptySaves = {{"PUT /store/payment",
                         {{"card_enabled", true},
                          {"card_number", ""},
                          {"card_holder", ""},
                          {"card_bank", ""},
                          {"receipt_note", ""},
                          {"shetab_verify_enabled", false},
                          {"shetab_verify_api_key", ""},
                          {"zarinpal_enabled", false},
                          {"zarinpal_merchant_id", ""},
                          {"zarinpal_sandbox", false}}}}},
    };
}

// A misshapen load must not lead to any write, since the form would then hold defaults in place of
// the stored values.
TEST_F(BadAnswersDocumentSettingsTest, NoDocumentOrMethodSettingIsSavedOverAMisshapenLoad)
{
    expectNoWriteAfterMisshapenLoads(documentSettings());
}

// The counterpart of the test above: the same forms after an absent "data", where saving the
// defaults is right and the body has to match emptySaves.
TEST_F(BadAnswersDocumentSettingsTest, DocumentAndMethodSettingsNeverSetOpenWithTheirDefaultsAndSaveThem)
{
    expectDefaultsAfterEmptyLoads(documentSettings());
}

} // namespace
