#pragma once

#include "core/widgets/record_row_delegate.h"

namespace orvanta::helpdesk {

// A customer ticket as a card: "#number", its status badge and channel; the
// subject in at most two lines; the customer and the assignee; the time of
// its last message.
class TicketCardDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TicketCardDelegate)

public:
    explicit TicketCardDelegate(QObject* parent = nullptr);
    ~TicketCardDelegate() override;

    // "مسئول: name", or "بدون مسئول".
    static QString assigneeTag(const Json& ticket);

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
};

} // namespace orvanta::helpdesk
