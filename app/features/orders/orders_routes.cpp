#include "features/orders/orders_routes.h"

#include "core/widgets/routes.h"
#include "features/orders/order_detail_page.h"
#include "features/orders/orders_page.h"

namespace orvanta {

void registerOrdersRoutes()
{
    Routes::addPage(RouteId::orders, [](const RouteArgs& a) -> QWidget* { return new OrdersPage(*a.session); });
    Routes::addPage(RouteId::orderDetail, [](const RouteArgs& a) -> QWidget* { return new OrderDetailPage(*a.session, a.id); });
}

} // namespace orvanta
