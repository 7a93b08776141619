#pragma once

#include "core/json.h"
#include "features/orders/order_actions.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

#include <QMenu>
class QPushButton;
class QToolButton;

namespace orvanta {

class AppBar;
class AppScaffold;
class SessionState;
class WidthClassWatcher;

// One order of the current store with its status workflow and the actions
// on it: receipt review, tracking, address and note edits, SMS and channel
// messages, printing.
class OrderDetailPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderDetailPage)

public:
    OrderDetailPage(SessionState& session, qint64 orderId, QWidget* parent = nullptr);
    ~OrderDetailPage() override;

    // Fetches the order; a failed reload keeps the order on screen.
    QCoro::Task<> load();

    // The workflow and the actions. Each does nothing while another runs.
    QCoro::Task<> runAction(OrderAction::Kind kind);
    QCoro::Task<> setStatus(QString status, QString question, QString title);
    QCoro::Task<> fulfillOrder();
    QCoro::Task<> reviewCardPayment(bool approve);
    QCoro::Task<bool> editTracking();
    QCoro::Task<> editShippingAddress();
    QCoro::Task<> editAdminNotes();
    QCoro::Task<> sendOrderSms();
    QCoro::Task<> sendCustomerMessage();
    QCoro::Task<> printInvoice();
    QCoro::Task<> printShippingLabel();
    void copy(const QString& value, const QString& label);
    void openReceipt(const QString& url);
    void openCustomer(qint64 customerId);
    // The app-bar menu's entries by value ("refresh", "label", …).
    void runMenu(const QString& value);

    qint64 orderId() const { return m_orderId; }
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<Json>& order() const { return m_order; }
    QList<OrderAction> actions() const;

    AppBar* appBar() const;
    QString title() const;
    // The workflow buttons on screen (bottom bar or side column).
    QList<QPushButton*> actionButtons() const;
    QMenu* menu() const { return m_menu; }

    static QString messageLabel(const QString& channel);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* buildBody();
    void showSnack(const QString& text);
    void setBusy(bool busy);
    // The reply of an action: the order it carries, else a fresh load.
    QCoro::Task<> applyReply(const Json& reply);
    QCoro::Task<> patchOrder(Json body, QString successText);
    QCoro::Task<> sendMessage(Json body, std::optional<QByteArray> photo, QString photoName, QString bodyText);
    QString path(const QString& suffix = {}) const;

    SessionState& m_session;
    qint64 m_orderId;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<Json> m_order;
    quint64 m_loadGeneration = 0;

    AppScaffold* m_scaffold = nullptr;
    QPointer<QMenu> m_menu;
    WidthClassWatcher* m_watcher = nullptr;
};

} // namespace orvanta
