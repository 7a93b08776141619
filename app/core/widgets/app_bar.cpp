/*
 * Lays out a fixed-height row: back button, leading widgets, a stretching title and a nested row
 * of actions. The back button exists only after it is first requested, and its click runs the
 * stored callback or else leaves through the Navigator. Title alignment and back arrow depend on
 * the layout direction, so both are recomputed when it changes.
 */
#include "core/widgets/app_bar.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/navigator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace orvanta {

AppBar::AppBar(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_title(new QLabel(this))
    , m_actions(new QHBoxLayout)
{
    setObjectName(QStringLiteral("appBar"));
    setProperty("appBar", true);
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(64);
    m_layout->setContentsMargins(16, 0, 8, 0);
    m_layout->setSpacing(8);
    // Titles can hold arbitrary text; plain format keeps markup in them from being interpreted.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
    updateTitleAlignment();
    // Ignoring the label's width hint keeps a long title from widening the whole bar; it gets
    // whatever space is left.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setProperty("appBarTitle", true);
    m_actions->setSpacing(4);
    m_layout->addWidget(m_title, 1);
    m_layout->addLayout(m_actions);
}

void AppBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString AppBar::title() const
{
    return m_title->text();
}

// May be called repeatedly: the button is created once, while the callback is replaced each time.
// A later call without one brings back the default navigation.
QToolButton* AppBar::showBackButton(std::function<void()> onBack)
{
    m_onBack = std::move(onBack);
    if (!m_back) {
        m_back = new QToolButton(this);
        m_back->setObjectName(QStringLiteral("appBarBack"));
        m_back->setAutoRaise(true);
        m_back->setIconSize(QSize(24, 24));
        m_back->setToolTip(AppLocalizations::current().pick(QStringLiteral("بازگشت"), QStringLiteral("Back")));
        // Reads m_onBack at click time, so a replaced callback takes effect without a new
        // connection.
        connect(m_back, &QToolButton::clicked, this, [this] {
            if (m_onBack)
                m_onBack();
            else
                goBack();
        });
        m_layout->setContentsMargins(4, 0, 8, 0);
        // Index 0 keeps the button ahead of leading widgets, even those added earlier.
        m_layout->insertWidget(0, m_back);
        updateBackIcon();
    }
    return m_back;
}

void AppBar::goBack()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    // A frame's bar (the shell's around a page without one) leaves through
    // the framed page, as its Escape does.
    if (QWidget* route = navigator->routeOf(this))
        navigator->leave(route);
    else
        navigator->pop();
}

void AppBar::addActionWidget(QWidget* widget)
{
    m_actions->addWidget(widget);
}

void AppBar::addLeadingWidget(QWidget* widget)
{
    m_layout->setContentsMargins(4, 0, 8, 0);
    // Inserting at the title's current index keeps leading widgets in the order of the calls.
    m_layout->insertWidget(m_layout->indexOf(m_title), widget);
}

void AppBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        updateBackIcon();
        updateTitleAlignment();
    }
}

void AppBar::updateTitleAlignment()
{
    // At the start edge of the screen, whatever script the title is in (a
    // QLabel would otherwise put a Persian store name on the right of an
    // English screen).
    const Qt::Alignment start = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    // The side is already resolved for the direction; without AlignAbsolute Qt would mirror it
    // again and put a right-to-left title on the left.
    m_title->setAlignment(start | Qt::AlignAbsolute | Qt::AlignVCenter);
}

void AppBar::updateBackIcon()
{
    if (!m_back)
        return;
    // Back points towards the start edge.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_back->setIcon(AppAssets::icon(rtl ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back")));
    // Without the icon file the button would be blank, so an arrow character stands in.
    if (m_back->icon().isNull())
        m_back->setText(rtl ? QStringLiteral("→") : QStringLiteral("←"));
}

} // namespace orvanta
