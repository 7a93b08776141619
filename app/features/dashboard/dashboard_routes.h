#pragma once

namespace orvanta {

// The store dashboard, the Instagram home and the briefing sheet.
void registerDashboardRoutes();

} // namespace orvanta
