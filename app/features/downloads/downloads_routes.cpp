/*
 * Ties the downloads route to a builder that ignores its arguments and returns a new page.
 */
#include "features/downloads/downloads_routes.h"

#include "core/widgets/routes.h"
#include "features/downloads/downloads_page.h"

namespace orvanta::downloads {

void registerDownloadsRoutes()
{
    Routes::addPage(RouteId::downloads, [](const RouteArgs&) -> QWidget* { return new DownloadsPage; });
}

} // namespace orvanta::downloads
