#pragma once

namespace orvanta {

void registerTeamRoutes();

} // namespace orvanta
