/*
 * Builds two tinted boxes about a channel, both laid out as an icon followed by a column of text.
 * Each constructor names its frame before styling it, because the style rule is keyed to that
 * name, then takes its colours from the application theme and writes them into style sheets. The
 * colours and the state are read once, at construction, and there is no setter, so a changed state
 * needs a new widget.
 */
#include "features/channels/widgets/channel_status.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

// The frame must already have its object name, as the selector is built from it. That selector
// also keeps the background and border off child labels, since QLabel is itself a QFrame. HexArgb
// carries the alpha along; a plain name() would drop it and turn the default transparent border
// solid black.
void tintFrame(QFrame* frame, const QColor& background, const QColor& border = Qt::transparent)
{
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: 12px; }")
                             .arg(frame->objectName(), background.name(QColor::HexArgb), border.name(QColor::HexArgb)));
}

void colour(QLabel* label, const QColor& color)
{
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

} // namespace

ChannelStatusBlock::ChannelStatusBlock(bool connected, const QString& title, const QString& detail, QWidget* parent)
    : QFrame(parent)
    , m_connected(connected)
{
    setObjectName(QStringLiteral("channelStatusBlock"));
    const AppColors& c = AppContext::of(parent).colors();
    tintFrame(this, connected ? c.primaryContainer : c.surfaceContainerHighest);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    const QColor foreground = connected ? c.onPrimaryContainer : c.onSurfaceVariant;
    row->addWidget(new AppIconView(connected ? QStringLiteral("check_circle") : QStringLiteral("link_off"), 28,
                                   foreground, AppAssets::IconStyle::Outlined, this),
                   0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = ui::label(title, ui::TextStyle::titleMedium, this);
    m_title->setObjectName(QStringLiteral("channelStatusTitle"));
    m_detail = ui::label(detail, ui::TextStyle::bodyMedium, this);
    m_detail->setObjectName(QStringLiteral("channelStatusDetail"));
    colour(m_title, foreground);
    colour(m_detail, foreground);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
}

ChannelHealthBanner::ChannelHealthBanner(const ChannelHealth& health, QWidget* parent)
    : QFrame(parent)
    , m_down(health.down)
{
    setObjectName(QStringLiteral("channelHealthBanner"));
    const AppColors& c = AppContext::of(parent).colors();
    const QColor background = health.down ? c.errorContainer : c.tertiaryContainer;
    const QColor foreground = health.down ? c.onErrorContainer : c.onTertiaryContainer;
    tintFrame(this, background, health.down ? c.error : c.tertiary);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    // Aligned to the top so the icon stays level with the title when a message makes the banner
    // taller.
    row->addWidget(new AppIconView(health.down ? QStringLiteral("error_outline") : QStringLiteral("warning"), 24,
                                   health.down ? c.error : c.tertiary, AppAssets::IconStyle::Outlined, this),
                   0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = ui::label(health.title, ui::TextStyle::titleSmall, this);
    m_title->setObjectName(QStringLiteral("healthTitle"));
    colour(m_title, foreground);
    texts->addWidget(m_title);
    // Without a message no label is made, which keeps an empty widget and its 2 px spacing out of
    // the column.
    if (!health.message.isEmpty()) {
        m_message = ui::label(health.message, ui::TextStyle::bodySmall, this);
        m_message->setObjectName(QStringLiteral("healthMessage"));
        colour(m_message, foreground);
        texts->addWidget(m_message);
    }
    row->addLayout(texts, 1);
}

} // namespace orvanta::channels
