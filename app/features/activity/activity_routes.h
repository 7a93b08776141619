#pragma once

namespace orvanta::activity {

void registerActivityRoutes();

} // namespace orvanta::activity
