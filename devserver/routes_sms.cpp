// The store's SMS wallet, its sending settings and own gateway, and campaigns.
#include "seed_routes.h"

namespace orvanta::devserver {

void registerSmsRoutes(DevServer&)
{
}

} // namespace orvanta::devserver
