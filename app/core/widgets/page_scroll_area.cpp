#include "core/widgets/page_scroll_area.h"

namespace orvanta {

PageScrollArea::PageScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
}

bool PageScrollArea::focusNextPrevChild(bool next)
{
    // The control that had focus is already disabled when Qt moves focus on.
    if (const QWidget* leaving = focusWidget(); leaving && !leaving->isEnabled())
        return QWidget::focusNextPrevChild(next);
    return QScrollArea::focusNextPrevChild(next);
}

} // namespace orvanta
