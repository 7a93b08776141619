/*
 * Shows the Instagram home: it reads the channel list, the automation status and today's summary,
 * and lays them out as cards in a scroll area. load() is the visible path: fetch() fills a Loaded
 * record, take() moves it into the members, and rebuild() redraws when m_state signals a change.
 * recheck() is the quiet path, run when the page is shown again; it has its own PageState and
 * redraws only if the answer differs from the screen. After a load the guided tour may start, and
 * while it is active a recheck leaves the page alone.
 */
#include "features/dashboard/instagram_home_page.h"
#include "core/widgets/page_scroll_area.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/instagram_copy.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/session/workspace_mode.h"
#include "core/timings.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/app_onboarding_overlay.h"
#include "core/widgets/app_page.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/onboarding_controller.h"
#include "core/widgets/onboarding_service.h"
#include "core/widgets/ui.h"
#include "features/dashboard/dashboard_model.h"
#include "features/dashboard/dashboard_widgets.h"
#include "features/dashboard/instagram_automation_card.h"
#include "features/dashboard/instagram_home_model.h"

#include <QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::dashboard {

InstagramWorkspaceHomePage::InstagramWorkspaceHomePage(SessionState& session, std::function<void()> onOpenInbox,
                                                       QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_onOpenInbox(std::move(onOpenInbox))
    , m_tour(new OnboardingController(this))
    , m_state(new PageState(this))
    , m_recheck(new PageState(this))
{
    setObjectName(QStringLiteral("instagramHomePage"));
    const AppContext& context = AppContext::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    const QMargins padding = AppSpacing::pagePadding(this);
    header->setContentsMargins(padding.left(), 12, padding.right(), 4);
    header->addWidget(ui::label(InstagramCopy::homeTitle(), ui::TextStyle::titleMedium, this), 1);
    m_help = ui::iconButton(QStringLiteral("help_outline"),
                            context.l10n().pick(QStringLiteral("راهنمای خانه"), QStringLiteral("Home guide")), this);
    m_help->setObjectName(QStringLiteral("instagramHomeHelp"));
    // The true forces the tour, so the help button replays it for a user who has already completed
    // it.
    connect(m_help, &QToolButton::clicked, this, [this] { launch(this, maybeStartTour(true)); });
    m_refresh = ui::iconButton(QStringLiteral("refresh"),
                               context.l10n().pick(QStringLiteral("بروزرسانی"), QStringLiteral("Refresh")), this);
    m_refresh->setObjectName(QStringLiteral("instagramHomeRefresh"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { launch(this, load()); });
    header->addWidget(m_help);
    header->addWidget(m_refresh);
    column->addLayout(header);
    m_body = new QStackedWidget(this);
    m_scroll = new PageScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("instagramHomeScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The order in the stack matters: index 0 is the loading view and index 1 the scroll area.
    // rebuild() selects loading by index and treats everything from index 2 on as an old error
    // view.
    m_body->addWidget(new AppLoading({}, m_body));
    m_body->addWidget(m_scroll);
    column->addWidget(m_body, 1);
    AppOnboardingOverlay::attach(*m_tour, this);
    // Connected before the first load is launched, so that no state change of that load is missed.
    // m_recheck has no such connection, which keeps its fetches off the screen.
    connect(m_state, &PageState::changed, this, [this] { rebuild(); });
    // Its failure says nothing: what is on screen stays.
    m_recheck->setContent();
    // Draws the starting state by hand, as the first load has not been launched yet.
    rebuild();
    // Another store: its home is read again.
    followStore(this, m_session.api(), [this] { launch(this, load(), {.context = QStringLiteral("load the Instagram home")}); });
    launch(this, load(), {.context = QStringLiteral("load the Instagram home")});
}

InstagramWorkspaceHomePage::~InstagramWorkspaceHomePage() = default;

bool InstagramWorkspaceHomePage::canManage() const
{
    // The namespace is spelled out because the member of the same name would otherwise hide the
    // free function.
    return dashboard::canManage(m_session.currentStore());
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored, and start no recheck. Nor does a show during the first load, since there is no content
// to compare with yet.
void InstagramWorkspaceHomePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Rules added or a feature switched elsewhere meanwhile show here too
    // (another store is the store hook's to read).
    if (!event->spontaneous() && m_state->hasContent() && !m_state->isFetching() && !m_tour->isActive())
        launch(this, recheck(), {.context = QStringLiteral("recheck the Instagram home")});
}

bool InstagramWorkspaceHomePage::isLoading() const
{
    return m_state->isLoading();
}

std::optional<QString> InstagramWorkspaceHomePage::error() const
{
    return m_state->hasError() ? std::optional(m_state->errorMessage()) : std::nullopt;
}

// Works on a local record and leaves the members alone, so a read that is later dropped has
// changed nothing on the page. The requests run one after another. Only the channel list stands
// outside a try block: its failure fails the whole read, while an ApiException from either of the
// others just leaves its parts empty.
QCoro::Task<InstagramWorkspaceHomePage::Loaded> InstagramWorkspaceHomePage::fetch(SessionState& session)
{
    Loaded loaded;
    // A list that cannot be read is an error, not "Instagram is not connected".
    const Json channels = answer::dataList(co_await session.api().get(QStringLiteral("/channels")));
    const instagram_home::ChannelInfo info = instagram_home::instagramChannel(channels);
    loaded.connected = info.connected;
    loaded.username = info.username;
    loaded.channel = info.record;
    // The automation status is asked for only when the channel is connected, so for a disconnected
    // one the record stays empty.
    if (loaded.connected) {
        try {
            const Json reply = co_await session.api().get(QStringLiteral("/channels/instagram/automation-status"));
            // A record that cannot be read is none: no card of features all off.
            if (const Json& data = json::field(reply, "data"); data.is_object())
                loaded.automation = data;
        } catch (const ApiException&) {
            // Without the record the automation card and the badges stay away.
        }
    }
    try {
        const Json reply = co_await session.api().get(QStringLiteral("/dashboard/summary"),
                                                      GetOptions{.query = Query{{QStringLiteral("period"), QStringLiteral("today")}}});
        const Json& data = json::field(reply, "data");
        // data refers into reply, so the parts are copied out while reply is still alive. A part
        // that is not a map is kept as none, and the cards need only test whether it is there.
        auto keep = [&data](const char* key) -> std::optional<Json> {
            const Json& value = json::field(data, key);
            return value.is_object() ? std::optional<Json>(value) : std::nullopt;
        };
        loaded.workToday = keep("work_today");
        loaded.firstSale = keep("first_sale");
        loaded.health = keep("channel_health");
    } catch (const ApiException&) {
        // Today's work, the first-sale card and the banner stay away.
    }
    co_return loaded;
}

OwnedTask<> InstagramWorkspaceHomePage::load()
{
    // Loads may overlap (a return from a page during a refresh): only the
    // latest one started writes what it read.
    // A recheck on its way read before this load: it is older.
    m_recheck->invalidate();
    const bool shown = co_await m_state->load(
        LoadMode::loud, [this] { return fetch(m_session); }, [](const Loaded& loaded) { return loaded; },
        [this](Loaded&& loaded) {
            // Stores the values only; the redraw comes from the changed signal of m_state.
            take(std::move(loaded));
        });
    // The tour is not forced here, so a user who has completed it does not see it after each load.
    if (shown)
        co_await maybeStartTour(false);
}

void InstagramWorkspaceHomePage::take(Loaded&& loaded)
{
    // These are the same seven fields that shows() compares. A field added to Loaded belongs in
    // both places: left out here it never reaches the page, left out there a recheck overlooks its
    // change.
    m_connected = loaded.connected;
    m_username = std::move(loaded.username);
    m_channel = std::move(loaded.channel);
    m_workToday = std::move(loaded.workToday);
    m_firstSale = std::move(loaded.firstSale);
    m_health = std::move(loaded.health);
    m_automation = std::move(loaded.automation);
}

bool InstagramWorkspaceHomePage::shows(const Loaded& loaded) const
{
    return loaded.connected == m_connected && loaded.username == m_username && loaded.channel == m_channel && loaded.workToday == m_workToday
        && loaded.firstSale == m_firstSale && loaded.health == m_health && loaded.automation == m_automation;
}

OwnedTask<> InstagramWorkspaceHomePage::recheck()
{
    // Noted before the wait, because the store can change while the request is running; the answer
    // is dropped if the ids then differ.
    const std::optional<qint64> store = m_session.api().storeId();
    co_await m_recheck->load(
        LoadMode::background, [this] { return fetch(m_session); }, [](const Loaded& loaded) { return loaded; },
        [this, store](Loaded&& loaded) {
            // Unchanged, the page stays as it is (its scroll too); a load
            // started meanwhile, or another store, has its own answer.
            if (shows(loaded) || m_state->isFetching() || !m_state->hasContent() || store != m_session.api().storeId() || m_tour->isActive())
                return;
            take(std::move(loaded));
            // Called directly, after take(), because buildContent() reads the members and nothing
            // redraws on a change of m_recheck.
            rebuild();
        });
}

OwnedTask<> InstagramWorkspaceHomePage::maybeStartTour(bool force)
{
    if (m_tour->isActive() || !m_state->hasContent())
        co_return;
    const std::optional<qint64> userId = instagram_home::tourUserId(m_session.user());
    // Completion is kept per user, so without an integer id even a forced tour does not start.
    if (!userId)
        co_return;
    const qint64 user = *userId;
    // With force set the stored completion is not even read, as && stops at the first false
    // operand.
    if (!force && co_await OnboardingService::isCompleted(OnboardingTour::instagramHome, user))
        co_return;
    // The same test again: during the wait above a reload may have begun or another call may have
    // started the tour.
    if (m_tour->isActive() || !m_state->hasContent())
        co_return;
    co_await m_tour->start(
        buildInstagramHomeOnboardingSteps(canManage(), m_keys),
        [this](const OnboardingStep& step) { return beforeStep(step); },
        [user]() { return OnboardingService::markCompleted(OnboardingTour::instagramHome, user); });
}

OwnedTask<> InstagramWorkspaceHomePage::beforeStep(const OnboardingStep& step)
{
    // The scroll runs on its own (its animation belongs to the scroll bar):
    // nothing here waits, so a page closed mid-tour leaves no task behind.
    QWidget* target = step.target ? step.target->widget() : nullptr;
    // A step without a visible target needs no scrolling, and neither does one that comes while
    // the scroll area is empty.
    if (!target || !target->isVisible() || !m_scroll->widget())
        co_return;
    // The target lands a fifth of the way into the visible area.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Measured against the scrolled content and not the viewport, so the result does not depend on
    // the current scroll position.
    const int top = target->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
    // With a viewport 600 high and a target at 500, the bar goes to 500 - 120 = 380. A target at
    // 50 would give -70 and is held at the bar's minimum.
    const int wanted = qBound(bar->minimum(), top - m_scroll->viewport()->height() / 5, bar->maximum());
    if (wanted == bar->value())
        co_return;
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(int(AppTimings::current().tourStepPause.count()));
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setEndValue(wanted);
    // The animation deletes itself when it ends, so tour steps do not pile up animations on the
    // bar.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void InstagramWorkspaceHomePage::rebuild()
{
    m_help->setEnabled(!isLoading());
    m_refresh->setEnabled(!isLoading());
    // The old content is only hidden behind the loading view, not destroyed.
    if (isLoading()) {
        m_body->setCurrentIndex(0);
        return;
    }
    if (m_state->hasError()) {
        auto* error = new AppErrorState(m_state->errorMessage(), [this] { launch(this, load()); }, m_body);
        error->setObjectName(QStringLiteral("instagramHomeError"));
        // Earlier error views are cleared first, so that at most one is in the stack.
        // deleteLater() is used because this call may come from a handler of the very view being
        // removed.
        while (m_body->count() > 2) {
            QWidget* old = m_body->widget(2);
            m_body->removeWidget(old);
            old->deleteLater();
        }
        m_body->addWidget(error);
        m_body->setCurrentWidget(error);
        return;
    }
    // The quick setup card lives on across rebuilds. It is taken out of the old content first, or
    // it would be deleted along with it; buildContent() then puts it into the new one.
    if (m_quickSetupCard)
        m_quickSetupCard->setParent(nullptr);
    QWidget* content = buildContent();
    // takeWidget() hands the old content back to the page. Left in place, setWidget() would delete
    // it at once, though the rebuild may have been set off by a widget inside it.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(content);
    // A card still without a parent was not placed in the new content, for example because the
    // user may no longer manage the store. Nothing else would delete it.
    if (m_quickSetupCard && !m_quickSetupCard->parent())
        delete m_quickSetupCard;
    m_body->setCurrentWidget(m_scroll);
}

// Returns a widget without a parent; the caller must hand it to the scroll area, which then owns
// it. It reads the members, so take() has to come first.
QWidget* InstagramWorkspaceHomePage::buildContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("instagramHomeContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(AppSpacing::pagePadding(this));
    layout->setSpacing(0);
    const bool manager = canManage();
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    args.mode = WorkspaceMode::instagramDm;
    if (manager) {
        // Built on the first rebuild that needs it and reused afterwards, so its arguments are
        // those of that first time.
        if (!m_quickSetupCard) {
            args.onSessionChanged = [this] { launch(this, load()); };
            m_quickSetupCard = Routes::build(RouteId::quickSetupCard, args);
        }
        if (m_quickSetupCard)
            layout->addWidget(m_quickSetupCard);
        if (m_firstSale) {
            args.record = *m_firstSale;
            if (QWidget* firstSale = Routes::build(RouteId::firstSaleCard, args))
                layout->addWidget(firstSale);
        }
    }
    if (m_health) {
        auto* banner = new dashboard::ChannelHealthBanner(*m_health, QMargins(0, 12, 0, 16), content);
        // The banner decides from the record whether it has anything to show. An unused one is
        // deleted right away, as it is already a child of content.
        if (banner->isShown())
            layout->addWidget(banner);
        else
            delete banner;
    }
    if (manager)
        layout->addSpacing(16);
    layout->addWidget(workSection(content));
    layout->addSpacing(16);
    layout->addWidget(statusCard(content));
    // All three are needed: a user who may manage, a connected channel and a status record that
    // could be read.
    if (manager && m_connected && m_automation) {
        layout->addSpacing(16);
        auto* card = new InstagramAutomationStatusCard(m_session, *m_automation, [this] { launch(this, load()); }, content);
        m_keys.automation.attach(card);
        layout->addWidget(card);
    } else {
        // Lets go of the card from the previous content, which is about to be deleted, so the tour
        // key does not refer to it.
        m_keys.automation.attach(nullptr);
    }
    layout->addSpacing(16);
    layout->addWidget(toolsCard(content));
    layout->addStretch(1);
    return content;
}

std::function<void()> InstagramWorkspaceHomePage::opener(RouteId route, const QString& section, bool withRecord)
{
    // An empty function stands for a route that has no page in this workspace mode.
    if (!Routes::has(route, WorkspaceMode::instagramDm))
        return {};
    return [this, route, section, withRecord] { launch(this, open(route, section, withRecord)); };
}

// section is taken by value so that the coroutine keeps its own copy while the page is open.
OwnedTask<> InstagramWorkspaceHomePage::open(RouteId route, QString section, bool withRecord)
{
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    args.mode = WorkspaceMode::instagramDm;
    args.section = section;
    // Without a known channel the page opens with no record, even if one was asked for.
    if (withRecord && m_channel)
        args.record = *m_channel;
    co_await Routes::open(route, args);
    // The opened page may have changed what the home shows, so everything is read again once it is
    // done.
    co_await load();
}

} // namespace orvanta::dashboard
