#pragma once

#include "core/json.h"
#include "core/widgets/app_page.h"
#include "core/widgets/customer_message_dialog.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/routes.h"
#include "features/orders/order_actions.h"
#include "features/orders/order_links.h"

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <optional>

class QPushButton;
class QScrollArea;

namespace orvanta {
class AppDialog;
class SessionState;
} // namespace orvanta

namespace orvanta::orders {

namespace order_detail {
struct Handlers;
} // namespace order_detail

// One order of the current store with its status workflow and the actions
// on it: receipt review, tracking, address and note edits, SMS and channel
// messages, printing.
class OrderDetailPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderDetailPage)

public:
    OrderDetailPage(SessionState& session, qint64 orderId, QWidget* parent = nullptr);
    ~OrderDetailPage() override;

    // Fetches the order; with the order on screen a failed reload keeps it
    // and says nothing.
    OwnedTask<> load(LoadMode mode = LoadMode::quiet) override;

    // The workflow and the actions. Each does nothing while another runs.
    OwnedTask<> runWorkflow(OrderAction::Kind kind);
    OwnedTask<> setStatus(QString status, QString question, QString title);
    OwnedTask<> fulfillOrder();
    OwnedTask<> reviewCardPayment(bool approve);
    // Completes with whether a code was saved.
    OwnedTask<bool> editTracking();
    OwnedTask<> editShippingAddress();
    OwnedTask<> editAdminNotes();
    OwnedTask<> sendOrderSms();
    OwnedTask<> sendCustomerMessage();
    OwnedTask<> printInvoice();
    OwnedTask<> printShippingLabel();
    void copy(const QString& value, const QString& label);
    void openReceipt(const QString& url);
    void openCustomer(qint64 customerId);
    // The app-bar menu's entries by value ("refresh", "label", …).
    void runMenu(const QString& value);

    qint64 orderId() const { return m_orderId; }
    // A load of the order is on its way.
    bool isLoading() const { return state().isFetching(); }
    bool isBusy() const { return actions().isBusy(); }
    // Why the order could not be shown, while the error view stands.
    std::optional<QString> error() const;
    const std::optional<Json>& order() const { return m_order; }
    // A message to the customer not known to have gone: the composer opens with it.
    const std::optional<CustomerMessageDraft>& unsentMessage() const { return m_unsentMessage; }
    // The workflow steps the order offers now.
    QList<OrderAction> workflow() const;
    // The workflow buttons on screen (bottom bar or side column).
    QList<QPushButton*> actionButtons() const;
    QMenu* menu() const { return m_menu; }

protected:
    void render() override;

private:
    // What the app bar's actions depend on: drawn again only when it changes.
    struct BarShape
    {
        bool compact = false;
        bool canMessage = false;
        QString channel;
        OrderLinks links;
        friend bool operator==(const BarShape&, const BarShape&) = default;
    };

    static QString titleOf(const std::optional<Json>& order);

    // Sections (order_detail_page.cpp).
    void draw();
    void drawBar(bool compact);
    void addBarIcons(const BarShape& shape);
    void addMenuEntries(const BarShape& shape, QMenu* menu);
    QWidget* drawBody(bool compact);
    QWidget* workflowBar();
    order_detail::Handlers handlers();
    template<typename Task>
    std::function<void()> starter(Task (OrderDetailPage::*action)(), const char* what);

    // The order and its writes (order_detail_actions.cpp).
    void applyOrder(Json order);
    // Shows the order an answer carries; whether it carried one.
    bool takeOrderFrom(const Json& reply);
    // After a write: a fresh load unless its answer carried the order.
    OwnedTask<> reloadAfterWrite();
    // A write whose answer may carry the order.
    OwnedTask<std::optional<Json>> write(PageActions::Action action);
    // `dialog`: where it was typed, which shows the failure too.
    OwnedTask<bool> changeStatus(Json body, AppDialog* dialog = nullptr);
    OwnedTask<> cancelOrder();
    OwnedTask<> print(RouteId sheet);
    OwnedTask<bool> saveTracking(QString code, bool notify, AppDialog* dialog);
    OwnedTask<bool> saveFields(Json body, QString successText, AppDialog* dialog);
    QString path(const QString& suffix = {}) const;

    SessionState& m_session;
    qint64 m_orderId;
    std::optional<Json> m_order;
    // A message to the customer not known to have gone: the composer keeps it.
    std::optional<CustomerMessageDraft> m_unsentMessage;
    // Bumped with every order applied; the page draws again only for a new one.
    quint64 m_revision = 0;
    std::optional<quint64> m_drawnRevision;
    std::optional<BarShape> m_barShape;
    // The last write's answer carried the order: no load after it.
    bool m_orderFromWrite = false;

    QScrollArea* m_scroll;
    QWidget* m_barActions;
    QPointer<QMenu> m_menu;
    QPointer<QWidget> m_busyIndicator;
};

} // namespace orvanta::orders
