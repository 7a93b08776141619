#pragma once

namespace orvanta {

// Every area's pages and sheets in the route registry; safe to call again.
void registerAppRoutes();

} // namespace orvanta
