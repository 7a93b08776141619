/*
 * Asks the server for the newest order id and compares it with the last one known for the same
 * store. syncLatestId only records the id, while checkForNewOrders, run by the timer and when the
 * app becomes active, also alerts if it grew. Both note the generation and the store before the
 * request and drop the answer if either has changed by the time it arrives; stop and resetCursor
 * raise the generation for that purpose.
 */
#include "core/widgets/new_order_alert.h"

#include "core/async/launch.h"

#include "core/api/api_exception.h"
#include "core/json.h"
#include "core/orders/order_alert_prefs.h"
#include "core/session/session_state.h"
#include "core/timings.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"

#include <QGuiApplication>
#include <QWidget>

#include <chrono>

namespace orvanta {

namespace {

QString cursorPath()
{
    return QStringLiteral("/orders/cursor");
}

// Missing, null or out of range counts as 0; a real number is cut to an integer.
qint64 latestIdOf(const Json& answer)
{
    if (!answer.is_object())
        return 0;
    const std::optional<double> latest = json::number(answer.value("latest_id", Json()));
    return latest ? json::truncated(*latest).value_or(0) : 0;
}

} // namespace

NewOrderAlert::NewOrderAlert(QWidget* host, SessionState& session, std::function<void()> onNewOrderDetected)
    : QObject(host)
    , m_host(host)
    , m_session(session)
    , m_onNewOrderDetected(std::move(onNewOrderDetected))
{
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
}

NewOrderAlert::~NewOrderAlert() = default;

void NewOrderAlert::start()
{
    // A repeated start() does not connect twice. Qt can detect duplicates only for member function
    // slots, so this cannot become a lambda.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &NewOrderAlert::onApplicationStateChanged,
            Qt::UniqueConnection);
    launch(this, syncLatestId(), {.context = QStringLiteral("new-order cursor")});
    m_timer.start(AppTimings::current().newOrderPoll);
}

void NewOrderAlert::resetCursor()
{
    m_latestId.reset();
    m_cursorStore.reset();
    // Raised before the launch, so that the new sync takes the new number while requests already
    // under way keep the old one and are dropped.
    ++m_generation;
    launch(this, syncLatestId(), {.context = QStringLiteral("new-order cursor")});
}

void NewOrderAlert::stop()
{
    disconnect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &NewOrderAlert::onApplicationStateChanged);
    m_timer.stop();
    ++m_generation;
}

void NewOrderAlert::onApplicationStateChanged(Qt::ApplicationState state)
{
    // Stored before the poll, which reads it and would otherwise still see the app as inactive.
    m_appState = state;
    if (state == Qt::ApplicationActive)
        poll();
}

void NewOrderAlert::poll()
{
    launch(this, checkForNewOrders(), {.context = QStringLiteral("new-order poll")});
}

OwnedTask<> NewOrderAlert::syncLatestId()
{
    const quint64 generation = m_generation;
    const std::optional<qint64> store = m_session.api().storeId();
    try {
        const Json answer = co_await m_session.api().get(cursorPath());
        if (!m_host || generation != m_generation || m_session.api().storeId() != store)
            co_return;
        m_latestId = latestIdOf(answer);
        m_cursorStore = store;
    } catch (const ApiException&) {
        // The known id stays; the next check learns it.
    }
}

OwnedTask<> NewOrderAlert::checkForNewOrders()
{
    if (!m_host || m_checking || m_appState != Qt::ApplicationActive || !Navigator::isRouteCurrent(m_host))
        co_return;
    const quint64 generation = m_generation;
    const std::optional<qint64> store = m_session.api().storeId();
    // One poll in flight; cleared however this one ends.
    m_checking = true;
    struct ClearChecking
    {
        // The alert may be destroyed while the request is under way; the guard then has nothing to
        // clear.
        QPointer<NewOrderAlert> alert;
        ~ClearChecking()
        {
            if (alert)
                alert->m_checking = false;
        }
    } clear{this};
    Json answer;
    try {
        answer = co_await m_session.api().get(cursorPath());
    } catch (const ApiException&) {
        co_return;
    }
    m_checking = false;
    // An answer read for a store that is no longer selected says nothing
    // about the current one.
    if (!m_host || generation != m_generation || m_session.api().storeId() != store)
        co_return;

    const qint64 latest = latestIdOf(answer);
    // With no known id for this store the answer becomes the starting point and raises no alert.
    // With 120 known, 123 alerts once, and a second 123 does not.
    const std::optional<qint64> previous = m_cursorStore == store ? m_latestId : std::nullopt;
    // Recorded before the callback runs, so that a poll started from it does not report the same
    // order again. A lower answer is also taken over: after 118 replaces 120, 119 counts as new.
    m_latestId = latest;
    m_cursorStore = store;
    if (!previous || latest <= *previous)
        co_return;

    if (m_onNewOrderDetected)
        m_onNewOrderDetected();
    OrderAlertPrefs::playNewOrderSound();
    if (m_host) {
        if (SnackBarHost* host = SnackBarHost::of(m_host))
            host->show(noticeText(), std::chrono::seconds(2));
    }
}

} // namespace orvanta
