/*
 * Finds the outermost window by hopping from each window to its parent's window until none is
 * left, then reads its width.
 */
#include "core/widgets/app_breakpoints.h"

#include <QWidget>

namespace orvanta {

QWidget* AppBreakpoints::rootWindow(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    QWidget* window = widget->window();
    while (window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

int AppBreakpoints::widthOf(const QWidget* widget)
{
    const QWidget* window = rootWindow(widget);
    return window ? window->width() : 0;
}

} // namespace orvanta
