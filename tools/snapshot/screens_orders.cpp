// The order screens against the seeded store.
#include "snapshot_registry.h"

#include "core/session/session_state.h"
#include "core/widgets/navigator.h"
#include "features/orders/order_detail_page.h"
#include "features/orders/orders_page.h"

using namespace orvanta;
using snapshot::Environment;

ORVANTA_SNAPSHOT_SCREEN(orders, "orders", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new OrdersPage(env.session);
    env.waitUntil([page] { return !page->isLoading(); });
    return page;
})

// A pending card-to-card order with a receipt, a customer note and its review actions.
ORVANTA_SNAPSHOT_SCREEN(order_detail, "order_detail", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new OrderDetailPage(env.session, 1004);
    env.waitUntil([page] { return !page->isLoading(); });
    return page;
})

// A fulfilled order with its tracking code and the messages sent to the customer.
ORVANTA_SNAPSHOT_SCREEN(order_detail_fulfilled, "order_detail_fulfilled", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new OrderDetailPage(env.session, 1001);
    env.waitUntil([page] { return !page->isLoading(); });
    return page;
})
