/*
 * Draws a tool button whose icon and badge both follow one number, the count of active filters. A
 * changed count swaps the icon and asks for a repaint; paintEvent() lets the base class draw the
 * button, then paints the badge over it. badgeText() decides whether there is a badge, and
 * badgeRect() derives its place from glyphRect(), so painting and geometry share the same rules.
 */
#include "core/widgets/app_filter_button.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_assets.h"

#include <QPainter>

namespace orvanta {

namespace {
constexpr int badgeHeight = 16;
// The funnel leaves this much of its 24 px box empty at each side.
constexpr int glyphInset = 4;
// Room beside the icon for the badge.
constexpr int buttonWidth = 48;
} // namespace

AppFilterButton::AppFilterButton(int activeCount, std::function<void()> onPressed, QWidget* parent)
    : QToolButton(parent)
    , m_count(qMax(0, activeCount))
{
    setObjectName(QStringLiteral("appFilterButton"));
    setAutoRaise(true);
    setIconSize(QSize(24, 24));
    setToolTip(QStringLiteral("فیلترها"));
    setAccessibleName(QStringLiteral("فیلترها"));
    if (onPressed)
        connect(this, &QToolButton::clicked, this, std::move(onPressed));
    updateIcon();
}

void AppFilterButton::setActiveCount(int count)
{
    // Clamped before the comparison, so a negative count on a button already at 0 changes nothing.
    count = qMax(0, count);
    if (count == m_count)
        return;
    m_count = count;
    updateIcon();
    // From 3 to 4 the icon stays the same and only the badge differs, so the repaint is asked for
    // explicitly.
    update();
}

QString AppFilterButton::badgeText() const
{
    return m_count > 0 ? AppFormatters::integer(qint64(m_count)) : QString();
}

QSize AppFilterButton::sizeHint() const
{
    return QToolButton::sizeHint().expandedTo(QSize(buttonWidth, 40));
}

QRect AppFilterButton::glyphRect() const
{
    // In a 48 x 40 button the 24 px icon starts at (12, 8), and the inset leaves a 16 x 16 glyph
    // at (16, 12).
    const QRect icon(QPoint((width() - iconSize().width()) / 2, (height() - iconSize().height()) / 2), iconSize());
    return icon.adjusted(glyphInset, glyphInset, -glyphInset, -glyphInset);
}

QRect AppFilterButton::badgeRect() const
{
    const QString text = badgeText();
    if (text.isEmpty())
        return {};
    QFont font = this->font();
    // Size and weight must match the font set in paintEvent(), or the measured width will not suit
    // the drawn digits.
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    // Never narrower than it is high, so a short count gets a round badge and a longer one a pill.
    const int badgeWidth = qMax(badgeHeight, QFontMetrics(font).horizontalAdvance(text) + 8);
    // Past the funnel's top end corner, level with its top edge.
    const QRect glyph = glyphRect();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? glyph.left() - badgeWidth : glyph.right() + 1;
    // For that glyph at (16, 12), a 16 px badge sits at x 32 left to right and at x 0 right to
    // left, with y 4. A 20 px badge would end past the 48 px button and is pulled back to x 28.
    return {qBound(0, x, qMax(0, width() - badgeWidth)), qMax(0, glyph.top() - badgeHeight / 2), badgeWidth, badgeHeight};
}

void AppFilterButton::updateIcon()
{
    const AppColors& colors = AppContext::of(this).colors();
    if (m_count > 0)
        setIcon(AppAssets::icon(QStringLiteral("filter_alt"), AppAssets::IconStyle::Filled, colors.primary));
    else
        setIcon(AppAssets::icon(QStringLiteral("filter_alt"), AppAssets::IconStyle::Outlined));
    // A tool button without an icon shows its text, so the control stays visible when the asset
    // cannot be loaded.
    if (icon().isNull())
        setText(QStringLiteral("⏷"));
}

void AppFilterButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    const QString text = badgeText();
    if (text.isEmpty())
        return;
    const AppColors& colors = AppContext::of(this).colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QRectF badge(badgeRect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.primary);
    painter.drawRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
    painter.setPen(colors.onPrimary);
    painter.drawText(badge, Qt::AlignCenter, text);
}

} // namespace orvanta
