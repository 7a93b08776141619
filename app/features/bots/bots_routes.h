#pragma once

namespace orvanta::bots {

// The bots' connect pages and their settings sections (RouteArgs::bale picks
// the Bale bot's own settings).
void registerBotsRoutes();

} // namespace orvanta::bots
