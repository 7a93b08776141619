#include "core/widgets/page_scroll_area.h"

#include "core/widgets/app_content_frame.h"
#include "core/widgets/focus_return.h"

namespace orvanta {

PageScrollArea::PageScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
}

bool PageScrollArea::focusNextPrevChild(bool next)
{
    // A control going busy keeps the focus to come back to; it is not moved
    // on, nor the view scrolled after it.
    if (holdFocusOfDisabled(this))
        return false;
    return QScrollArea::focusNextPrevChild(next);
}

PageScrollArea* scrollingBody(QWidget* content, int maxWidth, QWidget* parent)
{
    auto* scroll = new PageScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(new AppContentFrame(content, maxWidth));
    return scroll;
}

} // namespace orvanta
