#pragma once

#include "core/async/owned_task.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QWidget;

namespace orvanta {

class SessionState;

// Polls the current store's newest order id while its host page is on
// screen and alerts when it grew: the host reloads quietly, the alert sound
// plays (unless switched off) and a short notice is shown. Owned by the host
// page (its child): it stops with it.
class NewOrderAlert final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewOrderAlert)

public:
    // onNewOrderDetected starts the host's own quiet reload and returns.
    NewOrderAlert(QWidget* host, SessionState& session, std::function<void()> onNewOrderDetected);
    ~NewOrderAlert() override;

    // Learns the newest id without alerting and starts the periodic check.
    void start();
    // After a store switch: forgets the known id and learns the new store's.
    void resetCursor();
    void stop();

    // One poll with alert; skipped while a check is running, the app is in
    // the background or the host is covered.
    void poll();
    OwnedTask<> checkForNewOrders();

    const std::optional<qint64>& latestId() const { return m_latestId; }
    bool isChecking() const { return m_checking; }
    bool isRunning() const { return m_timer.isActive(); }

    static QString noticeText() { return QStringLiteral("سفارش جدید دریافت شد"); }

private:
    OwnedTask<> syncLatestId();
    void onApplicationStateChanged(Qt::ApplicationState state);

    QPointer<QWidget> m_host;
    SessionState& m_session;
    std::function<void()> m_onNewOrderDetected;
    QTimer m_timer;
    std::optional<qint64> m_latestId;
    // The store the known id belongs to: an answer for another store is not compared.
    std::optional<qint64> m_cursorStore;
    bool m_checking = false;
    Qt::ApplicationState m_appState = Qt::ApplicationActive;
    // Answers of a sync started before the last reset are dropped.
    quint64 m_generation = 0;
};

} // namespace orvanta
