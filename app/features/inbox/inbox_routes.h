#pragma once

namespace orvanta::inbox {

// The Instagram inbox: the shell's inbox tab (or a pushed page with the
// filter its opener names in RouteArgs::section).
void registerInboxRoutes();

} // namespace orvanta::inbox
