/*
 * Holds one child view at a time in a layout without margins and replaces it when the width class
 * differs from the one last built for, whether that is noticed on a show or through the watcher's
 * signal.
 */
#include "core/widgets/responsive_builder.h"

#include "core/widgets/width_class_watcher.h"

#include <QVBoxLayout>

namespace orvanta {

ResponsiveBuilder::ResponsiveBuilder(Builder mobile, Builder tablet, Builder desktop, QWidget* parent)
    : QWidget(parent)
    , m_mobile(std::move(mobile))
    , m_tablet(std::move(tablet))
    , m_desktop(std::move(desktop))
    , m_watcher(new WidthClassWatcher(this))
{
    Q_ASSERT(m_mobile && m_tablet && m_desktop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Changes before the first show are dropped, because showEvent reads the current class itself.
    // m_shown is not reset on hiding, so a hidden builder still follows later changes.
    connect(m_watcher, &WidthClassWatcher::changed, this, [this](AppBreakpoints::WidthClass widthClass) {
        if (m_shown)
            rebuild(widthClass);
    });
}

void ResponsiveBuilder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_shown = true;
    rebuild(m_watcher->widthClass());
}

void ResponsiveBuilder::rebuild(AppBreakpoints::WidthClass widthClass)
{
    if (m_builtFor == widthClass)
        return;
    m_builtFor = widthClass;
    if (m_current) {
        layout()->removeWidget(m_current);
        // deleteLater leaves the old view alive until the event loop runs, so it is hidden at
        // once.
        m_current->hide();
        m_current->deleteLater();
    }
    const Builder& build = widthClass == AppBreakpoints::WidthClass::Desktop ? m_desktop
                           : widthClass == AppBreakpoints::WidthClass::Tablet ? m_tablet
                                                                                : m_mobile;
    m_current = build ? build() : nullptr;
    if (m_current)
        layout()->addWidget(m_current);
}

} // namespace orvanta
