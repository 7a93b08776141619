/*
 * Registers the dashboard's three routes: two pages built from the session in the route arguments,
 * and a sheet opened as a coroutine.
 */
#include "features/dashboard/dashboard_routes.h"

#include "core/widgets/routes.h"
#include "features/dashboard/briefing_sheet.h"
#include "features/dashboard/dashboard_page.h"
#include "features/dashboard/instagram_home_page.h"

namespace orvanta::dashboard {

namespace {

// The arguments are taken by value, so they live in the coroutine's frame while the sheet is
// awaited; the empty variant means no result for the opener.
QCoro::Task<QVariant> openBriefing(RouteArgs args)
{
    co_await showBriefingDetailSheet(args.context, args.id, *args.session);
    co_return QVariant();
}

} // namespace

void registerDashboardRoutes()
{
    Routes::addPage(
        RouteId::dashboard, [](const RouteArgs& a) -> QWidget* { return new DashboardPage(*a.session, a.section); },
        WorkspaceMode::full);
    Routes::addPage(
        RouteId::instagramHome,
        [](const RouteArgs& a) -> QWidget* { return new InstagramWorkspaceHomePage(*a.session, a.onOpenInbox); },
        WorkspaceMode::instagramDm);
    Routes::addSheet(RouteId::briefing, openBriefing);
}

} // namespace orvanta::dashboard
