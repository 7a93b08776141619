/*
 * Pairs the route ids of the sales channels with factories that build a new page from the
 * arguments of each opening. Every factory dereferences the session, so these routes need one set.
 * No parent is passed to the pages here, which leaves placing them in the widget tree to the code
 * that calls the factory.
 */
#include "features/channels/channels_routes.h"

#include "core/widgets/routes.h"
#include "features/channels/channels_page.h"
#include "features/channels/compose_channel_post_page.h"
#include "features/channels/instagram_connect_page.h"
#include "features/channels/instagram_self_serve_page.h"
#include "features/channels/instagram_comment_automation_page.h"
#include "features/channels/instagram_comments_page.h"
#include "features/channels/instagram_dm_automation_page.h"

namespace orvanta::channels {

namespace {

void addHub(RouteId id, ChannelsFocus focus)
{
    // The focus is captured by value because the factory runs after this function has returned.
    Routes::addPage(id, [focus](const RouteArgs& a) -> QWidget* { return new ChannelsPage(*a.session, focus); });
}

} // namespace

void registerChannelsRoutes()
{
    addHub(RouteId::telegramBot, ChannelsFocus::telegram);
    addHub(RouteId::baleBot, ChannelsFocus::bale);
    addHub(RouteId::webStore, ChannelsFocus::wordpress);
    // Here the focus is worked out anew at each opening, so one route id can show different
    // channels.
    Routes::addPage(RouteId::channelsHub, [](const RouteArgs& a) -> QWidget* {
        return new ChannelsPage(*a.session, ChannelsPage::focusOf(a.section));
    });
    // With the Instagram channel record the caller holds, when it has one.
    Routes::addPage(RouteId::instagramConnect, [](const RouteArgs& a) -> QWidget* {
        // A record that is present but not a JSON object, such as a list, is dropped, so the page
        // gets an object or nothing.
        return new channels::InstagramConnectPage(*a.session, a.record && a.record->is_object() ? a.record : std::nullopt);
    });
    Routes::addPage(RouteId::selfServeCheckout, [](const RouteArgs& a) -> QWidget* { return new channels::InstagramSelfServePage(*a.session); });
    // The shell pushes the keyword replies page too (embedded only as a tab).
    Routes::addPage(RouteId::dmAutomation, [](const RouteArgs& a) -> QWidget* { return new InstagramDmAutomationPage(*a.session, a.embedded); });
    Routes::addPage(RouteId::manualComments, [](const RouteArgs& a) -> QWidget* { return new InstagramCommentsPage(*a.session); });
    Routes::addPage(RouteId::commentToDm, [](const RouteArgs& a) -> QWidget* { return new InstagramCommentAutomationPage(*a.session); });
    // The catalog opens it with a product's id; 0 is none.
    Routes::addPage(RouteId::composeChannelPost, [](const RouteArgs& a) -> QWidget* {
        // The record goes on as it is and opens that post for editing; the page then ignores the
        // product id.
        return new ComposeChannelPostPage(*a.session, a.record,
                                          a.id > 0 ? std::optional<qint64>(a.id) : std::nullopt);
    });
}

} // namespace orvanta::channels
