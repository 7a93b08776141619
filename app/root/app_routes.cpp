#include "root/app_routes.h"

#include "core/widgets/routes.h"
#include "features/channels/channels_routes.h"
#include "features/onboarding/onboarding_routes.h"
#include "features/orders/orders_routes.h"

namespace orvanta {

void registerAppRoutes()
{
    Routes::clear();
    registerOnboardingRoutes();
    registerOrdersRoutes();
    registerChannelsRoutes();
}

} // namespace orvanta
