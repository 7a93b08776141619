#pragma once

#include "core/widgets/app_breakpoints.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvanta {

class WidthClassWatcher;

// Shows the view built for the window's width class: desktop, tablet or
// mobile. The first view is built when it is first shown (only then is its
// window known); after that it rebuilds only when the class changes.
class ResponsiveBuilder final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsiveBuilder)

public:
    using Builder = std::function<QWidget*()>;

    // All three builders are required.
    ResponsiveBuilder(Builder mobile, Builder tablet, Builder desktop, QWidget* parent = nullptr);

    QWidget* current() const { return m_current; }
    std::optional<AppBreakpoints::WidthClass> builtFor() const { return m_builtFor; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild(AppBreakpoints::WidthClass widthClass);

    Builder m_mobile;
    Builder m_tablet;
    Builder m_desktop;
    WidthClassWatcher* m_watcher;
    QPointer<QWidget> m_current;
    std::optional<AppBreakpoints::WidthClass> m_builtFor;
    bool m_shown = false;
};

} // namespace orvanta
