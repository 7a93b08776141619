/*
 * Ties the team route to a factory that makes a TeamPage on the route's session, which must not be
 * null.
 */
#include "features/team/team_routes.h"

#include "core/widgets/routes.h"
#include "features/team/team_page.h"

namespace orvanta::team {

void registerTeamRoutes()
{
    Routes::addPage(RouteId::team, [](const RouteArgs& a) -> QWidget* { return new TeamPage(*a.session); });
}

} // namespace orvanta::team
