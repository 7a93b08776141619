/*
 * Adds two page routes whose factories build a new page on each call; they dereference the session
 * pointer, so it must be set.
 */
#include "features/engage/engage_routes.h"

#include "core/widgets/routes.h"
#include "features/engage/assistant_page.h"
#include "features/engage/engage_page.h"

namespace orvanta::engage {

void registerEngageRoutes()
{
    Routes::addPage(RouteId::instagramEngage, [](const RouteArgs& a) -> QWidget* { return new EngagePage(*a.session); });
    Routes::addPage(RouteId::smartAssistant, [](const RouteArgs& a) -> QWidget* { return new AssistantPage(*a.session); });
}

} // namespace orvanta::engage
