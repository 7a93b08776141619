// The store's own forms against answers that do not hold their record: an
// error with retry and nothing saved over what is stored.
#include "features/catalog/categories_page.h"
#include "features/catalog/product_form_page.h"
#include "features/customers/loyalty_settings_page.h"
#include "features/sms/store_sms_wallet_page.h"
#include "features/store/store_info_page.h"

#include "core/async/launch.h"
#include "support/bad_answers.h"

using namespace orvanta;
using namespace orvanta::catalog;
using namespace orvanta::customers;
using namespace orvanta::sms;
using namespace orvanta::store;
using namespace orvanta::test;

namespace {

// Runs the store's settings pages through two checks of the base fixture: no write after a
// misshapen load, and a full save of the defaults after an empty one. The functions club(),
// storeInfo() and wallet() describe the reads once for both checks, so that they agree on which
// answers count as never saved. The product form and the category order are checked against
// misshapen loads only. The category order has no save button, so its case starts the move itself.
class BadAnswersStoreFormsTest : public BadFormAnswersTest
{
};

// Both buttons lead to the same PUT of the whole club, so each must be held back after a bad load.
const std::vector<QString> loyaltySaves{QStringLiteral("barSaveButton"), QStringLiteral("saveSettingsButton")};

// The club's "data": absent or no object, a club never set up.
FormRead club()
{
    // Looser than the store information below: a list as "data" counts as a club never set up and
    // gives the defaults, not an error.
    return {.path = "/store/loyalty", .empty = Empty::missingOrOther};
}

// The store information's "data": absent or null, information never saved.
FormRead storeInfo()
{
    // Only absent or null data is empty here. A list or a text in its place is misshapen and must
    // end in an error.
    return {.path = "/store/info", .empty = Empty::missing};
}

// The wallet's "data" and its two lists: absent, a wallet never used.
std::vector<FormRead> wallet()
{
    // The first read is a single record, the other two are lists. All three belong to the page's
    // load, so bad transactions also hold back the gateway's save, though its body carries nothing
    // of them.
    return {{.path = "/sms-wallet", .empty = Empty::missing},
            {.path = "/sms-wallet/transactions", .list = true, .empty = Empty::missing},
            {.path = "/sms-wallet/topups", .list = true, .empty = Empty::missing}};
}

TEST_F(BadAnswersStoreFormsTest, NoStoreSettingIsSavedOverAMisshapenLoad)
{
    // These forms save through their buttons alone, so no case needs a trigger.
    expectNoWriteAfterMisshapenLoads({
        {.name = "store information",
         .make = [](SessionState& s) -> QWidget* { return new StoreInfoPage(s); },
         .reads = {storeInfo()},
         .saveButtons = {QStringLiteral("saveButton")}},
        {.name = "loyalty club", .make = [](SessionState& s) -> QWidget* { return new LoyaltySettingsPage(s); }, .reads = {club()}, .saveButtons = loyaltySaves},
        {.name = "SMS wallet's gateway",
         .make = [](SessionState& s) -> QWidget* { return new StoreSmsWalletPage(s, false); },
         .reads = wallet(),
         .saveButtons = {QStringLiteral("saveGatewayButton")}},
    });
}

TEST_F(BadAnswersStoreFormsTest, AClubOrWalletNeverSetUpOpensWithItsDefaultsAndSavesThem)
{
    // The club's tiers are sent although loyalty_tiers_enabled is false, so a save does not drop
    // them. They run in order of rising min_spend, 0, 3000000 and 10000000, with 3, 5 and 8
    // percent; the lowest matches the default loyalty_cashback_percent of 3.0. The gateway is
    // written to a path of its own, which is none of the three that the page reads, and its
    // patterns are expected as an empty object, not as null or a list.
    expectDefaultsAfterEmptyLoads({
        {.name = "loyalty club",
         .make = [](SessionState& s) -> QWidget* { return new LoyaltySettingsPage(s); },
         .reads = {club()},
         .saveButtons = loyaltySaves,
         // All nineteen keys, the three default tiers among them.
         .emptySaves = {{"PUT /store/loyalty",
                         {{"wallet_enabled", true},
                          {"loyalty_enabled", false},
                          {"loyalty_cashback_percent", 3.0},
                          {"loyalty_min_order_amount", 0},
                          {"loyalty_max_cashback_per_order", 0},
                          {"loyalty_exclude_discounted", false},
                          {"loyalty_tiers_enabled", false},
                          {"loyalty_tiers",
                           devserver::Json::array({{{"key", "bronze"}, {"name", "برنزی"}, {"min_spend", 0}, {"percent", 3.0}},
                                                   {{"key", "silver"}, {"name", "نقره\u200Cای"}, {"min_spend", 3000000}, {"percent", 5.0}},
                                                   {{"key", "gold"}, {"name", "طلایی"}, {"min_spend", 10000000}, {"percent", 8.0}}})},
                          {"loyalty_cashback_expiry_enabled", false},
                          {"loyalty_cashback_expiry_days", 30},
                          {"loyalty_cashback_expiry_notify_enabled", false},
                          {"loyalty_cashback_expiry_notify_days_before", 3},
                          {"loyalty_cashback_expiry_notify_text", ""},
                          {"loyalty_cashback_expired_text", ""},
                          {"referral_enabled", false},
                          {"referral_reward_referrer", 50000},
                          {"referral_reward_friend", 30000},
                          {"referral_invite_text", ""},
                          {"loyalty_sms_notify_enabled", true}}}}},
        {.name = "SMS wallet's gateway",
         .make = [](SessionState& s) -> QWidget* { return new StoreSmsWalletPage(s, false); },
         .reads = wallet(),
         .saveButtons = {QStringLiteral("saveGatewayButton")},
         .emptySaves = {{"PUT /sms-wallet/gateway",
                         {{"provider", "orvanta"},
                          {"api_key", ""},
                          {"sender_line", ""},
                          {"patterns", devserver::Json::object()},
                          {"dispatch_mode", "fallback_safir_then_sms"}}}}},
    });
}

TEST_F(BadAnswersStoreFormsTest, StoreInformationNeverSavedOpensEmptyAndSavesAllTenKeys)
{
    // The nine texts are sent as empty strings and the switch as false; a blank field is not left
    // out of the body.
    expectDefaultsAfterEmptyLoads({
        {.name = "store information",
         .make = [](SessionState& s) -> QWidget* { return new StoreInfoPage(s); },
         .reads = {storeInfo()},
         .saveButtons = {QStringLiteral("saveButton")},
         .emptySaves = {{"PUT /store/info",
                         {{"enabled", false},
                          {"title", ""},
                          {"body", ""},
                          {"phone", ""},
                          {"address", ""},
                          {"map_url", ""},
                          {"hours", ""},
                          {"link_label", ""},
                          {"link_url", ""},
                          {"image_url", ""}}}}},
    });
}

// The category order is saved only over categories that were read: the
// page loads them first, then a misshapen reload must hold the move back.
TEST_F(BadAnswersStoreFormsTest, NoProductOrCategoryOrderIsSavedOverAMisshapenLoad)
{
    // The product's id stands twice, in the constructor and in the path, and both must be 306 or
    // the bad answer would be set up for a request the page does not make.
    expectNoWriteAfterMisshapenLoads({
        {.name = "product",
         .make = [](SessionState& s) -> QWidget* { return new ProductFormPage(s, 306); },
         .reads = {{.path = "/products/306", .needsContent = true}},
         .saveButtons = {QStringLiteral("saveButton")}},
        {.name = "category order",
         .make = [](SessionState& s) -> QWidget* { return new CategoriesPage(s); },
         .reads = {{.path = "/categories", .list = true}},
         .trigger =
             [](QWidget* page) {
                 // Positions 0 and 1 call for at least two loaded categories. That is why this
                 // case sets loadsFirst: with nothing loaded there would be no order to change,
                 // and a missing write would prove nothing.
                 auto* categories = static_cast<CategoriesPage*>(page);
                 launch(categories, categories->move(0, 1));
             },
         .loadsFirst = true},
    });
}

} // namespace
