#pragma once

#include <QPoint>
#include <QSize>

class QMenu;
class QWidget;

namespace orvanta::ui {

// Where a menu of `size` opened from `anchor` goes so that it stays inside the
// anchor's window (Qt keeps a menu on the screen only): under the anchor, or
// over it when there is no room under it; lined up with the anchor's leading
// edge and moved in from the window's sides. Global coordinates.
QPoint menuPositionInWindow(const QWidget* anchor, const QSize& size);
// Opens `menu` there.
void popupInWindow(QMenu* menu, const QWidget* anchor);

} // namespace orvanta::ui
