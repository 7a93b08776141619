/*
 * Watches a widget and its root window with one event filter. When the widget is shown or gets
 * another parent, watchRoot() moves the filter to the current root; that and a resize of the root
 * lead to refresh(), which emits changed() only if the class differs from the stored one.
 */
#include "core/widgets/width_class_watcher.h"

#include <QEvent>
#include <QWidget>

namespace orvanta {

WidthClassWatcher::WidthClassWatcher(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
{
    widget->installEventFilter(this);
    watchRoot();
    m_class = AppBreakpoints::classOf(widget);
}

AppBreakpoints::WidthClass WidthClassWatcher::widthClass() const
{
    return AppBreakpoints::classOf(m_widget);
}

void WidthClassWatcher::refresh()
{
    const auto now = AppBreakpoints::classOf(m_widget);
    if (m_class == now)
        return;
    // Stored before the signal, so a slot that calls refresh() again finds no difference and does
    // not loop.
    m_class = now;
    emit changed(now);
}

bool WidthClassWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) {
        watchRoot();
        refresh();
    }
    if (watched == m_root && event->type() == QEvent::Resize)
        refresh();
    return QObject::eventFilter(watched, event);
}

void WidthClassWatcher::watchRoot()
{
    QWidget* root = AppBreakpoints::rootWindow(m_widget);
    if (root == m_root)
        return;
    // The widget itself stays watched: its moves and shows are what we follow.
    if (m_root && m_root != m_widget)
        m_root->removeEventFilter(this);
    m_root = root;
    if (root)
        root->installEventFilter(this);
}

} // namespace orvanta
