#include "host_window.h"

#include "platform.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QEvent>
#include <QIcon>
#include <QWidget>

#include <cmath>

namespace orvanta::host {

// The top-level widget: hands its events to the HostWindow that made it.
class HostFrame final : public QWidget
{
public:
    explicit HostFrame(HostWindow& owner)
        : m_owner(&owner)
    {
        // Only quit-on-close ends the program, never Qt's last-window rule.
        setAttribute(Qt::WA_QuitOnClose, false);
    }

    void detach() { m_owner = nullptr; }

protected:
    bool event(QEvent* event) override
    {
        if (m_owner) {
            if (const std::optional<bool> handled = m_owner->handleEvent(event))
                return *handled;
        }
        return QWidget::event(event);
    }

private:
    HostWindow* m_owner;
};

namespace {

// Process-wide: the live window objects and what they share (the icon).
struct WindowClass
{
    int liveWindows = 0;
    bool registered = false;
    QIcon icon;
};

WindowClass& windowClass()
{
    static WindowClass instance;
    return instance;
}

int scaled(int value, qreal dpi)
{
    return int(std::trunc(qreal(value) * dpi / 96.0));
}

} // namespace

QRect scaledWindowGeometry(QPoint origin, QSize size, qreal dpi)
{
    return QRect(scaled(origin.x(), dpi), scaled(origin.y(), dpi), scaled(size.width(), dpi), scaled(size.height(), dpi));
}

HostWindow::HostWindow()
{
    ++windowClass().liveWindows;
}

HostWindow::~HostWindow()
{
    --windowClass().liveWindows;
    destroy();
}

bool HostWindow::create(const QString& title, QPoint origin, QSize size)
{
    destroy();
    WindowClass& shared = windowClass();
    if (!shared.registered) {
        shared.icon = platform::applicationIcon();
        shared.registered = true;
    }
    const QRect geometry = scaledWindowGeometry(origin, size, platform::dpiNearestPoint(origin));
    auto* frame = new HostFrame(*this);
    frame->setWindowTitle(title);
    frame->setWindowIcon(shared.icon);
    frame->move(geometry.topLeft());
    frame->resize(geometry.size());
    m_window = frame;
    applyTitleBarTheme();
    return onCreated();
}

void HostWindow::show()
{
    if (m_window)
        m_window->showNormal();
}

void HostWindow::raise()
{
    if (!m_window || !m_window->isVisible())
        return;
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

void HostWindow::destroy()
{
    onDestroyed();
    if (m_window) {
        auto* frame = static_cast<HostFrame*>(m_window.data());
        m_window = nullptr;
        frame->detach();
        delete frame;
    }
    WindowClass& shared = windowClass();
    if (shared.liveWindows == 0 && shared.registered) {
        shared.icon = QIcon();
        shared.registered = false;
    }
}

void HostWindow::setChildContent(QWidget* content)
{
    m_child = content;
    if (!m_window || !content)
        return;
    content->setParent(m_window);
    content->setGeometry(m_window->rect());
    content->show();
    content->setFocus();
}

QRect HostWindow::clientArea() const
{
    return m_window ? m_window->rect() : QRect();
}

std::optional<bool> HostWindow::handleEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Close:
        windowClosed();
        break;
    case QEvent::Resize:
        if (m_child && m_window)
            m_child->setGeometry(m_window->rect());
        break;
    case QEvent::WindowActivate:
        if (m_child)
            m_child->setFocus();
        break;
    case QEvent::ThemeChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::PaletteChange:
        applyTitleBarTheme();
        break;
    default:
        break;
    }
    // Qt still does its own part (hiding on close, resizing the backing store …).
    return std::nullopt;
}

bool HostWindow::onCreated()
{
    return true;
}

void HostWindow::onDestroyed()
{
}

void HostWindow::windowClosed()
{
    // Called from inside the frame's own event: it is deleted once Qt is done with it.
    auto* frame = static_cast<HostFrame*>(m_window.data());
    if (!frame)
        return;
    frame->detach();
    m_window = nullptr;
    destroy();
    frame->deleteLater();
    if (m_quitOnClose)
        QCoreApplication::exit(0);
}

bool paletteIsDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

void HostWindow::applyTitleBarTheme()
{
    // The title bar reads what the window body is drawn with: the application
    // palette, which the app sets from its theme (the system's choice in system mode).
    if (m_window)
        platform::useDarkTitleBar(m_window, paletteIsDark(QGuiApplication::palette()));
}

} // namespace orvanta::host
