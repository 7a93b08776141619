#pragma once

namespace orvanta {

void registerSupportRoutes();

} // namespace orvanta
