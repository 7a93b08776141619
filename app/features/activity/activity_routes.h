#pragma once

namespace orvanta {

void registerActivityRoutes();

} // namespace orvanta
