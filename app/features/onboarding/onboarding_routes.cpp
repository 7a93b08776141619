/*
 * Registers how the quick-setup wizard and two dashboard cards are opened by route id. The wizard
 * is a sheet route that first asks whether it should launch and answers with false if it was not
 * shown; the cards are page routes that build a new widget at each call.
 */
#include "features/onboarding/onboarding_routes.h"

#include "core/widgets/routes.h"
#include "features/onboarding/quick_setup/first_sale_dashboard_card.h"
#include "features/onboarding/quick_setup/quick_setup_dashboard_card.h"
#include "features/onboarding/quick_setup/quick_setup_page.h"
#include "features/onboarding/quick_setup/quick_setup_service.h"

#include <QPointer>

namespace orvanta::onboarding {

namespace {

// Completes with whether the wizard was shown.
QCoro::Task<QVariant> openQuickSetup(RouteArgs args)
{
    SessionState& session = *args.session;
    // Turns null if the widget is destroyed during the await. A call that passed no context has no
    // asker to lose and is let through below.
    const QPointer<QWidget> context = args.context;
    if (!co_await QuickSetupService::shouldLaunch(session, args.resume))
        co_return false;
    // The window that asked went away while the status loaded.
    if (args.context && !context)
        co_return false;
    co_await QuickSetupPage::open(args.context, session, args.resume, args.onSessionChanged);
    co_return true;
}

} // namespace

void registerOnboardingRoutes()
{
    Routes::addSheet(RouteId::quickSetup, openQuickSetup);
    Routes::addPage(RouteId::quickSetupCard, [](const RouteArgs& a) -> QWidget* {
        return new QuickSetupDashboardCard(*a.session, a.onSessionChanged);
    });
    Routes::addPage(RouteId::firstSaleCard, [](const RouteArgs& a) -> QWidget* {
        // Without a record the card gets an empty object, whose missing "show" keeps it hidden.
        return new FirstSaleDashboardCard(*a.session, a.record.value_or(Json::object()));
    });
}

} // namespace orvanta::onboarding
