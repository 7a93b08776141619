/*
 * Ties the store information route to its page; the route's arguments must carry a session.
 */
#include "features/store/store_routes.h"

#include "core/widgets/routes.h"
#include "features/store/store_info_page.h"

namespace orvanta::store {

void registerStoreRoutes()
{
    Routes::addPage(RouteId::storeInfo, [](const RouteArgs& a) -> QWidget* { return new StoreInfoPage(*a.session); });
}

} // namespace orvanta::store
