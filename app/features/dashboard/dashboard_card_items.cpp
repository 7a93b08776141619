/*
 * Measures and paints dashboard cards that are not widgets: a labelled bar, a captioned figure and
 * an insight with an icon. In each, partsAt() works out the rectangles and the total height for a
 * given width, and paintParts() calls it again with its own width and draws into the result. Fonts
 * used for measuring must match those used for drawing, or text would no longer fit its rectangle.
 * Right-to-left placement is done by mirroring the x positions in partsAt().
 */
#include "features/dashboard/dashboard_widgets.h"
#include "core/widgets/app_icon_view.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/row_painter.h"
#include "core/widgets/ui.h"
#include "features/dashboard/dashboard_model.h"
#include "features/dashboard/painted_items.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvanta::dashboard {

// ---- BarRow -----------------------------------------------------------------

namespace {

constexpr int barHeight = 8;
// barSpacing is the vertical distance between the lines and the track, barGap the horizontal one
// between label and value.
constexpr int barSpacing = 4;
constexpr int barGap = 8;

} // namespace

// NaN and infinities become 0, an empty bar; the test comes first because std::clamp does not
// bring NaN into range. Finite values are cut to the range, so 1.3 fills the bar.
BarRow::BarRow(const QString& label, const QString& value, double fraction, const QString& caption, const QWidget* host)
    : CardItem(host)
    , m_label(label)
    , m_value(value)
    , m_caption(caption)
    , m_fraction(std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0)
{
}

QString BarRow::accessibleText() const
{
    QStringList parts{m_label, m_value};
    // An empty caption is left out, so that the text does not end in a separator.
    if (!m_caption.isEmpty())
        parts.append(m_caption);
    return parts.join(QStringLiteral("، "));
}

BarRow::Parts BarRow::partsAt(int width) const
{
    const AppTextStyles& text = theme().text;
    const bool rtl = direction() == Qt::RightToLeft;
    // Positions are given as for left-to-right and mirrored if needed: at width 200, a part at x 0
    // and 50 wide starts at 150 in right-to-left.
    const auto place = [&](int x, int y, int w, int h) { return rtl ? QRect(width - x - w, y, w, h) : QRect(x, y, w, h); };
    Parts parts;
    // The value gets its measured width plus one pixel, but at most half the row; the label gets
    // the rest less the gap. At width 300, a value measuring 59 takes 60 and leaves 232 for the
    // label, while one measuring 400 is held to 150 and leaves 142.
    const int valueWidth = qMin(width / 2, textWidth(text.bodyMedium.font, m_value) + 1);
    const int labelWidth = qMax(1, width - valueWidth - barGap);
    // The label is measured at its real width, so it may need several lines; the value is measured
    // without a practical limit, as it is drawn on a single line. The taller one sets the height
    // for both.
    const int lineHeight = qMax(textHeight(text.bodyMedium.font, m_label, labelWidth), textHeight(text.bodyMedium.font, m_value, QWIDGETSIZE_MAX));
    parts.label = place(0, 0, labelWidth, lineHeight);
    parts.value = place(width - valueWidth, 0, valueWidth, lineHeight);
    int y = lineHeight + barSpacing;
    if (!m_caption.isEmpty()) {
        const int captionHeight = textHeight(text.bodySmall.font, m_caption, width);
        parts.caption = place(0, y, width, captionHeight);
        y += captionHeight + barSpacing;
    }
    parts.track = place(0, y, width, barHeight);
    // Rounded to whole pixels: a third of 200 gives 67. Going through place() makes the fill grow
    // from the right in right-to-left.
    parts.fill = place(0, y, int(std::lround(width * m_fraction)), barHeight);
    parts.height = y + barHeight;
    return parts;
}

void BarRow::paintParts(QPainter& painter, int width) const
{
    const AppThemeData& look = theme();
    const Parts parts = partsAt(width);
    drawText(painter, parts.label, look.text.bodyMedium.font, look.colors.onSurface, m_label, Qt::AlignVCenter);
    // Sets no font or pen of its own and relies on what drawing the label left on the painter, so
    // it has to stay directly after that call. visualAlignment() turns right into left for
    // right-to-left, which keeps the value at the row's outer edge.
    painter.drawText(parts.value,
                     int(QStyle::visualAlignment(direction(), Qt::AlignRight) | Qt::AlignVCenter) | Qt::TextSingleLine, m_value);
    // partsAt() leaves this rectangle at its empty default when there is no caption.
    if (!parts.caption.isEmpty())
        drawText(painter, parts.caption, look.text.bodySmall.font, look.colors.onSurfaceVariant, m_caption);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.colors.surfaceContainerHighest);
    painter.drawRoundedRect(parts.track, barHeight / 2.0, barHeight / 2.0);
    // A small fraction can round to no pixels at all, such as 0.002 of 200, and then just the
    // track is drawn.
    if (parts.fill.width() > 0) {
        painter.setBrush(look.colors.primary);
        painter.drawRoundedRect(parts.fill, barHeight / 2.0, barHeight / 2.0);
    }
}

// ---- MetricChip -------------------------------------------------------------

MetricChip::MetricChip(const QString& caption, const QString& value, const QWidget* host)
    : CardItem(host, {.border = AppContext::of(host).colors().outlineVariant, .radius = 14})
    , m_caption(caption)
    , m_value(value)
{
}

MetricChip::Parts MetricChip::partsAt(int width) const
{
    constexpr int side = 12;
    constexpr int topBottom = 10;
    constexpr int spacing = 4;
    const bool rtl = direction() == Qt::RightToLeft;
    // At least 1, so that text is not measured against a zero or negative width on a very narrow
    // card.
    const int inner = qMax(1, width - 2 * side);
    // With room for both sides the two branches agree: at width 100, inner is 76 and x is 12
    // either way. They differ only once inner has been raised to 1.
    const auto place = [&](int y, int h) { return rtl ? QRect(width - side - inner, y, inner, h) : QRect(side, y, inner, h); };
    Parts parts;
    int y = topBottom;
    const int captionHeight = textHeight(theme().text.bodySmall.font, m_caption, inner);
    parts.caption = place(y, captionHeight);
    y += captionHeight + spacing;
    // Measured in bold because paintParts() draws the value in bold, which usually runs wider than
    // the regular face.
    const int valueHeight = textHeight(bold(theme().text.titleMedium.font), m_value, inner);
    parts.value = place(y, valueHeight);
    parts.height = y + valueHeight + topBottom;
    return parts;
}

void MetricChip::paintParts(QPainter& painter, int width) const
{
    const AppThemeData& look = theme();
    const Parts parts = partsAt(width);
    drawText(painter, parts.caption, look.text.bodySmall.font, look.colors.onSurfaceVariant, m_caption);
    drawText(painter, parts.value, bold(look.text.titleMedium.font), look.colors.onSurface, m_value);
}

// ---- InsightTile ------------------------------------------------------------

namespace {

constexpr int insightSide = 14;
constexpr int insightTopBottom = 12;
constexpr int insightIcon = 22;
constexpr int insightGap = 12;

} // namespace

InsightTile::InsightTile(const QString& title, const QString& message, const QString& icon, const QColor& fill,
                         const QColor& text, const QWidget* host)
    : CardItem(host, {.fill = fill, .radius = 12})
    , m_title(title)
    , m_message(message)
    , m_icon(icon)
    , m_text(text)
{
}

InsightTile::Parts InsightTile::partsAt(int width) const
{
    const bool rtl = direction() == Qt::RightToLeft;
    const auto place = [&](int x, int y, int w, int h) { return rtl ? QRect(width - x - w, y, w, h) : QRect(x, y, w, h); };
    const int textX = insightSide + insightIcon + insightGap;
    // What is left of the row after the icon column and the far side: the text starts at 14 + 22 +
    // 12 = 48, so a width of 300 leaves 238.
    const int textWidth = qMax(1, width - textX - insightSide);
    Parts parts;
    int y = insightTopBottom;
    parts.icon = place(insightSide, y, insightIcon, insightIcon);
    const int titleHeight = textHeight(bold(theme().text.titleSmall.font), m_title, textWidth);
    parts.title = place(textX, y, textWidth, titleHeight);
    y += titleHeight + 4;
    const int messageHeight = textHeight(theme().text.bodySmall.font, m_message, textWidth);
    parts.message = place(textX, y, textWidth, messageHeight);
    y += messageHeight;
    // The icon ends at 12 + 22 = 34, and a shorter text must not cut it off. With a title of 16
    // and a message of 14 the text ends at 46, so the card is 58 high.
    parts.height = qMax(y, insightTopBottom + insightIcon) + insightTopBottom;
    return parts;
}

// Icon, title and message share the one colour given with the fill, so the caller has to pick a
// pair that contrasts.
void InsightTile::paintParts(QPainter& painter, int width) const
{
    const Parts parts = partsAt(width);
    row_paint::drawIcon(&painter, parts.icon, m_icon, insightIcon, m_text);
    drawText(painter, parts.title, bold(theme().text.titleSmall.font), m_text, m_title);
    drawText(painter, parts.message, theme().text.bodySmall.font, m_text, m_message);
}

} // namespace orvanta::dashboard
