#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QEvent;
class QPalette;
class QWidget;

namespace orvanta::host {

// Origin and size in logical pixels scaled by dpi / 96, each product cut toward zero.
QRect scaledWindowGeometry(QPoint origin, QSize size, qreal dpi);

// Whether a palette is dark: its window colour darker than its text.
bool paletteIsDark(const QPalette& palette);

// A top-level window that is created, shown and destroyed explicitly, sized
// for the DPI of its monitor, with one child that fills it. Subclasses get
// every event of the window first and hooks for its creation and destruction.
class HostWindow
{
    Q_DISABLE_COPY_MOVE(HostWindow)

public:
    HostWindow();
    virtual ~HostWindow();

    // Replaces any window this object had. False when the window or its content could not be made.
    bool create(const QString& title, QPoint origin, QSize size);
    void show();
    // Brings an already shown window to the front (a later start handed us a link).
    void raise();
    void destroy();

    void setChildContent(QWidget* content);
    QWidget* childContent() const { return m_child; }

    // When set, closing the window ends the event loop with exit code 0.
    void setQuitOnClose(bool quitOnClose) { m_quitOnClose = quitOnClose; }
    bool quitOnClose() const { return m_quitOnClose; }

    QRect clientArea() const;
    // The top-level widget; null until created and after it has gone.
    QWidget* window() const { return m_window; }

protected:
    // An event of the window; a value ends its handling with that result.
    virtual std::optional<bool> handleEvent(QEvent* event);
    // The result of creation; the window exists but is not visible yet.
    virtual bool onCreated();
    virtual void onDestroyed();

private:
    friend class HostFrame;

    void windowClosed();
    void applyTitleBarTheme();

    bool m_quitOnClose = false;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_child;
};

} // namespace orvanta::host
