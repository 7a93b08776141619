#include "core/widgets/record_row_delegate.h"

#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"

#include <QPainter>

#include <algorithm>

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
    std::vector<int>& heights = heightsAt(width, model->rowCount());
    const auto row = size_t(index.row());
    if (row >= heights.size())
        return {0, rowHeight(model->record(index.row()), width) + m_gap};
    int& height = heights[row];
    if (height < 0)
        height = rowHeight(model->record(index.row()), width);
    return {0, height + m_gap};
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

std::vector<int>& RecordRowDelegate::heightsAt(int width, int rows) const
{
    if (m_heights[0].width != width) {
        std::swap(m_heights[0], m_heights[1]);
        if (m_heights[0].width != width)
            m_heights[0] = {width, {}};
    }
    std::vector<int>& heights = m_heights[0].rows;
    if (heights.size() < size_t(rows))
        heights.resize(size_t(rows), -1);
    return heights;
}

void RecordRowDelegate::forgetHeights()
{
    for (Heights& kept : m_heights)
        kept.rows.clear();
}

void RecordRowDelegate::forgetHeights(int first, int last)
{
    for (Heights& kept : m_heights) {
        for (int row = qMax(0, first); row <= last && size_t(row) < kept.rows.size(); ++row)
            kept.rows[size_t(row)] = -1;
    }
}

void RecordRowDelegate::insertHeights(int first, int count)
{
    for (Heights& kept : m_heights) {
        if (first >= 0 && count > 0 && size_t(first) <= kept.rows.size())
            kept.rows.insert(kept.rows.begin() + first, size_t(count), -1);
    }
}

void RecordRowDelegate::removeHeights(int first, int count)
{
    for (Heights& kept : m_heights) {
        if (first < 0 || count <= 0 || size_t(first) >= kept.rows.size())
            continue;
        const auto end = std::min(kept.rows.size(), size_t(first) + size_t(count));
        kept.rows.erase(kept.rows.begin() + first, kept.rows.begin() + std::ptrdiff_t(end));
    }
}

} // namespace orvanta
