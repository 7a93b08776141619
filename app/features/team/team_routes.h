#pragma once

namespace orvanta::team {

void registerTeamRoutes();

} // namespace orvanta::team
