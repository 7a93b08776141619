/*
 * Keeps one card per shop builder in step with the backend: the cards' signals start coroutines,
 * and refresh() redraws from the state they leave behind. A load fills m_integrations and, for
 * connected platforms, m_activeSyncs; one run in progress is then polled by timer until it ends,
 * pauses or lasts too long. sync() and resume() take m_running, a hold that keeps the section busy
 * across the request and the polling after it, so each way out of a run has to release it. A
 * finished run leaves its text in m_results and brings a new load.
 */
#include "features/channels/web_store_integrations_section.h"

#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/page/page_state.h"
#include "core/l10n/app_labels.h"
#include "core/session/session_state.h"
#include "core/timings.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/snack_bar_host.h"
#include "features/channels/integration_card.h"
#include "features/channels/sync_run.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

// Percent-encodes one path segment, so a slash inside it cannot split the path: "a/b" becomes
// "a%2Fb".
QString segment(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

WebStoreIntegrationsSection::WebStoreIntegrationsSection(SessionState& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_state(new PageState(this))
    , m_actions(new PageActions(this))
    , m_pollTimer(new QTimer(this))
    , m_poll(new PageState(this))
    , m_stack(new QStackedWidget(this))
    , m_loadingView(new QWidget)
    , m_cardsView(new QWidget)
{
    setObjectName(QStringLiteral("webStoreIntegrations"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    auto* loading = new QVBoxLayout(m_loadingView);
    loading->setContentsMargins(0, 24, 0, 24);
    loading->addWidget(new AppLoading);
    m_stack->addWidget(m_loadingView);

    auto* cards = new QVBoxLayout(m_cardsView);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    for (const QString& platform : platforms()) {
        auto* card = new IntegrationCard(platform, m_cardsView);
        m_cards.insert(platform, card);
        cards->addWidget(card);
        connect(card, &IntegrationCard::connectRequested, this, [this, platform] { launch(this, connectPlatform(platform)); });
        connect(card, &IntegrationCard::syncRequested, this, [this, platform] { launch(this, sync(platform)); });
        connect(card, &IntegrationCard::pauseRequested, this, [this, platform] { launch(this, pause(platform)); });
        connect(card, &IntegrationCard::resumeRequested, this, [this, platform] { launch(this, resume(platform)); });
        connect(card, &IntegrationCard::disconnectRequested, this, [this, platform] { launch(this, disconnect(platform)); });
        connect(card, &IntegrationCard::docsRequested, this, [this, platform] { launch(this, openDocs(platform)); });
    }
    m_stack->addWidget(m_cardsView);
    m_stack->setCurrentWidget(m_loadingView);

    connect(m_state, &PageState::changed, this, [this] { refresh(); });
    connect(m_actions, &PageActions::busyChanged, this, [this] { refresh(); });
    // Actions that do not set reload to false, connect and disconnect here, fetch the list again
    // through this.
    m_actions->setReload([this] { return load(); });
    m_pollTimer->setInterval(AppTimings::current().syncPoll);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { tick(); });
    // Comes last, because the load leads to refresh() and applyLoaded(), which reach into the
    // cards, the views and the poll timer set up above.
    launch(this, load(), {.context = QStringLiteral("load the shop builders")});
}

WebStoreIntegrationsSection::~WebStoreIntegrationsSection()
{
    // The run's hold ends with the section: nothing of it is redrawn then.
    m_actions->disconnect(this);
    m_running.release();
}

const QStringList& WebStoreIntegrationsSection::platforms()
{
    static const QStringList codes{QStringLiteral("mixin"), QStringLiteral("shopfa"), QStringLiteral("portal"),
                                   QStringLiteral("sazito")};
    return codes;
}

QString WebStoreIntegrationsSection::path(const QString& platform, const QString& tail)
{
    return QStringLiteral("/integrations/") + segment(platform) + tail;
}

// Gives an empty object when the answer carries no run, so callers can read its fields without
// checking first; a missing id then means there is nothing to follow.
Json WebStoreIntegrationsSection::runOf(const Json& answer)
{
    const Json& run = json::field(answer, "sync_log");
    return run.is_object() ? run : Json::object();
}

Json WebStoreIntegrationsSection::row(const QString& platform) const
{
    for (const Json& item : m_integrations) {
        if (json::text(item, "platform") == platform)
            return item;
    }
    return Json();
}

std::optional<Json> WebStoreIntegrationsSection::activeRun(const QString& platform) const
{
    if (!m_activeSyncs.contains(platform))
        return std::nullopt;
    return m_activeSyncs.value(platform);
}

QWidget* WebStoreIntegrationsSection::currentView() const
{
    return m_stack->currentWidget();
}

void WebStoreIntegrationsSection::snack(const QString& text)
{
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(text);
}

// Only stores or forgets the run and draws nothing: the cards show the change at the next
// refresh().
void WebStoreIntegrationsSection::setActive(const QString& platform, std::optional<Json> run)
{
    if (run)
        m_activeSyncs.insert(platform, *run);
    else
        m_activeSyncs.remove(platform);
}

bool WebStoreIntegrationsSection::isLoading() const
{
    return m_state->isLoading() || m_state->isFetching();
}

bool WebStoreIntegrationsSection::isActing() const
{
    return m_actions->isBusy();
}

std::optional<QString> WebStoreIntegrationsSection::error() const
{
    return m_state->hasError() ? std::optional(m_state->errorMessage()) : std::nullopt;
}

bool WebStoreIntegrationsSection::isPollInFlight() const
{
    return m_poll->isFetching();
}

// Chooses the view from m_state, loading before error before cards, and hands each card its whole
// state anew. It reads the runs and never changes them.
void WebStoreIntegrationsSection::refresh()
{
    if (m_state->isLoading()) {
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_state->hasError()) {
        // One error view at a time: deleting the old one takes it out of the stack, and the
        // QPointer makes this a no-op when there is none.
        delete m_errorView.data();
        auto* error = new AppErrorState(m_state->errorMessage(), [this] { launch(this, load()); });
        error->setObjectName(QStringLiteral("integrationsError"));
        m_errorView = error;
        m_stack->addWidget(error);
        m_stack->setCurrentWidget(error);
        return;
    }
    m_stack->setCurrentWidget(m_cardsView);
    for (const QString& platform : platforms()) {
        IntegrationCard::State state;
        state.record = row(platform);
        state.acting = m_actions->isBusy();
        if (json::field(state.record, "connected") == Json(true))
            state.run = activeRun(platform);
        state.result = m_results.value(platform);
        m_cards.value(platform)->setState(state);
    }
}

OwnedTask<> WebStoreIntegrationsSection::load()
{
    // The first load and a retry show the loading view; later ones keep the cards.
    co_await m_state->load(
        m_state->hasContent() ? LoadMode::quiet : LoadMode::loud, [this] { return m_session.api().get(QStringLiteral("/integrations")); },
        [](const Json& answer) {
            const Json& list = json::field(answer, "integrations");
            return list.is_array() ? list : Json::array();
        },
        [this](Json&& list) { applyLoaded(list); });
}

void WebStoreIntegrationsSection::applyLoaded(const Json& integrations)
{
    m_integrations = Json::array();
    for (const Json& item : integrations) {
        if (item.is_object())
            m_integrations.push_back(item);
    }
    for (const QString& platform : platforms()) {
        const Json record = row(platform);
        QLineEdit* site = m_cards.value(platform)->siteField();
        const QString address = json::text(record, "site_url");
        // What the user typed is never replaced.
        if (site->text().isEmpty() && !address.isEmpty())
            site->setText(address);
        if (json::field(record, "connected") != Json(true)) {
            setActive(platform, std::nullopt);
            continue;
        }
        const Json& latest = json::field(record, "latest_sync");
        if (!latest.is_object())
            continue;
        if (!sync_run::inProgress(latest) && !sync_run::isPaused(latest)) {
            setActive(platform, std::nullopt);
            continue;
        }
        setActive(platform, latest);
        const std::optional<qint64> id = json::readId(json::field(latest, "id"));
        // Only one run is polled, the first in the order of platforms(). With mixin and portal
        // both running, mixin is followed; when its run finishes, onSyncFinished() loads the list
        // again and portal gets its turn here.
        if (sync_run::inProgress(latest) && id && !m_pollingPlatform)
            startPolling(platform, *id);
    }
}

// The coroutines take the platform by value: they go on after their caller has returned, and a
// reference could be gone by the time they resume.
OwnedTask<> WebStoreIntegrationsSection::connectPlatform(QString platform)
{
    IntegrationCard* card = m_cards.value(platform);
    const bool connected = card->isConnected();
    // A connected card sends a new token with the address the backend keeps.
    const QString address = connected ? json::text(row(platform), "site_url") : card->siteField()->text().trimmed();
    const QString token = card->tokenField()->text().trimmed();
    if (address.isEmpty() || token.isEmpty()) {
        snack(QStringLiteral("آدرس فروشگاه و توکن API را وارد کنید."));
        co_return;
    }
    const Json body{{"site_url", address.toStdString()}, {"api_token", token.toStdString()}};
    // The token field is cleared only on success, so after a failure the user can try again
    // without typing it anew.
    const std::optional<Json> answer = co_await m_actions->run(
        {.request = [this, platform, body] { return m_session.api().post(path(platform, QStringLiteral("/connect")), body); },
         .onSuccess = [card](const Json&) { card->tokenField()->clear(); }});
    if (!answer)
        co_return;
    // The first sync is followed; the section is free meanwhile.
    const Json run = runOf(*answer);
    const std::optional<qint64> id = json::readId(json::field(run, "id"));
    if (id && sync_run::inProgress(run)) {
        setActive(platform, run);
        startPolling(platform, *id);
    }
    snack(AppLabels::orderChannel(platform) + (id ? QStringLiteral(" متصل شد؛ همگام\u200Cسازی شروع شد.") : QStringLiteral(" متصل شد.")));
    refresh();
}

// Also used for runs found by a load, where m_running holds nothing and only the redraw matters.
void WebStoreIntegrationsSection::endRun()
{
    m_running.release();
    refresh();
}

OwnedTask<> WebStoreIntegrationsSection::sync(QString platform)
{
    m_running = m_actions->hold();
    if (!m_running)
        co_return;
    m_results.remove(platform);
    // Shown until the backend answers, so the card reacts at once. It has no id and so cannot be
    // polled; the answer's run replaces it, or it is removed below.
    setActive(platform, Json{{"status", "queued"}, {"message", "در صف همگام\u200Cسازی…"}, {"in_progress", true}});
    refresh();
    // m_running is passed along so the request counts as part of the hold taken above, not as a
    // second action. The list is not reloaded here, as onSyncFinished() does that at the end.
    const std::optional<Json> answer = co_await m_actions->run(
        {.request = [this, platform] { return m_session.api().post(path(platform, QStringLiteral("/sync?orders=1")), Json::object()); },
         .reload = false},
        m_running);
    const Json run = answer ? runOf(*answer) : Json::object();
    const std::optional<qint64> id = json::readId(json::field(run, "id"));
    // Without an id there is nothing to poll. The snack is for an answer that names no run; a
    // failed request has no answer and gets none here.
    if (!id) {
        setActive(platform, std::nullopt);
        endRun();
        if (answer)
            snack(QStringLiteral("همگام\u200Cسازی شروع نشد."));
        co_return;
    }
    setActive(platform, run);
    refresh();
    // Three ways on: a run in progress is polled and keeps the hold, a paused one gives it up, and
    // one already over is reported as if a poll had seen it end.
    if (sync_run::inProgress(run))
        startPolling(platform, *id);
    else if (sync_run::isPaused(run))
        endRun();
    else
        co_await onSyncFinished(platform, run);
}

OwnedTask<> WebStoreIntegrationsSection::pause(QString platform)
{
    // A run the user started holds the section: the pause goes inside it.
    PageActions::Action action{
        .request = [this, platform] { return m_session.api().post(path(platform, QStringLiteral("/sync/pause")), Json::object()); },
        .reload = false};
    std::optional<Json> answer;
    if (m_running)
        answer = co_await m_actions->run(std::move(action), m_running);
    else
        answer = co_await m_actions->run(std::move(action));
    if (!answer)
        co_return;
    const Json run = runOf(*answer);
    setActive(platform, run);
    const std::optional<qint64> id = json::readId(json::field(run, "id"));
    // The run may still be in progress after the pause was accepted; then polling goes on until a
    // poll reports it paused, and the hold stays.
    if (sync_run::inProgress(run)) {
        if (id)
            startPolling(platform, *id);
    } else {
        stopPolling();
        m_running.release();
    }
    refresh();
}

OwnedTask<> WebStoreIntegrationsSection::resume(QString platform)
{
    m_running = m_actions->hold();
    if (!m_running)
        co_return;
    refresh();
    const std::optional<Json> answer = co_await m_actions->run(
        {.request = [this, platform] { return m_session.api().post(path(platform, QStringLiteral("/sync/resume")), Json::object()); },
         .reload = false},
        m_running);
    const Json run = answer ? runOf(*answer) : Json::object();
    const std::optional<qint64> id = json::readId(json::field(run, "id"));
    // A failed request leaves the paused run on the card, so it can be resumed again.
    if (answer)
        setActive(platform, run);
    if (id && sync_run::inProgress(run))
        startPolling(platform, *id);
    else
        m_running.release();
    refresh();
}

// Hides QObject::disconnect() inside this class, so a signal of the section itself has to be
// disconnected with the qualified name.
OwnedTask<> WebStoreIntegrationsSection::disconnect(QString platform)
{
    const QString label = AppLabels::orderChannel(platform);
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("disconnectBuilderDialog"),
                                                 QStringLiteral("قطع اتصال ") + label));
    dialog->addText(QStringLiteral("اتصال %1 قطع شود؟ همگام\u200Cسازی خودکار محصولات و سفارش\u200Cها متوقف می\u200Cشود.").arg(label));
    dialog->addConfirmActions(QStringLiteral("قطع اتصال"));
    // Busy is asked after the dialog closes, since another action may have begun while it was
    // open.
    if (co_await dialog.exec() != QDialog::Accepted || m_actions->isBusy())
        co_return;
    // Stopped before the request, so a poll's late answer cannot put the run back on the card.
    stopPolling();
    setActive(platform, std::nullopt);
    refresh();
    // The load after it follows any other run again.
    co_await m_actions->run(
        {.request = [this, platform] { return m_session.api().post(path(platform, QStringLiteral("/disconnect")), Json::object()); }});
}

OwnedTask<> WebStoreIntegrationsSection::openDocs(QString platform)
{
    co_await openExternalUrl(QUrl(sync_run::docsUrl(platform)));
}

void WebStoreIntegrationsSection::startPolling(const QString& platform, qint64 runId)
{
    // Ends the earlier poll first, so its late answer is not taken for one of the new run.
    stopPolling();
    m_pollingPlatform = platform;
    m_pollRunId = runId;
    // Used for the time limit only when the run has no readable start of its own.
    m_pollStarted = now();
    m_pollTimer->start();
    tick();
}

void WebStoreIntegrationsSection::stopPolling()
{
    m_pollTimer->stop();
    m_pollingPlatform.reset();
    // Answers on their way belong to a poll that is over.
    m_poll->invalidate();
}

void WebStoreIntegrationsSection::tick()
{
    // A slow answer makes ticks pass idle instead of piling up requests.
    if (!m_pollingPlatform || m_poll->isFetching())
        return;
    launch(this, pollSync(*m_pollingPlatform, m_pollRunId), {.context = QStringLiteral("poll a shop builder's sync")});
}

OwnedTask<> WebStoreIntegrationsSection::pollSync(QString platform, qint64 runId)
{
    // A failed poll is asked again at the next tick.
    std::optional<Json> polled;
    const QString logPath = path(platform, QStringLiteral("/sync-logs/") + segment(QString::number(runId)));
    co_await m_poll->load(
        LoadMode::quiet, [this, logPath] { return m_session.api().get(logPath); }, [](const Json& answer) { return runOf(answer); },
        [&polled](Json&& run) { polled = std::move(run); });
    // Empty after a failed poll and after one dropped by stopPolling(); in both cases this call
    // changes nothing.
    if (!polled || !m_pollingPlatform)
        co_return;
    const Json run = *polled;
    setActive(platform, run);
    if (!sync_run::inProgress(run)) {
        // Comes before the rest, so the timer cannot ask again while onSyncFinished() is awaited,
        // and so the load there is free to follow another run.
        stopPolling();
        if (sync_run::isPaused(run)) {
            endRun();
        } else {
            refresh();
            co_await onSyncFinished(platform, run);
        }
        co_return;
    }
    // Counted from the run's own start where it can be read: with started_at 10:00 and polling
    // from 10:20, the limit of 25 minutes falls at 10:25, not 10:45.
    const QDateTime start = sync_run::startedAt(run).value_or(m_pollStarted);
    if (sync_run::tooLong(start, now())) {
        stopPolling();
        setActive(platform, std::nullopt);
        endRun();
        snack(QStringLiteral("همگام\u200Cسازی خیلی طول کشید. صفحه را رفرش کنید و دوباره امتحان کنید."));
        co_return;
    }
    refresh();
}

OwnedTask<> WebStoreIntegrationsSection::onSyncFinished(QString platform, Json run)
{
    // The result is told at once and stays on the card; the reload after it
    // (new sync times) only follows.
    if (!sync_run::isPaused(run)) {
        const QString result = sync_run::finishedMessage(run);
        m_results.insert(platform, result);
        setActive(platform, std::nullopt);
        snack(result);
    }
    refresh();
    co_await load();
    // The hold lasts through the load, so the section stays busy until the new sync times are in.
    m_running.release();
    refresh();
}

} // namespace orvanta::channels
