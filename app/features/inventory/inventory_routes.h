#pragma once

namespace orvanta {

void registerInventoryRoutes();

} // namespace orvanta
