#pragma once

#include <QObject>

class QWheelEvent;
class QWidget;

namespace orvanta {

// The app-wide wheel rule: spin boxes (date edits too) and sliders take the
// wheel only while they have the focus, combo boxes never; otherwise the
// wheel scrolls whatever holds them, so scrolling a form never changes a
// value the pointer happens to pass over. They also stop taking the focus
// from the wheel itself (a click or Tab gives it). A row that scrolls only
// sideways (chips, sources, cards) moves under the up-and-down wheel most
// mice have; at either end the turn goes on to the page.
class WheelGuard final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WheelGuard)

public:
    // On the application, once; later calls do nothing.
    static void install();
    static bool isInstalled();

    // The widgets the rule applies to (scroll bars are sliders but not among them).
    static bool isGuarded(const QObject* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WheelGuard() = default;
    // Hands the wheel to the nearest ancestor that takes it.
    static void passUp(QWidget* from, QWheelEvent* event);
    // Moves a sideways-only row whose viewport is `watched`; whether it moved.
    static bool turnSideways(QObject* watched, const QWheelEvent* event);
};

} // namespace orvanta
