/*
 * Shows one channel's hub, chosen by the focus, and keeps it in step with the backend. load() runs
 * channels_hub::fetch() and read() through the page state, applyData() takes over the result, and
 * render() builds a new body from m_data for the bot and Instagram pages. The WordPress page
 * instead keeps one lasting WebStoreBody that applyData() updates in place. Bodies open other
 * pages through the callbacks in m_actions, and the result of such a page can lead to another
 * load. A load that was applied also tries to start the onboarding tour.
 */
#include "features/channels/channels_page.h"
#include "core/widgets/page_scroll_area.h"

#include "core/async/launch.h"
#include "core/l10n/instagram_copy.h"
#include "core/session/session_state.h"
#include "core/timings.h"
#include "core/widgets/app_onboarding_overlay.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/navigator.h"
#include "core/widgets/ui.h"
#include "core/widgets/onboarding_controller.h"
#include "core/widgets/onboarding_service.h"
#include "features/channels/channel_posts_page.h"
#include "features/channels/web_store_body.h"

#include <QCoroTimer>
#include <QEasingCurve>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

// Only Telegram and WordPress have a tour; for the others the empty result ends
// maybeStartOnboarding() before anything is looked up.
std::optional<OnboardingTour> tourOf(ChannelsFocus focus)
{
    switch (focus) {
    case ChannelsFocus::telegram:
        return OnboardingTour::channels;
    case ChannelsFocus::wordpress:
        return OnboardingTour::channelsWordpress;
    case ChannelsFocus::bale:
    case ChannelsFocus::instagram:
        break;
    }
    return std::nullopt;
}

// The user id of the session's user, only when it is an integer.
std::optional<qint64> userIdOf(const SessionState& session)
{
    // An id held as text, such as "12", gives no user, and so no tour is started.
    const Json& id = json::field(session.user(), "id");
    if (!id.is_number_integer() && !id.is_number_unsigned())
        return std::nullopt;
    return json::readId(id);
}

// Scrolls the nearest scroll area so the widget sits a quarter of the way
// down; whether it had to move.
bool scrollIntoView(QWidget* target, std::chrono::milliseconds duration)
{
    QScrollArea* area = nullptr;
    // Climbs from the parent upwards and stops at the first scroll area, so with nested areas only
    // the innermost one is moved.
    for (QWidget* w = target->parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea*>(w);
    if (!area || !area->widget())
        return false;
    QScrollBar* bar = area->verticalScrollBar();
    const int top = target->mapTo(area->widget(), QPoint(0, 0)).y();
    // With a viewport 600 high, a target at 900 asks for 900 - 150 = 750; if the bar ends at 700,
    // it gets 700. A target at 100 asks for -50 and gets 0.
    const int wanted = qBound(bar->minimum(), top - area->viewport()->height() / 4, bar->maximum());
    // Already in place, so beforeStep() has no movement to wait for.
    if (wanted == bar->value())
        return false;
    // Without a start value the animation sets out from the bar's present value. It belongs to the
    // bar and deletes itself when it stops.
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(int(duration.count()));
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setEndValue(wanted);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return true;
}

} // namespace

ChannelsPage::ChannelsPage(SessionState& session, ChannelsFocus focus, QWidget* parent)
    : AppPage(titleOf(focus), parent)
    , m_session(session)
    , m_focus(focus)
    , m_onboarding(new OnboardingController(this))
{
    setObjectName(QStringLiteral("channelsPage"));
    // Set before the first load, since render() hands m_actions to the body builders.
    m_actions.route = [this](RouteId id, bool bale, const Json& channel, OnReturn onReturn) {
        return routeOpener(id, bale, channel, onReturn);
    };
    m_actions.openPosts = [this] { launch(this, openPosts(), {.context = QStringLiteral("open the channel posts")}); };

    // One of two layouts: WordPress gets its lasting body here, the others an empty scroll area
    // that render() fills after each load.
    if (focus == ChannelsFocus::wordpress) {
        m_webStore = new WebStoreBody(session, actions(), m_keys);
        setContent(m_webStore);
    } else {
        m_scroll = new PageScrollArea;
        m_scroll->setObjectName(QStringLiteral("channelsScroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setContent(m_scroll);
    }
    // A plugin or a bot connects elsewhere; the page is asked again from here (or F5).
    m_refresh = ui::iconButton(QStringLiteral("refresh"), QStringLiteral("تازه\u200Cسازی"));
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { reload(LoadMode::quiet); });
    // Disabled while a request is running, whoever started it, so the button cannot start a second
    // one beside it.
    connect(&state(), &PageState::changed, this, [this] { m_refresh->setEnabled(!state().isFetching()); });
    appBar()->addActionWidget(m_refresh);
    // Over the whole page, the app bar included.
    AppOnboardingOverlay::attach(*m_onboarding, this);
    // Last, since applyData() and render() use the widgets made above.
    reload();
}

ChannelsPage::~ChannelsPage() = default;

QString ChannelsPage::titleOf(ChannelsFocus focus)
{
    switch (focus) {
    case ChannelsFocus::telegram:
        return QStringLiteral("ربات تلگرام");
    case ChannelsFocus::bale:
        return QStringLiteral("ربات بله");
    case ChannelsFocus::wordpress:
        return QStringLiteral("فروشگاه وب");
    case ChannelsFocus::instagram:
        return InstagramCopy::settingsHub();
    }
    return {};
}

// An unknown or empty section opens the Telegram page.
ChannelsFocus ChannelsPage::focusOf(const QString& section)
{
    if (section == QLatin1String("bale"))
        return ChannelsFocus::bale;
    if (section == QLatin1String("wordpress"))
        return ChannelsFocus::wordpress;
    if (section == QLatin1String("instagram"))
        return ChannelsFocus::instagram;
    return ChannelsFocus::telegram;
}

OwnedTask<> ChannelsPage::load(LoadMode mode)
{
    SessionState& session = m_session;
    const ChannelsFocus focus = m_focus;
    // Fetching and reading are given copies of the same focus, so read() looks for just the
    // answers that were asked for. Only the last step touches the page.
    const bool applied = co_await state().load(
        mode, [&session, focus] { return channels_hub::fetch(session, focus); },
        [focus](const Json& answers) { return channels_hub::read(answers, focus); },
        [this](ChannelsHubData&& data) { applyData(std::move(data)); });
    // Nothing new was applied, so there is no fresh body for the tour to point at.
    if (!applied)
        co_return;
    // After the frame that shows the body, so the tour can measure its targets.
    QTimer::singleShot(0, this, [this] { launch(this, maybeStartOnboarding(), {.context = QStringLiteral("start the tour")}); });
}

void ChannelsPage::applyData(ChannelsHubData&& data)
{
    // Done before the move below, which takes the store out of data. Without a store the session
    // keeps its own.
    if (data.store)
        m_session.replaceCurrentStore(*data.store);
    m_data = std::move(data);
    // The flag still tells whether an earlier load was applied: false the first time, true from
    // the second on. It must therefore be set only after this call.
    if (m_webStore)
        m_webStore->setData(m_data, m_loadedOnce);
    m_loadedOnce = true;
}

void ChannelsPage::render()
{
    // The WordPress page has no scroll area; its body was already updated in applyData().
    if (!m_scroll)
        return;
    QWidget* body = nullptr;
    switch (m_focus) {
    case ChannelsFocus::telegram:
        body = buildTelegramBody(m_data, m_keys, m_actions);
        break;
    case ChannelsFocus::bale:
        body = buildBaleBody(m_data, m_actions);
        break;
    case ChannelsFocus::instagram:
        body = buildInstagramBody(m_data, m_actions);
        break;
    case ChannelsFocus::wordpress:
        return;
    }
    // Read before the old body is taken out and put back after the new one is in, so that a
    // refresh does not throw the user back to the top.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // takeWidget() hands the old body over to this method; setWidget() would otherwise delete it
    // on the spot. deleteLater() waits for the event loop, so a handler still running in one of
    // its widgets does not lose it.
    QWidget* old = m_scroll->takeWidget();
    m_body = body;
    m_scroll->setWidget(pageColumn(body, this));
    if (old)
        old->deleteLater();
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

std::optional<HubBodyActions::Opener> ChannelsPage::routeOpener(RouteId id, bool bale, const Json& channel, OnReturn onReturn)
{
    // No opener for a page without a route, which lets the body builders tell that there is
    // nothing to open.
    if (!Routes::has(id))
        return std::nullopt;
    // The channel is copied into the opener, which can therefore be called after the data it was
    // built from has been replaced.
    return HubBodyActions::Opener([this, id, bale, channel, onReturn] {
        launch(this, openRoute(id, bale, channel, onReturn), {.context = QStringLiteral("open a channel page")});
    });
}

// The channel is taken by value, since the coroutine is suspended while the other page is open.
OwnedTask<> ChannelsPage::openRoute(RouteId id, bool bale, Json channel, OnReturn onReturn)
{
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    args.bale = bale;
    if (!channel.is_null())
        args.record = channel;
    const QVariant result = co_await Routes::open(id, std::move(args));
    // With reloadWhenTrue the opened page decides: a result of true asks the backend again, while
    // false or no result leaves the hub as it is.
    const bool reload = onReturn == OnReturn::reload || (onReturn == OnReturn::reloadWhenTrue && result.toBool());
    if (reload)
        co_await load(LoadMode::quiet);
}

OwnedTask<> ChannelsPage::openPosts()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    co_await navigator->push(new ChannelPostsPage(m_session, QStringLiteral("all")));
}

OwnedTask<> ChannelsPage::maybeStartOnboarding()
{
    // Reached after each applied load, one turn of the event loop later. By then another load may
    // have begun, or a tour from an earlier load may still be running.
    if (m_onboarding->isActive() || !state().hasContent() || state().isFetching())
        co_return;
    const std::optional<qint64> userId = userIdOf(m_session);
    const std::optional<OnboardingTour> tour = tourOf(m_focus);
    if (!userId || !tour)
        co_return;
    // Completion is kept per tour and user, so another user of the same installation still gets
    // the tour.
    if (co_await OnboardingService::isCompleted(*tour, *userId))
        co_return;
    // Plain copies for the callback below, which marks the tour completed without needing the
    // page.
    const qint64 user = *userId;
    const OnboardingTour which = *tour;
    co_await m_onboarding->start(
        buildChannelsOnboardingSteps(m_focus, m_keys),
        [this](const OnboardingStep& step) { return beforeStep(step); },
        [which, user]() { return OnboardingService::markCompleted(which, user); });
}

OwnedTask<> ChannelsPage::beforeStep(const OnboardingStep& step)
{
    const std::chrono::milliseconds pause = AppTimings::current().tourStepPause;
    // The wait comes before the target is looked up, so a body replaced in the meantime is not
    // pointed at through an old widget.
    co_await QCoro::sleepFor(pause);
    if (!step.target)
        co_return;
    QWidget* target = step.target->widget();
    // Waits again only if something scrolls, for as long as the animation takes. With a pause of
    // 300 ms, a step whose target is in place takes 300 ms and one that scrolls takes 600 ms.
    if (target && target->isVisible() && scrollIntoView(target, pause))
        co_await QCoro::sleepFor(pause);
}

} // namespace orvanta::channels
