#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"
#include "core/widgets/page_actions.h"

#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedWidget;
class QTimer;

namespace orvanta {
class PageState;
class SessionState;
} // namespace orvanta

namespace orvanta::channels {

class IntegrationCard;

// The four hosted shop builders (mixin, shopfa, portal, sazito): connect a
// shop by its address and token, start a sync and follow it, pause, resume
// and disconnect. One run is polled at a time, one poll at a time; a poll
// that was stopped (by the run's end, a new poll, a pause or a disconnect)
// is forgotten, so its late answers change nothing.
class WebStoreIntegrationsSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebStoreIntegrationsSection)

public:
    using Clock = std::function<QDateTime()>;

    explicit WebStoreIntegrationsSection(SessionState& session, QWidget* parent = nullptr);
    ~WebStoreIntegrationsSection() override;

    static const QStringList& platforms();

    // The first load and a retry show the loading view; later ones keep the cards.
    OwnedTask<> load();
    OwnedTask<> connectPlatform(QString platform);
    OwnedTask<> sync(QString platform);
    OwnedTask<> pause(QString platform);
    OwnedTask<> resume(QString platform);
    // Asks first.
    OwnedTask<> disconnect(QString platform);
    OwnedTask<> openDocs(QString platform);

    bool isLoading() const;
    bool isActing() const;
    std::optional<QString> error() const;
    const Json& integrations() const { return m_integrations; }
    // The integration record of a platform (the first one), or null.
    Json row(const QString& platform) const;
    std::optional<Json> activeRun(const QString& platform) const;
    const std::optional<QString>& pollingPlatform() const { return m_pollingPlatform; }
    bool isPollInFlight() const;
    IntegrationCard* card(const QString& platform) const { return m_cards.value(platform); }
    QWidget* currentView() const;

    // The clock that tells how long a run has been going (tests fix it).
    void setClock(Clock clock) { m_clock = std::move(clock); }

private:
    void startPolling(const QString& platform, qint64 runId);
    void stopPolling();
    void tick();
    OwnedTask<> pollSync(QString platform, qint64 runId);
    // Ends a run the user started: the section is idle again.
    void endRun();
    OwnedTask<> onSyncFinished(QString platform, Json run);
    void applyLoaded(const Json& integrations);
    void setActive(const QString& platform, std::optional<Json> run);
    void refresh();
    void snack(const QString& text);
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }
    static Json runOf(const Json& answer);
    static QString path(const QString& platform, const QString& tail = {});

    SessionState& m_session;
    // The list's loads (latest wins) and the section's writes.
    PageState* m_state;
    PageActions* m_actions;
    // A sync the user started holds the section busy until it ends.
    BusyScope m_running;
    Json m_integrations = Json::array();
    QMap<QString, Json> m_activeSyncs;
    // How each platform's last followed run ended, shown on its card.
    QMap<QString, QString> m_results;

    QTimer* m_pollTimer;
    std::optional<QString> m_pollingPlatform;
    qint64 m_pollRunId = 0;
    // One poll on its way at a time; a stopped poll's answers are dropped.
    PageState* m_poll;
    QDateTime m_pollStarted;
    Clock m_clock;

    QStackedWidget* m_stack;
    QWidget* m_loadingView;
    QPointer<QWidget> m_errorView;
    QWidget* m_cardsView;
    QMap<QString, IntegrationCard*> m_cards;
};

} // namespace orvanta::channels
