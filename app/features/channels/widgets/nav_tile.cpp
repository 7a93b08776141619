/*
 * Builds a row whose enabled state is settled in the constructor by whether an action was passed.
 * A mouse release and the activating keys both end in activate(), which checks that state again
 * before it calls the stored action, so code that calls activate() directly meets the same guard.
 */
#include "features/channels/widgets/nav_tile.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/card_clicks.h"
#include "core/widgets/ui.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace orvanta::channels {

NavTile::NavTile(const QString& icon, const QString& title, const QString& subtitle, std::function<void()> action,
                 QWidget* parent)
    : QFrame(parent)
    , m_action(std::move(action))
{
    setObjectName(QStringLiteral("navTile"));
    setProperty("listTile", true);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setMinimumHeight(64);
    // An empty std::function converts to false. The tile is then disabled, gets neither focus
    // policy nor hand cursor, and draws its icons muted.
    const bool enabled = bool(m_action);
    setEnabled(enabled);
    if (enabled) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

    const AppColors& colors = AppContext::of(parent).colors();
    QColor muted = colors.onSurface;
    muted.setAlphaF(0.38);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 8, 4, 8);
    row->setSpacing(16);
    m_icon = new AppIconView(icon, 24, enabled ? colors.primary : muted, AppAssets::IconStyle::Outlined, this);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = ui::label(title, ui::TextStyle::bodyLarge, this);
    m_title->setObjectName(QStringLiteral("navTileTitle"));
    m_subtitle = ui::mutedLabel(subtitle, ui::TextStyle::bodySmall, this);
    m_subtitle->setObjectName(QStringLiteral("navTileSubtitle"));
    // An empty subtitle is hidden so that it takes no height and the title stays centred beside
    // the icon.
    m_subtitle->setVisible(!subtitle.isEmpty());
    ui::takeClicksAnywhere(this);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_chevron = new AppIconView(QStringLiteral("chevron_right"), 20, enabled ? colors.onSurfaceVariant : muted,
                                AppAssets::IconStyle::Outlined, this);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
}

void NavTile::activate()
{
    // Calling an empty std::function throws, so the action is tested as well as the enabled state,
    // which other code can change later.
    if (isEnabled() && m_action)
        m_action();
}

void NavTile::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // The release must fall inside the tile, so a press that is dragged off it can be dropped
    // without running the action.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
}

void NavTile::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

} // namespace orvanta::channels
