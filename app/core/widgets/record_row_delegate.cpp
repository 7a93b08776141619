#include "core/widgets/record_row_delegate.h"

#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"

#include <QPainter>

namespace orvanta {

namespace {

const RecordListModel* recordsOf(const QModelIndex& index)
{
    return qobject_cast<const RecordListModel*>(index.model());
}

} // namespace

RecordRowDelegate::RecordRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

RecordRowDelegate::~RecordRowDelegate() = default;

RecordRowPart RecordRowDelegate::partAt(const Json&, const QRect&, const QPoint&, bool) const
{
    return RecordRowPart::body;
}

QRect RecordRowDelegate::paintedRect(const QRect& cell, int row, bool rightToLeft) const
{
    if (m_grid.columns <= 0)
        return cell.adjusted(0, 0, 0, -m_gap);
    // Card c starts c * (card + gap) from the start edge, its cell c * cell:
    // the difference keeps the last card flush with the end edge.
    const int column = row % m_grid.columns;
    const int offset = column * (m_grid.cardWidth + m_gap) - column * m_grid.cellWidth;
    const int height = m_grid.cellHeight - m_gap;
    if (rightToLeft)
        return QRect(cell.right() + 1 - offset - m_grid.cardWidth, cell.top(), m_grid.cardWidth, height);
    return QRect(cell.left() + offset, cell.top(), m_grid.cardWidth, height);
}

QSize RecordRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const RecordListModel* model = recordsOf(index);
    if (!model)
        return {};
    if (m_grid.columns > 0)
        return {m_grid.cellWidth, m_grid.cellHeight};
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    return {0, rowHeight(model->record(index.row()), width) + m_gap};
}

void RecordRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const RecordListModel* model = recordsOf(index);
    if (!model)
        return;
    const auto* view = qobject_cast<const RecordListView*>(option.widget);
    RecordRowState state;
    state.rightToLeft = option.direction == Qt::RightToLeft;
    state.hovered = option.state.testFlag(QStyle::State_MouseOver);
    state.pressed = view && view->pressedRow() == index.row();
    state.focused = view && view->showsKeyboardFocus() && option.state.testFlag(QStyle::State_HasFocus);
    state.checkable = model->isCheckable();
    state.selected = model->isSelected(index.row());
    const QRect rect = paintedRect(option.rect, index.row(), state.rightToLeft);
    painter->save();
    painter->setLayoutDirection(option.direction);
    painter->setClipRect(rect, Qt::IntersectClip);
    paintRow(painter, rect, model->record(index.row()), state, option.widget);
    painter->restore();
}

} // namespace orvanta
