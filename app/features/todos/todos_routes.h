#pragma once

namespace orvanta {

void registerTodosRoutes();

} // namespace orvanta
