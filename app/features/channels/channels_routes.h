#pragma once

namespace orvanta::channels {

// The channels hub (by focus, from the menu and from other areas) and the
// channel post composer (the catalog opens it with a product).
void registerChannelsRoutes();

} // namespace orvanta::channels
