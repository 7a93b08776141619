#pragma once

namespace orvanta::inventory {

void registerInventoryRoutes();

} // namespace orvanta::inventory
