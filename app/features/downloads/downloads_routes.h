#pragma once

namespace orvanta::downloads {

void registerDownloadsRoutes();

} // namespace orvanta::downloads
