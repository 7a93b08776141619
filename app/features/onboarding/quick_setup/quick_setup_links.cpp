/*
 * Turns route ids into page factories for quick setup. current() checks the registry anew on each
 * call, so its result reflects the routes registered at that moment.
 */
#include "features/onboarding/quick_setup/quick_setup_links.h"

#include "core/widgets/routes.h"

namespace orvanta::onboarding {

namespace {

QuickSetupLinks::PageFactory pageOf(RouteId id, QString section = {})
{
    // An unregistered route gives an empty std::function, which callers must test before calling.
    if (!Routes::has(id))
        return {};
    // Captures copies, since the factory outlives this call; the session comes from whoever calls
    // it.
    return [id, section](SessionState& session) {
        RouteArgs args;
        args.session = &session;
        args.section = section;
        return Routes::build(id, args);
    };
}

} // namespace

QuickSetupLinks QuickSetupLinks::current()
{
    QuickSetupLinks links;
    links.productForm = pageOf(RouteId::productForm);
    links.productImport = pageOf(RouteId::productImport);
    links.telegramConnect = pageOf(RouteId::telegramConnect);
    links.baleConnect = pageOf(RouteId::baleConnect);
    links.instagramConnect = pageOf(RouteId::instagramConnect);
    links.wordpressChannels = pageOf(RouteId::channelsHub, QStringLiteral("wordpress"));
    links.storePayment = pageOf(RouteId::storePayment);
    links.instagramSelfServe = pageOf(RouteId::selfServeCheckout);
    return links;
}

} // namespace orvanta::onboarding
