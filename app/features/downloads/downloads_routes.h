#pragma once

namespace orvanta {

void registerDownloadsRoutes();

} // namespace orvanta
