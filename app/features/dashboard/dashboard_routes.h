#pragma once

namespace orvanta::dashboard {

// The store dashboard, the Instagram home and the briefing sheet.
void registerDashboardRoutes();

} // namespace orvanta::dashboard
