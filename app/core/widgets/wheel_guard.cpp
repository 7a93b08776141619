#include "core/widgets/wheel_guard.h"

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
