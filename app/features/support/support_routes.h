#pragma once

namespace orvanta::support {

void registerSupportRoutes();

} // namespace orvanta::support
