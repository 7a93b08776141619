#pragma once

namespace orvanta {

void registerStoreRoutes();

} // namespace orvanta
