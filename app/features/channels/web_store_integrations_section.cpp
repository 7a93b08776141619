#include "features/channels/web_store_integrations_section.h"

#include "core/api/api_exception.h"
#include "core/async/launch.h"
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

namespace orvanta {

namespace {

QString segment(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

WebStoreIntegrationsSection::WebStoreIntegrationsSection(SessionState& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_pollTimer(new QTimer(this))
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

    m_pollTimer->setInterval(AppTimings::current().syncPoll);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { tick(); });
    launch(this, load(), {.context = QStringLiteral("load the shop builders")});
}

WebStoreIntegrationsSection::~WebStoreIntegrationsSection() = default;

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

void WebStoreIntegrationsSection::setActive(const QString& platform, std::optional<Json> run)
{
    if (run)
        m_activeSyncs.insert(platform, *run);
    else
        m_activeSyncs.remove(platform);
}

void WebStoreIntegrationsSection::refresh()
{
    if (m_loading && (!m_loaded || m_error)) {
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_error) {
        delete m_errorView.data();
        auto* error = new AppErrorState(*m_error, [this] { launch(this, load()); });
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
        state.acting = m_acting;
        if (json::field(state.record, "connected") == Json(true))
            state.run = activeRun(platform);
        m_cards.value(platform)->setState(state);
    }
}

OwnedTask<> WebStoreIntegrationsSection::load()
{
    const quint64 generation = ++m_loadGeneration;
    m_loading = true;
    refresh();
    try {
        const Json answer = co_await m_session.api().get(QStringLiteral("/integrations"));
        if (generation != m_loadGeneration)
            co_return;
        const Json& list = json::field(answer, "integrations");
        m_error.reset();
        m_loading = false;
        m_loaded = true;
        applyLoaded(list.is_array() ? list : Json::array());
    } catch (const ApiException& e) {
        if (generation != m_loadGeneration)
            co_return;
        m_error = e.message();
        m_loading = false;
    }
    refresh();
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
        if (sync_run::inProgress(latest) && id && !m_pollingPlatform)
            startPolling(platform, *id);
    }
}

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
    m_acting = true;
    refresh();
    try {
        const Json body{{"site_url", address.toStdString()}, {"api_token", token.toStdString()}};
        const Json answer = co_await m_session.api().post(path(platform, QStringLiteral("/connect")), body);
        card->tokenField()->clear();
        co_await load();
        const Json run = runOf(answer);
        const std::optional<qint64> id = json::readId(json::field(run, "id"));
        if (id && sync_run::inProgress(run)) {
            setActive(platform, run);
            startPolling(platform, *id);
        }
        snack(AppLabels::orderChannel(platform)
              + (id ? QStringLiteral(" متصل شد؛ همگام\u200Cسازی شروع شد.") : QStringLiteral(" متصل شد.")));
    } catch (const ApiException& e) {
        snack(e.message());
    }
    m_acting = false;
    refresh();
}

OwnedTask<> WebStoreIntegrationsSection::sync(QString platform)
{
    m_acting = true;
    setActive(platform, Json{{"status", "queued"}, {"message", "در صف همگام\u200Cسازی…"}, {"in_progress", true}});
    refresh();
    Json run;
    try {
        run = runOf(co_await m_session.api().post(path(platform, QStringLiteral("/sync?orders=1")), Json::object()));
    } catch (const ApiException& e) {
        m_acting = false;
        setActive(platform, std::nullopt);
        refresh();
        snack(e.message());
        co_return;
    }
    const std::optional<qint64> id = json::readId(json::field(run, "id"));
    if (!id) {
        m_acting = false;
        setActive(platform, std::nullopt);
        refresh();
        snack(QStringLiteral("همگام\u200Cسازی شروع نشد."));
        co_return;
    }
    setActive(platform, run);
    refresh();
    if (sync_run::inProgress(run)) {
        startPolling(platform, *id);
    } else if (sync_run::isPaused(run)) {
        m_acting = false;
        refresh();
    } else {
        co_await onSyncFinished(platform, run);
    }
}

OwnedTask<> WebStoreIntegrationsSection::pause(QString platform)
{
    try {
        const Json run = runOf(co_await m_session.api().post(path(platform, QStringLiteral("/sync/pause")), Json::object()));
        setActive(platform, run);
        const std::optional<qint64> id = json::readId(json::field(run, "id"));
        if (sync_run::inProgress(run)) {
            if (id)
                startPolling(platform, *id);
        } else {
            stopPolling();
            m_acting = false;
        }
        refresh();
    } catch (const ApiException& e) {
        snack(e.message());
    }
}

OwnedTask<> WebStoreIntegrationsSection::resume(QString platform)
{
    m_acting = true;
    refresh();
    try {
        const Json run = runOf(co_await m_session.api().post(path(platform, QStringLiteral("/sync/resume")), Json::object()));
        setActive(platform, run);
        const std::optional<qint64> id = json::readId(json::field(run, "id"));
        if (id && sync_run::inProgress(run))
            startPolling(platform, *id);
        else
            m_acting = false;
    } catch (const ApiException& e) {
        m_acting = false;
        snack(e.message());
    }
    refresh();
}

OwnedTask<> WebStoreIntegrationsSection::disconnect(QString platform)
{
    const QString label = AppLabels::orderChannel(platform);
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("disconnectBuilderDialog"),
                                                 QStringLiteral("قطع اتصال ") + label));
    dialog->addText(QStringLiteral("اتصال %1 قطع شود؟ همگام\u200Cسازی خودکار محصولات و سفارش\u200Cها متوقف می\u200Cشود.").arg(label));
    dialog->addConfirmActions(QStringLiteral("قطع اتصال"));
    if (co_await dialog.exec() != QDialog::Accepted || m_acting)
        co_return;
    m_acting = true;
    stopPolling();
    setActive(platform, std::nullopt);
    refresh();
    try {
        co_await m_session.api().post(path(platform, QStringLiteral("/disconnect")), Json::object());
        co_await load();
    } catch (const ApiException& e) {
        snack(e.message());
    }
    m_acting = false;
    refresh();
}

OwnedTask<> WebStoreIntegrationsSection::openDocs(QString platform)
{
    co_await openExternalUrl(QUrl(sync_run::docsUrl(platform)));
}

void WebStoreIntegrationsSection::startPolling(const QString& platform, qint64 runId)
{
    stopPolling();
    m_pollingPlatform = platform;
    m_pollRunId = runId;
    m_pollStarted = now();
    m_pollTimer->start();
    tick();
}

void WebStoreIntegrationsSection::stopPolling()
{
    m_pollTimer->stop();
    m_pollingPlatform.reset();
    // Answers on their way belong to a poll that is over.
    ++m_pollGeneration;
    m_pollInFlight.reset();
}

void WebStoreIntegrationsSection::tick()
{
    if (!m_pollingPlatform || m_pollInFlight)
        return;
    launch(this, pollSync(*m_pollingPlatform, m_pollRunId, m_pollGeneration),
           {.context = QStringLiteral("poll a shop builder's sync")});
}

OwnedTask<> WebStoreIntegrationsSection::pollSync(QString platform, qint64 runId, quint64 generation)
{
    m_pollInFlight = generation;
    Json run;
    try {
        run = runOf(co_await m_session.api().get(path(platform, QStringLiteral("/sync-logs/") + segment(QString::number(runId)))));
    } catch (const ApiException&) {
        // The next tick asks again.
        if (m_pollInFlight == generation)
            m_pollInFlight.reset();
        co_return;
    }
    if (m_pollInFlight == generation)
        m_pollInFlight.reset();
    if (generation != m_pollGeneration || !m_pollingPlatform)
        co_return;
    setActive(platform, run);
    if (!sync_run::inProgress(run)) {
        stopPolling();
        if (sync_run::isPaused(run)) {
            m_acting = false;
            refresh();
        } else {
            refresh();
            co_await onSyncFinished(platform, run);
        }
        co_return;
    }
    const QDateTime start = sync_run::startedAt(run).value_or(m_pollStarted);
    if (sync_run::tooLong(start, now())) {
        stopPolling();
        m_acting = false;
        setActive(platform, std::nullopt);
        refresh();
        snack(QStringLiteral("همگام\u200Cسازی خیلی طول کشید. صفحه را رفرش کنید و دوباره امتحان کنید."));
        co_return;
    }
    refresh();
}

OwnedTask<> WebStoreIntegrationsSection::onSyncFinished(QString platform, Json run)
{
    co_await load();
    m_acting = false;
    if (!sync_run::isPaused(run)) {
        setActive(platform, std::nullopt);
        snack(sync_run::finishedMessage(run));
    }
    refresh();
}

} // namespace orvanta
