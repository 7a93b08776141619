/*
 * Arranges items in rows and starts a new row when the next item would not fit. doLayout() does
 * both the measuring and the placing: heightForWidth() calls it without applying, setGeometry()
 * with, so the promised height and the real rows come from the same breaks. The layout deletes the
 * items it still holds when it is destroyed.
 */
#include "core/widgets/flow_layout.h"

#include <QWidget>

namespace orvanta {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_hSpacing(horizontalSpacing)
    , m_vSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt() gives null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::setRowAlignment(RowAlignment alignment)
{
    m_rowAlignment = alignment;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range; Qt walks a layout's items until it meets that
    // null.
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // The zero height does no harm, since only the width decides where rows break.
    return doLayout(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items) {
        // Width and height grow separately: minimums of 80x20 and 50x30 give 80x30.
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One row of everything: the natural size when space allows.
    int width = 0;
    int height = 0;
    int visible = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = qMax(height, hint.height());
        ++visible;
    }
    if (visible > 1)
        width += (visible - 1) * m_hSpacing;
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int FlowLayout::doLayout(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;

    struct Placed
    {
        QLayoutItem* item;
        QSize size;
    };
    QList<QList<Placed>> rows(1);
    int rowWidth = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // The minimum wins over the maximum here, but the next line still cuts the width to the
        // area, even below the minimum.
        QSize size = item->sizeHint().boundedTo(item->maximumSize()).expandedTo(item->minimumSize());
        size.setWidth(qMin(size.width(), qMax(area.width(), 0)));
        const int needed = rows.last().isEmpty() ? size.width() : rowWidth + m_hSpacing + size.width();
        // The first item of a row is never wrapped, so no row is left empty before it. With width
        // 200 and spacing 8, three items of 90 need 90, 188 and 286, so the third starts a new
        // row.
        if (!rows.last().isEmpty() && needed > area.width()) {
            rows.append(QList<Placed>());
            rowWidth = size.width();
        } else {
            rowWidth = needed;
        }
        rows.last().append({item, size});
    }

    int y = area.top();
    bool first = true;
    for (const auto& row : rows) {
        if (row.isEmpty())
            continue;
        if (!first)
            y += m_vSpacing;
        first = false;
        int width = 0;
        int height = 0;
        for (const Placed& p : row) {
            width += p.size.width();
            height = qMax(height, p.size.height());
        }
        width += int(row.size() - 1) * m_hSpacing;
        if (apply) {
            // Offsets are measured from the start edge, then mirrored for RTL.
            int offset = m_rowAlignment == RowAlignment::End ? qMax(area.width() - width, 0) : 0;
            for (const Placed& p : row) {
                // QRect::right() is one less than left plus width, hence the + 1. In an area from
                // 0 of width 200, an item of 50 at offset 0 gets x = 150 in RTL and ends at the
                // edge.
                const int x = rtl ? area.right() + 1 - offset - p.size.width() : area.left() + offset;
                p.item->setGeometry(QRect(QPoint(x, y + (height - p.size.height()) / 2), p.size));
                offset += p.size.width() + m_hSpacing;
            }
        }
        y += height;
    }
    const QMargins m = contentsMargins();
    // The margins were taken off the area at the start, so they are added back; with no visible
    // items the height is the margins alone.
    return y - area.top() + m.top() + m.bottom();
}

} // namespace orvanta
