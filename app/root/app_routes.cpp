#include "root/app_routes.h"

#include "core/widgets/routes.h"
#include "features/onboarding/onboarding_routes.h"
#include "features/order_documents/order_documents_routes.h"
#include "features/orders/orders_routes.h"

namespace orvanta {

void registerAppRoutes()
{
    Routes::clear();
    registerOnboardingRoutes();
    registerOrdersRoutes();
    registerOrderDocumentsRoutes();
}

} // namespace orvanta
