/*
 * Fills the shared route registry by letting each feature area add its own routes. OrvantaApp
 * calls it while constructing itself, ahead of the first rebuild(), so the routes are in place
 * before a shell or sign-in page exists.
 */
#include "root/app_routes.h"

#include "core/widgets/routes.h"
#include "features/activity/activity_routes.h"
#include "features/bots/bots_routes.h"
#include "features/catalog/catalog_routes.h"
#include "features/channels/channels_routes.h"
#include "features/customers/customers_routes.h"
#include "features/dashboard/dashboard_routes.h"
#include "features/downloads/downloads_routes.h"
#include "features/engage/engage_routes.h"
#include "features/helpdesk/helpdesk_routes.h"
#include "features/inbox/inbox_routes.h"
#include "features/inventory/inventory_routes.h"
#include "features/discounts/discounts_routes.h"
#include "features/onboarding/onboarding_routes.h"
#include "features/order_documents/order_documents_routes.h"
#include "features/orders/orders_routes.h"
#include "features/store/store_routes.h"
#include "features/support/support_routes.h"
#include "features/sms/sms_routes.h"
#include "features/team/team_routes.h"
#include "features/todos/todos_routes.h"

namespace orvanta {

void registerAppRoutes()
{
    // Starting from an empty registry is what makes a second call harmless: the areas register
    // afresh instead of on top of their earlier entries. It also drops routes added elsewhere
    // before this call, so a new area belongs in the list below.
    Routes::clear();
    onboarding::registerOnboardingRoutes();
    orders::registerOrdersRoutes();
    customers::registerCustomersRoutes();
    catalog::registerCatalogRoutes();
    store::registerStoreRoutes();
    team::registerTeamRoutes();
    todos::registerTodosRoutes();
    activity::registerActivityRoutes();
    support::registerSupportRoutes();
    downloads::registerDownloadsRoutes();
    channels::registerChannelsRoutes();
    bots::registerBotsRoutes();
    order_documents::registerOrderDocumentsRoutes();
    helpdesk::registerHelpdeskRoutes();
    sms::registerSmsRoutes();
    dashboard::registerDashboardRoutes();
    inventory::registerInventoryRoutes();
    discounts::registerDiscountsRoutes();
    inbox::registerInboxRoutes();
    engage::registerEngageRoutes();
}

} // namespace orvanta
