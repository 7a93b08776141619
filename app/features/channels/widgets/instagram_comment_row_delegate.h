#pragma once

#include "core/widgets/record_row_delegate.h"

namespace orvanta::channels {

// A comment of a post (or, indented, a reply to it): its author, date, text
// and likes, and a reply button. The record carries "author", "date",
// "text", "likes", "indent" and "selected".
class InstagramCommentRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramCommentRowDelegate)

public:
    static constexpr int replyPart = int(RecordRowPart::custom);
    static constexpr int indentWidth = 32;

    using RecordRowDelegate::RecordRowDelegate;

    static QRect replyRect(const QRect& rect, bool rightToLeft, bool indent);

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
    RecordRowPart partAt(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const override;
};

} // namespace orvanta::channels
