/*
 * Stacks an app bar, a body and a bottom bar in one column and floats a button above them. The
 * button is outside the layout, so placeFab() positions it by hand after each resize, layout
 * request, direction change or exchange of the bottom bar.
 */
#include "core/widgets/app_scaffold.h"

#include "core/widgets/app_bar.h"

#include <QEvent>
#include <QVBoxLayout>

namespace orvanta {

namespace {
constexpr int fabMargin = 16;
} // namespace

AppScaffold::AppScaffold(QWidget* body, AppBar* appBar, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("appScaffold"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setAppBar(appBar);
    setBody(body);
}

void AppScaffold::setAppBar(AppBar* appBar)
{
    delete m_appBar.data();
    m_appBar = appBar;
    if (appBar)
        m_layout->insertWidget(0, appBar);
}

void AppScaffold::setBody(QWidget* body)
{
    delete m_body.data();
    m_body = body;
    // The index keeps the body between the bars whatever order the setters are called in; its
    // stretch gives it the spare height.
    if (body)
        m_layout->insertWidget(m_appBar ? 1 : 0, body, 1);
    // A newly added child is stacked on top and would cover the button.
    if (m_fab)
        m_fab->raise();
}

void AppScaffold::setBottomBar(QWidget* bottomBar)
{
    delete m_bottomBar.data();
    m_bottomBar = bottomBar;
    if (bottomBar)
        m_layout->addWidget(bottomBar);
    placeFab();
}

void AppScaffold::setFloatingActionButton(QWidget* button)
{
    delete m_fab.data();
    m_fab = button;
    if (button) {
        button->setParent(this);
        // setParent() hides a widget, so it has to be shown again.
        button->show();
        button->raise();
    }
    placeFab();
}

void AppScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFab();
}

bool AppScaffold::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::LayoutDirectionChange)
        placeFab();
    return handled;
}

void AppScaffold::placeFab()
{
    if (!m_fab)
        return;
    const QSize size = m_fab->sizeHint().expandedTo(m_fab->minimumSize()).boundedTo(m_fab->maximumSize());
    // In a 400 by 600 scaffold without a bottom bar, a 56 by 56 button gets bottom 584, so its
    // corner is at (328, 528).
    const int bottom = (m_bottomBar ? m_bottomBar->geometry().top() : height()) - fabMargin;
    // The end corner: right in left-to-right, left in right-to-left.
    const int x = layoutDirection() == Qt::RightToLeft ? fabMargin : width() - fabMargin - size.width();
    m_fab->setGeometry(x, bottom - size.height(), size.width(), size.height());
    m_fab->raise();
}

} // namespace orvanta
