#pragma once

#include "core/widgets/record_row_delegate.h"

namespace orvanta::support {

// One message of a ticket as a bubble: the operator's staff at the left
// edge, the store's own at the right edge with another colour, whatever the
// text direction.
class MessageBubbleDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageBubbleDelegate)

public:
    explicit MessageBubbleDelegate(QObject* parent = nullptr);
    ~MessageBubbleDelegate() override;

    static bool isOperator(const Json& message);
    // "شما" for the store's side; the staff member's name, else "پشتیبانی اروانتا".
    static QString authorOf(const Json& message);
    // The bubble's place in a row of the width.
    QRect bubbleRect(const Json& message, const QRect& row) const;

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;

private:
    QSize bubbleSize(const Json& message, int rowWidth) const;
};

} // namespace orvanta::support
