#include "core/widgets/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace orvanta {

namespace {

QPointer<WheelGuard>& installed()
{
    static QPointer<WheelGuard> guard;
    return guard;
}

} // namespace

void WheelGuard::install()
{
    if (installed() || !qApp)
        return;
    auto* guard = new WheelGuard;
    guard->setParent(qApp);
    qApp->installEventFilter(guard);
    installed() = guard;
}

bool WheelGuard::isInstalled()
{
    return !installed().isNull();
}

bool WheelGuard::isGuarded(const QObject* object)
{
    if (!object || !object->isWidgetType())
        return false;
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object)
        || (qobject_cast<const QAbstractSlider*>(object) && !qobject_cast<const QScrollBar*>(object));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // Qt would give such a widget the focus on the first wheel turn over it.
        if (isGuarded(watched)) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->focusPolicy() == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
        }
        break;
    case QEvent::Wheel:
        if (turnSideways(watched, static_cast<QWheelEvent*>(event))) {
            event->accept();
            return true;
        }
        if (isGuarded(watched)) {
            auto* widget = static_cast<QWidget*>(watched);
            // A choice list never takes it: focused after a pick, it would
            // change its value unseen while the user scrolls on to save.
            if (!widget->hasFocus() || qobject_cast<QComboBox*>(widget)) {
                passUp(widget, static_cast<QWheelEvent*>(event));
                // Handled here: Qt must not hand it on again.
                event->accept();
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool WheelGuard::turnSideways(QObject* watched, const QWheelEvent* event)
{
    auto* area = watched ? qobject_cast<QAbstractScrollArea*>(watched->parent()) : nullptr;
    if (!area || area->viewport() != watched)
        return false;
    const QPoint delta = event->angleDelta();
    QScrollBar* sideways = area->horizontalScrollBar();
    if (delta.x() != 0 || delta.y() == 0 || area->verticalScrollBar()->maximum() > 0 || sideways->maximum() == 0)
        return false;
    // Down moves toward the row's end, whichever side that is: the bar runs
    // with the layout.
    const int before = sideways->value();
    sideways->setValue(before - delta.y() * sideways->singleStep() * QApplication::wheelScrollLines() / 120);
    return sideways->value() != before;
}

void WheelGuard::passUp(QWidget* from, QWheelEvent* event)
{
    const QPointF global = event->globalPosition();
    for (QWidget* widget = from->parentWidget(); widget; widget = widget->parentWidget()) {
        // An unfocused guarded ancestor (a spin box around its field) passes it on too.
        if (!(isGuarded(widget) && !widget->hasFocus())) {
            QWheelEvent copy(widget->mapFromGlobal(global), global, event->pixelDelta(), event->angleDelta(),
                             event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source(),
                             event->pointingDevice());
            copy.setTimestamp(event->timestamp());
            copy.setAccepted(true);
            QCoreApplication::sendEvent(widget, &copy);
            if (copy.isAccepted())
                return;
        }
        if (widget->isWindow() || widget->testAttribute(Qt::WA_NoMousePropagation))
            return;
    }
}

} // namespace orvanta
