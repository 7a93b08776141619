#include "features/shell/shell_drawer_overlay.h"

#include "features/shell/shell_nav_menu.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace orvanta::shell {

ShellDrawerOverlay::ShellDrawerOverlay(QWidget* shell, AppShellDrawer* drawer, std::function<void()> onDismiss)
    : QWidget(shell)
    , m_drawer(drawer)
    , m_onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("shellDrawerOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    drawer->setParent(this);
    place();
}

void ShellDrawerOverlay::place()
{
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    const int width = qMin(drawerMaxWidth, qMax(0, this->width() - drawerEdgeGap));
    // The start edge: left in left-to-right, right in right-to-left.
    const int x = layoutDirection() == Qt::RightToLeft ? this->width() - width : 0;
    m_drawer->setGeometry(x, 0, width, height());
}

bool ShellDrawerOverlay::event(QEvent* event)
{
    // The page under it takes Escape as a window-wide shortcut: claimed here,
    // the key comes to the drawer (wherever in it the focus is) instead.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void ShellDrawerOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 82));
}

void ShellDrawerOverlay::mousePressEvent(QMouseEvent* event)
{
    if (!m_drawer->geometry().contains(event->position().toPoint()) && m_onDismiss)
        m_onDismiss();
    event->accept();
}

void ShellDrawerOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_onDismiss) {
        m_onDismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace orvanta::shell
