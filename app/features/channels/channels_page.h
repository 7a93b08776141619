#pragma once

#include "core/widgets/app_page.h"
#include "core/widgets/onboarding_tours.h"
#include "features/channels/channel_bodies.h"
#include "features/channels/channels_hub_data.h"

#include <QPointer>

class QScrollArea;

class QToolButton;

namespace orvanta {
class OnboardingController;
class SessionState;
} // namespace orvanta

namespace orvanta::channels {

class WebStoreBody;

// One sales channel's hub, chosen by its focus for the page's life: the
// Telegram bot, the Bale bot, the web store or the Instagram tools. It
// loads everything its body shows in one go (the latest load wins), replaces
// the session's store with the one it loaded, and runs the channel's tour
// once per user (Telegram and the web store have one).
class ChannelsPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChannelsPage)

public:
    ChannelsPage(SessionState& session, ChannelsFocus focus, QWidget* parent = nullptr);
    ~ChannelsPage() override;

    static QString titleOf(ChannelsFocus focus);
    // The focus a route's section names: "bale", "wordpress", "instagram",
    // anything else Telegram.
    static ChannelsFocus focusOf(const QString& section);

    ChannelsFocus focus() const { return m_focus; }
    const ChannelsHubData& data() const { return m_data; }
    OnboardingController& onboarding() const { return *m_onboarding; }
    const ChannelsOnboardingKeys& onboardingKeys() const { return m_keys; }
    // The body of the focus on screen (rebuilt after each load for the bots
    // and Instagram; built once for the web store).
    QWidget* body() const { return m_body; }
    WebStoreBody* webStore() const { return m_webStore; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QToolButton* refreshButton() const { return m_refresh; }

    // Starts the focus's tour when it has one the user has not finished.
    OwnedTask<> maybeStartOnboarding();

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    std::optional<HubBodyActions::Opener> routeOpener(RouteId id, bool bale, const Json& channel, OnReturn onReturn);
    OwnedTask<> openRoute(RouteId id, bool bale, Json channel, OnReturn onReturn);
    OwnedTask<> openPosts();
    OwnedTask<> beforeStep(const OnboardingStep& step);
    void applyData(ChannelsHubData&& data);

    SessionState& m_session;
    const ChannelsFocus m_focus;
    ChannelsHubData m_data;
    OnboardingController* m_onboarding;
    ChannelsOnboardingKeys m_keys;
    HubBodyActions m_actions;
    QScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_body;
    WebStoreBody* m_webStore = nullptr;
    QToolButton* m_refresh = nullptr;
    bool m_loadedOnce = false;
};

} // namespace orvanta::channels
