/*
 * Ties the customer route ids to functions that build their pages.
 */
#include "features/customers/customers_routes.h"

#include "core/widgets/routes.h"
#include "features/customers/customer_detail_page.h"
#include "features/customers/customers_page.h"
#include "features/customers/loyalty_settings_page.h"

namespace orvanta::customers {

void registerCustomersRoutes()
{
    // Each builder dereferences the session, so whoever opens these routes must set it in the
    // arguments; the detail page also takes its customer from the id.
    Routes::addPage(RouteId::customers, [](const RouteArgs& a) -> QWidget* { return new CustomersPage(*a.session); });
    Routes::addPage(RouteId::customerDetail, [](const RouteArgs& a) -> QWidget* { return new CustomerDetailPage(*a.session, a.id); });
    Routes::addPage(RouteId::loyalty, [](const RouteArgs& a) -> QWidget* { return new LoyaltySettingsPage(*a.session); });
}

} // namespace orvanta::customers
