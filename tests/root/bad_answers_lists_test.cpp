// The list pages against answers that cannot be read (no JSON, no "data",
// "data" of another shape): an error with retry, never "nothing found".
#include "features/activity/activity_logs_page.h"
#include "features/catalog/products_page.h"
#include "features/customers/customers_page.h"
#include "features/discounts/discount_codes_page.h"
#include "features/helpdesk/support_tickets_page.h"
#include "features/inventory/stocks_page.h"
#include "features/support/platform_tickets_page.h"

#include "support/bad_answers.h"

using namespace orvanta::inventory;
using namespace orvanta::helpdesk;
using namespace orvanta::discounts;
using namespace orvanta::catalog;
using namespace orvanta::support;
using namespace orvanta::customers;
using namespace orvanta::activity;

using namespace orvanta;
using namespace orvanta::test;

namespace {

class BadAnswersListsTest : public BadAnswersTest
{
};

TEST_F(BadAnswersListsTest, EveryListShowsAnUnreadableAnswerAsAnErrorWithRetry)
{
    expectErrorsWithRetry({
        {"products", [](SessionState& s) -> QWidget* { return new ProductsPage(s); }, {"/products"}},
        // Its categories come with the first page: no categories is not "none".
        {"products' categories", [](SessionState& s) -> QWidget* { return new ProductsPage(s); }, {"/categories"}},
        {"customers", [](SessionState& s) -> QWidget* { return new CustomersPage(s); }, {"/customers"}},
        {"discount codes", [](SessionState& s) -> QWidget* { return new DiscountCodesPage(s); }, {"/discount-codes"}},
        {"discount report", [](SessionState& s) -> QWidget* { return new DiscountCodesPage(s); }, {"/discount-codes/report"}},
        {"stock", [](SessionState& s) -> QWidget* { return new StocksPage(s); }, {"/stocks"}},
        // The reservation time limit would show, and save, its default.
        {"stock's store", [](SessionState& s) -> QWidget* { return new StocksPage(s); }, {"/stores/current"}},
        {"customer tickets", [](SessionState& s) -> QWidget* { return new SupportTicketsPage(s); }, {"/support/tickets"}},
        {"platform tickets", [](SessionState& s) -> QWidget* { return new PlatformTicketsPage(s); }, {"/platform/tickets"}},
        {"activity", [](SessionState& s) -> QWidget* { return new ActivityLogsPage(s); }, {"/activity-logs"}},
    });
}

} // namespace
