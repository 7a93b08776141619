#pragma once

#include "core/widgets/record_row_delegate.h"

namespace orvanta::support {

// A ticket of the list: its icon, "#number · status" and the subject in at
// most two lines, a divider under it.
class TicketRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TicketRowDelegate)

public:
    explicit TicketRowDelegate(QObject* parent = nullptr);
    ~TicketRowDelegate() override;

    static QString titleOf(const Json& ticket);

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
};

} // namespace orvanta::support
