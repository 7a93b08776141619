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

class BadAnswersStoreFormsTest : public BadFormAnswersTest
{
};

TEST_F(BadAnswersStoreFormsTest, NoStoreSettingIsSavedOverAMisshapenLoad)
{
    expectNoWriteAfterMisshapenLoads({
        {"store information", [](SessionState& s) -> QWidget* { return new StoreInfoPage(s); }, {{"/store/info"}}, {QStringLiteral("saveButton")}},
        {"loyalty club",
         [](SessionState& s) -> QWidget* { return new LoyaltySettingsPage(s); },
         {{"/store/loyalty", false, true}},
         {QStringLiteral("barSaveButton"), QStringLiteral("saveSettingsButton")}},
        {"SMS wallet's gateway",
         [](SessionState& s) -> QWidget* { return new StoreSmsWalletPage(s, false); },
         {{"/sms-wallet", false, true}, {"/sms-wallet/transactions", true}, {"/sms-wallet/topups", true}},
         {QStringLiteral("saveGatewayButton")}},
    });
}

TEST_F(BadAnswersStoreFormsTest, NoProductOrCategoryOrderIsSavedOverAMisshapenLoad)
{
    expectNoWriteAfterMisshapenLoads({
        {"product", [](SessionState& s) -> QWidget* { return new ProductFormPage(s, 306); }, {{"/products/306", false, true}}, {QStringLiteral("saveButton")}},
        {"category order",
         [](SessionState& s) -> QWidget* { return new CategoriesPage(s); },
         {{"/categories", true}},
         {},
         [](QWidget* page) {
             auto* categories = static_cast<CategoriesPage*>(page);
             launch(categories, categories->move(0, 1));
         }},
    });
}

} // namespace
