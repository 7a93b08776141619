#include "features/orders/orders_routes.h"

#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/routes.h"
#include "features/orders/order_detail_page.h"
#include "features/orders/order_form_page.h"
#include "features/orders/orders_page.h"

namespace orvanta {

namespace {

// One customer's orders, pushed from the customer page: the list draws no
// bar of its own, so it gets one with back.
QWidget* customerOrders(SessionState& session, qint64 customerId)
{
    auto* bar = new AppBar(QStringLiteral("سفارش\u200Cهای مشتری"));
    bar->showBackButton();
    auto* page = new OrdersPage(session, OrdersPage::Options{.customerId = customerId});
    auto* scaffold = new AppScaffold(new AppContentFrame(page, 1280), bar);
    scaffold->setObjectName(QStringLiteral("customerOrdersPage"));
    return scaffold;
}

// The list pushed from a home page, framed with a bar and back, on the queue
// given ("unpaid", "unshipped") or on all orders.
QWidget* framedOrders(SessionState& session, const QString& queue)
{
    auto* bar = new AppBar(QStringLiteral("سفارش\u200Cها"));
    bar->showBackButton();
    OrdersPage::Options options;
    if (!queue.isEmpty())
        options.initialQueue = queue;
    auto* page = new OrdersPage(session, options);
    auto* scaffold = new AppScaffold(new AppContentFrame(page, 1280), bar);
    scaffold->setObjectName(QStringLiteral("framedOrdersPage"));
    return scaffold;
}

} // namespace

void registerOrdersRoutes()
{
    Routes::addPage(RouteId::orders, [](const RouteArgs& a) -> QWidget* {
        if (a.customerId)
            return customerOrders(*a.session, *a.customerId);
        if (!a.embedded)
            return framedOrders(*a.session, a.section);
        return new OrdersPage(*a.session);
    });
    Routes::addPage(RouteId::orderDetail, [](const RouteArgs& a) -> QWidget* { return new OrderDetailPage(*a.session, a.id); });
    Routes::addPage(RouteId::orderForm, [](const RouteArgs& a) -> QWidget* {
        return new OrderFormPage(*a.session, OrderFormPage::Prefill{.customer = a.record.value_or(Json())});
    });
}

} // namespace orvanta
