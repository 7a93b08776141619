#include "core/widgets/record_list_view.h"

#include "core/widgets/record_list_model.h"
#include "core/widgets/record_row_delegate.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

// The list's input: taps, holds, the row menu and the keys.

namespace orvanta {

QMenu* RecordListView::openMenu() const
{
    return m_menu;
}

void RecordListView::mousePressEvent(QMouseEvent* event)
{
    // No base call: rows are not dragged or rubber-band selected.
    m_keyboardFocus = false;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        // Current without the view's scroll to it: a tall row half in view
        // would move under the pointer, and the release would land on
        // another part of it.
        const bool autoScrolls = hasAutoScroll();
        setAutoScroll(false);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        setAutoScroll(autoScrolls);
        m_pressPos = event->position().toPoint();
        m_held = false;
        setPressedRow(index.row());
        m_hold.start();
    }
    event->accept();
}

void RecordListView::mouseMoveEvent(QMouseEvent* event)
{
    // A press that wanders off is not a tap or a hold.
    if (m_pressedRow >= 0
        && (event->position().toPoint() - m_pressPos).manhattanLength() > QApplication::startDragDistance()) {
        m_hold.stop();
        setPressedRow(-1);
    }
    event->accept();
}

void RecordListView::mouseReleaseEvent(QMouseEvent* event)
{
    const int row = m_pressedRow;
    const bool held = m_held;
    m_hold.stop();
    setPressedRow(-1);
    event->accept();
    if (event->button() == Qt::LeftButton && row >= 0 && !held && indexAt(event->position().toPoint()).row() == row)
        click(row, event->modifiers(), event->position().toPoint());
}

void RecordListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is one more tap.
    mousePressEvent(event);
}

void RecordListView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    m_hold.stop();
    setPressedRow(-1);
    int row = -1;
    QPoint global;
    if (event->reason() == QContextMenuEvent::Keyboard) {
        row = currentIndex().row();
        global = viewport()->mapToGlobal(rowRect(row).center());
    } else {
        row = indexAt(event->pos()).row();
        global = event->globalPos();
    }
    if (row >= 0)
        hold(row, global);
}

void RecordListView::keyPressEvent(QKeyEvent* event)
{
    m_keptPlace.reset();
    const int row = currentIndex().row();
    const int key = event->key();
    // At the end nothing scrolls: a key toward it alone asks a failed page again.
    const bool towardEnd = key == Qt::Key_Down || key == Qt::Key_PageDown || key == Qt::Key_End;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row >= 0)
            click(row, Qt::NoModifier, std::nullopt);
        event->accept();
        return;
    case Qt::Key_Space:
        if (row >= 0 && m_selection != Selection::None)
            toggle(row);
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (m_columns <= 1)
            break;
        [[fallthrough]];
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        m_keyboardFocus = true;
        if (row < 0 && m_model->rowCount() > 0) {
            // The first key press lands where the user looks: Home on the
            // first row, End on the last, the others on the first row in view.
            const int first = key == Qt::Key_Home ? 0 : key == Qt::Key_End ? m_model->rowCount() - 1 : qMax(0, rowAtY(0));
            selectionModel()->setCurrentIndex(m_model->index(first), QItemSelectionModel::NoUpdate);
            scrollTo(currentIndex());
            event->accept();
            if (towardEnd)
                pushedTowardEnd();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
    if (towardEnd)
        pushedTowardEnd();
}

void RecordListView::wheelEvent(QWheelEvent* event)
{
    QListView::wheelEvent(event);
    // Down is toward the end, as the scroll bar reads it; at the end, or with
    // rows that need no scrolling, nothing scrolls to say so.
    const QPoint delta = event->angleDelta().isNull() ? event->pixelDelta() : event->angleDelta();
    if (delta.y() < 0 && qAbs(delta.y()) >= qAbs(delta.x()))
        pushedTowardEnd();
}

void RecordListView::click(int row, Qt::KeyboardModifiers modifiers, std::optional<QPoint> pos)
{
    if (pos) {
        const RecordRowPart part = partAt(row, *pos);
        switch (part) {
        case RecordRowPart::check:
            if (m_selection == Selection::Multi)
                toggle(row);
            return;
        case RecordRowPart::menu:
            hold(row, viewport()->mapToGlobal(*pos));
            return;
        case RecordRowPart::body:
            break;
        default:
            emit rowPartClicked(row, int(part));
            return;
        }
    }
    if (isCheckMode() || (m_selection == Selection::Multi && modifiers.testFlag(Qt::ControlModifier))) {
        toggle(row);
        return;
    }
    if (m_selection == Selection::Single) {
        if (const auto id = m_model->idAt(row))
            m_model->setSelectedIds({*id});
    }
    emit rowActivated(row);
}

void RecordListView::toggle(int row)
{
    if (m_selection == Selection::Single) {
        if (const auto id = m_model->idAt(row))
            m_model->setSelectedIds({*id});
        return;
    }
    if (const auto id = m_model->idAt(row))
        m_model->toggleSelected(*id);
}

void RecordListView::hold(int row, const QPoint& globalPos)
{
    const QPointer<RecordListView> self(this);
    emit rowHeld(row, globalPos);
    if (!self || !m_menuFiller || row >= m_model->rowCount())
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menuFiller(*menu, row);
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    m_menu = menu;
    menu->popup(globalPos);
}

void RecordListView::setPressedRow(int row)
{
    if (row == m_pressedRow)
        return;
    const int old = m_pressedRow;
    m_pressedRow = row;
    for (int r : {old, row}) {
        if (r >= 0)
            viewport()->update(rowRect(r));
    }
}

} // namespace orvanta
