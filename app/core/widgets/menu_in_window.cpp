/*
 * Works out in global coordinates where a menu fits inside its anchor's window, then opens it
 * there.
 */
#include "core/widgets/menu_in_window.h"

#include <QMenu>
#include <QRect>
#include <QWidget>

#include <algorithm>

namespace orvanta::ui {

QPoint menuPositionInWindow(const QWidget* anchor, const QSize& size)
{
    const QWidget* window = anchor->window();
    const QRect bounds(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect button(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    int y = button.bottom() + 1;
    // QRect::bottom() is the last row inside, hence the + 1: a window 600 high from row 0 has
    // bottom() 599, and a menu may end at 600.
    if (y + size.height() > bounds.bottom() + 1) {
        const int above = button.top() - size.height();
        // Over the anchor when it fits there, else on the side with more room.
        if (above >= bounds.top() || button.top() - bounds.top() > bounds.bottom() - button.bottom())
            y = std::max(above, bounds.top());
    }
    int x = anchor->layoutDirection() == Qt::RightToLeft ? button.right() + 1 - size.width() : button.left();
    // The upper limit is kept at or above the left one, as std::clamp requires; a menu wider than
    // the window starts at its left side.
    x = std::clamp(x, bounds.left(), std::max(bounds.left(), bounds.right() + 1 - size.width()));
    return {x, y};
}

void popupInWindow(QMenu* menu, const QWidget* anchor)
{
    menu->ensurePolished();
    menu->popup(menuPositionInWindow(anchor, menu->sizeHint()));
}

} // namespace orvanta::ui
