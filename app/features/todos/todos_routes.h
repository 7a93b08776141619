#pragma once

namespace orvanta::todos {

void registerTodosRoutes();

} // namespace orvanta::todos
