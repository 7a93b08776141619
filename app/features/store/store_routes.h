#pragma once

namespace orvanta::store {

void registerStoreRoutes();

} // namespace orvanta::store
