// The channels hub, the store and the documents settings against answers
// that cannot be read: an error with retry, never a form of defaults that a
// save would write over what is stored.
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

class BadAnswersSettingsTest : public BadAnswersTest
{
};

TEST_F(BadAnswersSettingsTest, EverySettingsPageShowsAnUnreadableAnswerAsAnErrorWithRetry)
{
    expectErrorsWithRetry({
        {"channels", [](SessionState& s) -> QWidget* { return new ChannelsPage(s, ChannelsFocus::telegram); }, {"/channels"}},
        {"channels' API keys", [](SessionState& s) -> QWidget* { return new ChannelsPage(s, ChannelsFocus::telegram); },
         {"/stores/current/api-keys"}},
        {"store information", [](SessionState& s) -> QWidget* { return new StoreInfoPage(s); }, {"/store/info"}},
        {"invoice layout",
         [](SessionState& s) -> QWidget* { return new LayoutSettingsPage(s, LayoutSettingsKind::invoice()); },
         {"/order-invoice/settings"}},
        {"label layout", [](SessionState& s) -> QWidget* { return new LayoutSettingsPage(s, LayoutSettingsKind::label()); },
         {"/shipping-label/settings"}},
        {"shipping methods", [](SessionState& s) -> QWidget* { return new ShippingSettingsPage(s); }, {"/shipping/settings"}},
        {"payment methods", [](SessionState& s) -> QWidget* { return new StorePaymentPage(s); }, {"/store/payment"}},
    });
}

// The loyalty club's settings show their failure with a retry, without a form to save.
TEST_F(BadAnswersSettingsTest, TheLoyaltyClubOffersNothingToSaveOverAnUnreadableAnswer)
{
    for (const BadAnswer& bad : unreadableAnswers()) {
        SCOPED_TRACE(bad.name);
        clearAnswers();
        primary->script("GET", "/store/loyalty", bad.reply);
        fallback->script("GET", "/store/loyalty", bad.reply);
        auto* page = show(new LoyaltySettingsPage(*session));
        ASSERT_TRUE(waitUntil([&] { return visibleError(page) != nullptr; }));
        ASSERT_TRUE(waitForIdle());
        EXPECT_FALSE(page->isLoaded());
        EXPECT_FALSE(page->saveButton()->isEnabled());
    }
    clearAnswers();
}

} // namespace
