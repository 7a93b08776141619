#pragma once

#include <QWidget>

#include <functional>

namespace orvanta::shell {

class AppShellDrawer;

// The drawer over a narrow shell: a scrim over everything and the menu at the
// start edge. A click on the scrim or Escape closes it.
class ShellDrawerOverlay final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellDrawerOverlay)

public:
    static constexpr int drawerMaxWidth = 304;
    static constexpr int drawerEdgeGap = 56;

    ShellDrawerOverlay(QWidget* shell, AppShellDrawer* drawer, std::function<void()> onDismiss);

    AppShellDrawer* drawer() const { return m_drawer; }
    // Covers the shell again after it changed its size.
    void place();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppShellDrawer* m_drawer;
    std::function<void()> m_onDismiss;
};

} // namespace orvanta::shell
