// The sales channel screens against the seeded store: the hub of each
// channel, both web-store tabs, the channel posts and the post composer.
#include "snapshot_registry.h"

#include "core/prefs/prefs.h"
#include "core/session/session_state.h"
#include "core/widgets/navigator.h"
#include "core/widgets/onboarding_controller.h"
#include "features/channels/channel_post_form.h"
#include "features/channels/channel_posts_page.h"
#include "features/channels/channels_page.h"
#include "features/channels/compose_channel_post_page.h"
#include "features/channels/web_store_body.h"

#include <QPlainTextEdit>

using namespace orvanta::channels;

using namespace orvanta;
using snapshot::Environment;

namespace {

// The seeded owner with the hub's tours already seen, so the page itself shows.
void signInPastTours(Environment& env)
{
    env.signIn();
    env.prefs.setBoolean(QStringLiteral("channels_onboarding_v1_1"), true);
    env.prefs.setBoolean(QStringLiteral("channels_wordpress_onboarding_v1_1"), true);
}

ChannelsPage* hub(Environment& env, ChannelsFocus focus)
{
    signInPastTours(env);
    auto* page = new ChannelsPage(env.session, focus);
    env.waitUntil([page] { return !page->state().isLoading() && !page->state().isFetching(); });
    return page;
}

ComposeChannelPostPage* composer(Environment& env, std::optional<qint64> product)
{
    env.signIn();
    auto* page = new ComposeChannelPostPage(env.session, std::nullopt, product);
    env.waitUntil([page] { return !page->state().isLoading() && !page->state().isFetching() && !page->isGenerating(); });
    return page;
}

} // namespace

ORVANTA_SNAPSHOT_SCREEN(channels_telegram, "channels_telegram",
                        [](Environment& env) -> QWidget* { return hub(env, ChannelsFocus::telegram); })

ORVANTA_SNAPSHOT_SCREEN(channels_bale, "channels_bale",
                        [](Environment& env) -> QWidget* { return hub(env, ChannelsFocus::bale); })

ORVANTA_SNAPSHOT_SCREEN(channels_instagram, "channels_instagram",
                        [](Environment& env) -> QWidget* { return hub(env, ChannelsFocus::instagram); })

ORVANTA_SNAPSHOT_SCREEN(channels_web_store, "channels_web_store",
                        [](Environment& env) -> QWidget* { return hub(env, ChannelsFocus::wordpress); })

// The shop-builders tab, the seeded builders loaded.
ORVANTA_SNAPSHOT_SCREEN(channels_builders, "channels_builders", [](Environment& env) -> QWidget* {
    ChannelsPage* page = hub(env, ChannelsFocus::wordpress);
    if (page->webStore())
        page->webStore()->showTab(1);
    return page;
})

// The Telegram tour's first card over the hub.
ORVANTA_SNAPSHOT_SCREEN(channels_tour, "channels_tour", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new ChannelsPage(env.session, ChannelsFocus::telegram);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->onboarding().isActive(); });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(channel_posts, "channel_posts", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new ChannelPostsPage(env.session, QStringLiteral("all"));
    env.waitUntil([page] { return !page->state().isLoading() && !page->state().isFetching(); });
    return page;
})

// The composer opened from a product: its sale draft filled in.
ORVANTA_SNAPSHOT_SCREEN(compose_post, "compose_post",
                        [](Environment& env) -> QWidget* { return composer(env, 101); })

// The same draft in the preview.
ORVANTA_SNAPSHOT_SCREEN(compose_post_preview, "compose_post_preview", [](Environment& env) -> QWidget* {
    ComposeChannelPostPage* page = composer(env, 101);
    page->setPreview(true);
    return page;
})
