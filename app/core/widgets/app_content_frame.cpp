/*
 * Caps the width of one child and centres it in whatever room is left over. The frame hands its
 * child to a one-item layout, and Qt then asks that layout for sizes and passes it the final
 * rectangle. The size queries and the placement apply the same limit, so the height asked for
 * matches the width given.
 */
#include "core/widgets/app_content_frame.h"

namespace orvanta {

MaxWidthLayout::MaxWidthLayout(int maxWidth, QWidget* parent)
    : QLayout(parent)
    , m_maxWidth(maxWidth)
{
    setContentsMargins(0, 0, 0, 0);
}

MaxWidthLayout::~MaxWidthLayout()
{
    // QLayout leaves its items to the subclass; deleting a widget item does not delete its widget.
    delete m_item;
}

void MaxWidthLayout::setMaxWidth(int maxWidth)
{
    m_maxWidth = maxWidth;
    invalidate();
}

void MaxWidthLayout::addItem(QLayoutItem* item)
{
    delete m_item;
    m_item = item;
}

QLayoutItem* MaxWidthLayout::takeAt(int index)
{
    if (index != 0 || !m_item)
        return nullptr;
    // Ownership passes to the caller, and the emptied slot keeps the destructor from deleting the
    // item again.
    return std::exchange(m_item, nullptr);
}

Qt::Orientations MaxWidthLayout::expandingDirections() const
{
    // Takes what it is offered; the item decides within the limit.
    return Qt::Horizontal | Qt::Vertical;
}

bool MaxWidthLayout::hasHeightForWidth() const
{
    return m_item && m_item->hasHeightForWidth();
}

int MaxWidthLayout::heightForWidth(int width) const
{
    return m_item ? m_item->heightForWidth(qBound(0, width, m_maxWidth)) : -1;
}

QSize MaxWidthLayout::sizeHint() const
{
    const int height = !m_item ? 0 : m_item->hasHeightForWidth() ? m_item->heightForWidth(m_maxWidth) : m_item->sizeHint().height();
    return {m_maxWidth, height};
}

QSize MaxWidthLayout::minimumSize() const
{
    if (!m_item)
        return {0, 0};
    const QSize min = m_item->minimumSize();
    return {qMin(min.width(), m_maxWidth), min.height()};
}

QSize MaxWidthLayout::maximumSize() const
{
    return {QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX};
}

void MaxWidthLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if (!m_item)
        return;
    // With a limit of 1280, a rect 1600 wide gives x = left + 160; one 900 wide gives width 900
    // and no shift.
    const int width = qBound(0, rect.width(), m_maxWidth);
    // Centred horizontally at the top when wider than the limit; the full rect otherwise.
    const int x = rect.left() + (rect.width() - width) / 2;
    m_item->setGeometry(QRect(x, rect.top(), width, rect.height()));
}

AppContentFrame::AppContentFrame(QWidget* child, int maxWidth, QWidget* parent)
    : QWidget(parent)
    , m_layout(new MaxWidthLayout(maxWidth, this))
    , m_child(child)
{
    if (child)
        m_layout->addWidget(child);
}

} // namespace orvanta
