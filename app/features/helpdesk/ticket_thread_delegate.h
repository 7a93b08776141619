#pragma once

#include "core/widgets/chat_bubble.h"
#include "core/widgets/record_row_delegate.h"

namespace orvanta::helpdesk {

// One message of a customer ticket as a bubble at most 85 % wide: the
// customer's at the right edge, staff replies at the left, internal notes at
// the left in amber with a lock; the caption above, the time below.
class TicketThreadDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TicketThreadDelegate)

public:
    explicit TicketThreadDelegate(QObject* parent = nullptr);
    ~TicketThreadDelegate() override;

    // The ticket whose customer captions the customer's messages.
    void setTicket(const Json& ticket);
    QRect bubbleRect(const Json& message, const QRect& row) const;

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;

private:
    chat_bubble::Message messageOf(const Json& message) const;
    QSize bubbleSize(const Json& message, int rowWidth) const;

    Json m_ticket = Json::object();
};

} // namespace orvanta::helpdesk
