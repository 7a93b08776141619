/*
 * Sizes and positions a dialog against the window it was opened over. keepInWindow() attaches one
 * placement object to the dialog, whose event filter then watches both. A resize of the window
 * runs place(), a move shifts the dialog by the same distance and then runs keepInside(), and
 * showing the dialog queues keepInside(). place() takes the room, fits a size into it, resizes and
 * centres; keepInside() only moves, and hands over to place() when the dialog is larger than the
 * window.
 */
#include "core/widgets/app_dialog_placement.h"

#include "core/widgets/app_breakpoints.h"

#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QMetaObject>
#include <QMoveEvent>
#include <QRect>
#include <QWidget>

#include <utility>

namespace orvanta {

namespace {

// The least room a dialog is given, however small the window.
constexpr QSize leastRoom{200, 160};

} // namespace

AppDialogPlacement::AppDialogPlacement(QDialog* dialog, QWidget* window, Fit fit)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_window(window)
    , m_fit(std::move(fit))
{
    // of() finds the placement by this name among the dialog's direct children, so the two strings
    // must stay equal or a second placement would be attached.
    setObjectName(QStringLiteral("dialogPlacement"));
    window->installEventFilter(this);
    dialog->installEventFilter(this);
}

AppDialogPlacement* AppDialogPlacement::of(const QDialog* dialog)
{
    return dialog ? dialog->findChild<AppDialogPlacement*>(QStringLiteral("dialogPlacement"), Qt::FindDirectChildrenOnly) : nullptr;
}

AppDialogPlacement* AppDialogPlacement::keepInWindow(QDialog* dialog, Fit fit)
{
    if (!dialog)
        return nullptr;
    if (AppDialogPlacement* placement = of(dialog)) {
        if (!placement->m_fit)
            placement->m_fit = std::move(fit);
        return placement;
    }
    QWidget* window = AppBreakpoints::rootWindow(dialog->parentWidget());
    if (!window || window == dialog)
        return nullptr;
    return new AppDialogPlacement(dialog, window, std::move(fit));
}

QSize AppDialogPlacement::room() const
{
    // The frame the system draws around the dialog takes room too.
    const QSize frame = m_dialog->frameGeometry().size() - m_dialog->size();
    // With no frame, an 800 x 600 window leaves 768 x 568. A 180 x 150 window would leave 148 x
    // 118, so the floor of 200 x 160 applies instead.
    return (m_window->size() - QSize(2 * margin, 2 * margin) - frame).expandedTo(leastRoom);
}

QSize AppDialogPlacement::fitted(const QSize& room) const
{
    if (m_fit)
        return m_fit(room).boundedTo(room);
    const QSize hint = m_dialog->sizeHint();
    // The room is applied last, so it wins over both the hint and the minimum width. The height is
    // then asked for at this final width, because wrapped text grows taller as it narrows.
    const int width = qMin(qMax(hint.width(), m_dialog->minimumWidth()), room.width());
    const QLayout* layout = m_dialog->layout();
    const int height = layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : hint.height();
    return {width, qMin(qMax(height, m_dialog->minimumHeight()), room.height())};
}

void AppDialogPlacement::place()
{
    if (!m_window || !m_dialog->isVisible())
        return;
    const QSize room = this->room();
    // A minimum width asked for on a wide window gives way on a narrow one.
    const int asked = m_minimumWidth > 0 ? m_minimumWidth : m_dialog->minimumWidth();
    // resize() cannot go below the minimum width, so the minimum is lowered first and the asked
    // value remembered. With a minimum of 480 and room for 368, 480 is stored and 368 set; once
    // the room is 768 again, 480 is restored and the stored value cleared.
    if (asked > room.width()) {
        m_minimumWidth = asked;
        m_dialog->setMinimumWidth(room.width());
    } else if (m_minimumWidth > 0) {
        m_dialog->setMinimumWidth(m_minimumWidth);
        m_minimumWidth = 0;
    }
    const QSize size = fitted(room);
    if (size != m_dialog->size())
        m_dialog->resize(size);
    const QRect area = m_window->geometry();
    const QSize outer = m_dialog->frameGeometry().size();
    const int x = area.x() + qMax(0, (area.width() - outer.width()) / 2);
    const int y = area.y() + qMax(0, (area.height() - outer.height()) / 2);
    m_dialog->move(x, y);
}

void AppDialogPlacement::keepInside()
{
    if (!m_window || !m_dialog->isVisible())
        return;
    const QRect area = m_window->geometry();
    QRect outer = m_dialog->frameGeometry();
    if (area.contains(outer))
        return;
    if (outer.width() > area.width() || outer.height() > area.height()) {
        place();
        return;
    }
    // QRect::right() is left + width - 1, hence the + 1: an area from 100 that is 800 wide lets a
    // 300 wide dialog start at 600 at most. The size check above keeps each upper bound from
    // falling below its lower one.
    outer.moveLeft(qBound(area.left(), outer.left(), area.right() + 1 - outer.width()));
    outer.moveTop(qBound(area.top(), outer.top(), area.bottom() + 1 - outer.height()));
    m_dialog->move(outer.topLeft());
}

bool AppDialogPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && m_dialog->isVisible()) {
        if (event->type() == QEvent::Resize) {
            place();
        } else if (event->type() == QEvent::Move) {
            const auto* moved = static_cast<const QMoveEvent*>(event);
            m_dialog->move(m_dialog->pos() + moved->pos() - moved->oldPos());
            keepInside();
        }
    } else if (watched == m_dialog && event->type() == QEvent::Show) {
        // The dialog places itself over its parent once shown; a window
        // narrower than the dialog is seen to after that.
        QMetaObject::invokeMethod(this, [this] { keepInside(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvanta
