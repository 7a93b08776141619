#include "features/orders/orders_routes.h"

#include "core/widgets/routes.h"
#include "features/orders/order_detail_page.h"
#include "features/orders/order_form_page.h"
#include "features/orders/orders_page.h"

namespace orvanta::orders {

void registerOrdersRoutes()
{
    Routes::addPage(RouteId::orders, [](const RouteArgs& a) -> QWidget* {
        // One customer's orders are pushed from the customer page, with a bar and back.
        if (a.customerId)
            return new OrdersPage(*a.session, OrdersPage::Options{.customerId = a.customerId, .framed = true});
        // Pushed from a home page: with a bar and back, on the queue given ("unpaid", "unshipped").
        if (!a.embedded)
            return new OrdersPage(*a.session, OrdersPage::Options{
                                                  .initialQueue = a.section.isEmpty() ? std::nullopt : std::optional<QString>(a.section),
                                                  .framed = true});
        return new OrdersPage(*a.session);
    });
    Routes::addPage(RouteId::orderDetail, [](const RouteArgs& a) -> QWidget* { return new OrderDetailPage(*a.session, a.id); });
    Routes::addPage(RouteId::orderForm, [](const RouteArgs& a) -> QWidget* {
        return new OrderFormPage(*a.session, OrderFormPage::Prefill{.customer = a.record.value_or(Json()), .conversationId = a.conversationId});
    });
}

} // namespace orvanta::orders
