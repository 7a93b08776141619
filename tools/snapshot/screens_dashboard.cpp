// The store dashboard's two tabs, the Instagram home and a briefing.
#include "snapshot_registry.h"

#include "core/prefs/prefs.h"
#include "core/widgets/navigator.h"
#include "core/widgets/onboarding_service.h"
#include "core/widgets/routes.h"
#include "features/dashboard/briefing_sheet.h"
#include "features/dashboard/dashboard_page.h"
#include "features/dashboard/instagram_home_page.h"
#include "core/page/page_state.h"
#include "root/app_routes.h"

#include <QTabBar>

using namespace orvanta::dashboard;

using namespace orvanta;
using snapshot::Environment;

namespace {

// Registers the app's routes before the page is built, then waits for the data itself as well as
// for the end of the fetch. The tab is chosen last, so both tabs are shown from the same loaded
// state: 0 is the summary, 1 the reports.
QWidget* dashboard(Environment& env, int tab)
{
    env.signIn();
    registerAppRoutes();
    auto* page = new DashboardPage(env.session);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->data().has_value() && !page->state().isFetching(); });
    page->tabBar()->setCurrentIndex(tab);
    return nullptr;
}

} // namespace

ORVANTA_SNAPSHOT_SCREEN(dashboard_summary, "dashboard_summary", [](Environment& env) -> QWidget* { return dashboard(env, 0); })
ORVANTA_SNAPSHOT_SCREEN(dashboard_reports, "dashboard_reports", [](Environment& env) -> QWidget* { return dashboard(env, 1); })

ORVANTA_SNAPSHOT_SCREEN(instagram_home, "instagram_home", [](Environment& env) -> QWidget* {
    env.signIn();
    env.selectStore(2);
    registerAppRoutes();
    // The tour has been seen: the page itself is the picture.
    env.prefs.setBoolean(OnboardingService::prefKey(OnboardingTour::instagramHome, 1), true);
    // Built only after store 2 is selected and the tour is marked as seen, so that the page starts
    // with both in place.
    auto* page = new InstagramWorkspaceHomePage(env.session, {});
    env.navigator.setRoot(page);
    env.waitUntil([page] { return !page->isLoading(); });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(briefing, "briefing", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* sheet = new BriefingDetailSheet(env.session, 1);
    env.waitUntil([sheet] { return !sheet->isLoading(); });
    // The sheet was never given to the navigator, so it is returned as the widget to show.
    return sheet;
})
