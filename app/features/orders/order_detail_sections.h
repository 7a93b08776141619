#pragma once

#include "core/json.h"
#include "core/widgets/ui.h"
#include "features/orders/order_actions.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// The cards of the order detail page, each drawn from the order record.
namespace orvanta::orders::order_detail {

// What the cards do when pressed. A handler left empty leaves its button out;
// every control that changes the order goes through `guard`, so that it waits
// while an action runs.
struct Handlers
{
    std::function<void(const QString& value, const QString& label)> copy;
    std::function<void(qint64 customerId)> openCustomer;
    std::function<void(const QString& url)> openReceipt;
    std::function<void()> message;
    std::function<void()> tracking;
    std::function<void()> address;
    std::function<void()> notes;
    std::function<void()> printLabel;
    std::function<void()> printInvoice;
    std::function<void(OrderAction::Kind kind)> workflow;
    std::function<void(QWidget* control)> guard;
};

// The name of a chat channel the customer can be messaged in; empty for any other.
QString chatChannelName(const QString& channel);
// The app bar's entry for a message to the customer, by the order's channel.
QString messageLabel(const QString& channel);

// Status, channel and payment chips, the total and the dates.
QWidget* statusHeader(const Json& order, QWidget* parent);
// Message, tracking, printing and notes, one button each.
QWidget* quickTools(const Json& order, const Handlers& on, QWidget* parent);

ui::SectionCard* customerCard(const Json& order, const Handlers& on, QWidget* parent);
ui::SectionCard* recipientCard(const Json& order, const Handlers& on, QWidget* parent);
ui::SectionCard* paymentCard(const Json& order, QWidget* parent);
ui::SectionCard* trackingCard(const Json& order, const Handlers& on, QWidget* parent);
ui::SectionCard* itemsCard(const Json& order, QWidget* parent);
// Null when the order neither has a receipt nor expects one.
ui::SectionCard* receiptCard(const Json& order, bool compact, const Handlers& on, QWidget* parent);
ui::SectionCard* notesCard(const Json& order, const Handlers& on, QWidget* parent);
// The messages sent to the customer, newest first; null when none.
ui::SectionCard* messagesCard(const Json& order, QWidget* parent);
ui::SectionCard* totalsCard(const Json& order, QWidget* parent);

// The workflow steps as buttons in a column (the side column of wide
// layouts, or the bottom bar of compact ones).
void addWorkflowButtons(const QList<OrderAction>& steps, const Handlers& on, QLayout* column, QWidget* parent);

} // namespace orvanta::orders::order_detail
