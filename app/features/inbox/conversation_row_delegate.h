#pragma once

#include "core/widgets/record_row_delegate.h"

#include <QFont>
#include <QStringList>

#include <optional>

namespace orvanta {
class RowImageCache;
}

namespace orvanta::inbox {

// One conversation of the inbox: the customer's picture or letter, the
// title and the last message, and at the end the unread count (or
// "Window closed") and the row's menu button. Dense in the split view,
// where the open conversation is highlighted.
class ConversationRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConversationRowDelegate)

public:
    // view: the list, whose viewport is repainted when a picture arrives.
    explicit ConversationRowDelegate(QWidget* view);
    ~ConversationRowDelegate() override;

    void setDense(bool dense) { m_dense = dense; }
    bool isDense() const { return m_dense; }
    void setSelectedId(std::optional<qint64> id) { m_selected = id; }

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
    RecordRowPart partAt(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const override;

    // The text at the row's end: the unread count, "Window closed", or nothing.
    static QString endText(const Json& conversation);
    // The last message as the row shows it in at most `lines` lines of the
    // width, the last one cut with an ellipsis; what reads left to right in
    // it (a phone number, an @handle, a "/command", a link) keeps its order.
    static QStringList previewLines(const Json& conversation, const QFont& font, int width, int lines);

private:
    QRect menuRect(const QRect& row, bool rightToLeft) const;

    RowImageCache* m_images;
    bool m_dense = false;
    std::optional<qint64> m_selected;
};

} // namespace orvanta::inbox
