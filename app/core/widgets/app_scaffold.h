#pragma once

#include "core/widgets/app_bar.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace orvanta {


// The standard page frame: app bar, body, bottom bar, all optional but the
// body, and a floating action button over the body's bottom end corner.
class AppScaffold final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppScaffold)

public:
    explicit AppScaffold(QWidget* body = nullptr, AppBar* appBar = nullptr, QWidget* parent = nullptr);

    // Each setter replaces (and deletes) what was there.
    void setAppBar(AppBar* appBar);
    void setBody(QWidget* body);
    void setBottomBar(QWidget* bottomBar);
    void setFloatingActionButton(QWidget* button);

    AppBar* appBar() const { return m_appBar; }
    QWidget* body() const { return m_body; }
    QWidget* bottomBar() const { return m_bottomBar; }
    QWidget* floatingActionButton() const { return m_fab; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeFab();

    QVBoxLayout* m_layout;
    QPointer<AppBar> m_appBar;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_bottomBar;
    QPointer<QWidget> m_fab;
};

} // namespace orvanta
