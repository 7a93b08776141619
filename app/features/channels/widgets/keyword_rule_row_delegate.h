#pragma once

#include "core/widgets/record_row_delegate.h"

namespace orvanta::channels {

// A keyword rule's card: the keyword over the reply's one line ("line"), an
// edit and a delete button at the end (dimmed while the page writes).
class KeywordRuleRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeywordRuleRowDelegate)

public:
    static constexpr int editPart = int(RecordRowPart::custom);
    static constexpr int deletePart = int(RecordRowPart::custom) + 1;

    using RecordRowDelegate::RecordRowDelegate;

    void setActionsEnabled(bool enabled) { m_actionsEnabled = enabled; }
    static QRect editRect(const QRect& rect, bool rightToLeft);
    static QRect deleteRect(const QRect& rect, bool rightToLeft);

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
    RecordRowPart partAt(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    bool m_actionsEnabled = true;
};

} // namespace orvanta::channels
