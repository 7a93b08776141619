// The customer screens against the seeded store.
#include "snapshot_registry.h"

#include "core/session/session_state.h"
#include "core/widgets/navigator.h"
#include "features/customers/customer_detail_page.h"
#include "features/customers/customers_page.h"
#include "features/customers/loyalty_settings_page.h"

#include <QTabWidget>

using namespace orvanta::customers;

using namespace orvanta;
using snapshot::Environment;

namespace {

// Opens one customer's page as root and switches the tab only once the record has loaded, since
// tabs() may be null. Without tabs the index is ignored and the page is shown as it is. Returns
// null because the navigator already holds the page.
QWidget* customer(Environment& env, qint64 id, int tab)
{
    env.signIn();
    auto* page = new CustomerDetailPage(env.session, id);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return !page->state().isFetching() && page->state().hasContent(); });
    if (page->tabs())
        page->tabs()->setCurrentIndex(tab);
    return nullptr;
}

// The settings and the analytics are tracked apart, so both are awaited, whichever tab is asked
// for. Tab 0 is the cashback, 1 the referral and 2 the analytics.
QWidget* loyaltyTab(Environment& env, int tab)
{
    env.signIn();
    auto* page = new LoyaltySettingsPage(env.session);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->isLoaded() && !page->isLoadingAnalytics(); });
    if (page->tabs())
        page->tabs()->setCurrentIndex(tab);
    return nullptr;
}

} // namespace

ORVANTA_SNAPSHOT_SCREEN(customers, "customers", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new CustomersPage(env.session);
    env.navigator.setRoot(page);
    // This relies on the page reporting that it is loading by the time of the first check;
    // otherwise the wait would end at once.
    env.waitUntil([page] { return !page->isLoading(); });
    return nullptr;
})

// A customer with a pending receipt: orders, top-ups and transactions.
ORVANTA_SNAPSHOT_SCREEN(customer_orders, "customer_orders", [](Environment& env) -> QWidget* { return customer(env, 14, 0); })
ORVANTA_SNAPSHOT_SCREEN(customer_topups, "customer_topups", [](Environment& env) -> QWidget* { return customer(env, 14, 1); })
ORVANTA_SNAPSHOT_SCREEN(customer_transactions, "customer_transactions", [](Environment& env) -> QWidget* { return customer(env, 14, 2); })
// Linked identities and the assistant's memory.
ORVANTA_SNAPSHOT_SCREEN(customer_linked, "customer_linked", [](Environment& env) -> QWidget* { return customer(env, 15, 0); })

ORVANTA_SNAPSHOT_SCREEN(loyalty_cashback, "loyalty_cashback", [](Environment& env) -> QWidget* { return loyaltyTab(env, 0); })
ORVANTA_SNAPSHOT_SCREEN(loyalty_referral, "loyalty_referral", [](Environment& env) -> QWidget* { return loyaltyTab(env, 1); })
ORVANTA_SNAPSHOT_SCREEN(loyalty_analytics, "loyalty_analytics", [](Environment& env) -> QWidget* { return loyaltyTab(env, 2); })
