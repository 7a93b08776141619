/*
 * Measures and paints the parts of a list row with plain painter calls, sized to match the widgets
 * they stand in for. The size functions and the paint functions use the same constants and font
 * metrics, so a row can be laid out with the former and painted into the resulting boxes with the
 * latter. RowLine cuts a line from both ends and mirrors the boxes for right to left; pill() lays
 * out its inside with it and paints through drawIcon() and text(). The one state shared between
 * calls is the pixmap cache in icon().
 */
#include "core/widgets/row_painter.h"

#include "core/widgets/app_context.h"

#include "core/theme/app_theme.h"
#include "core/widgets/record_row_delegate.h"

#include <QCache>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <cmath>

namespace orvanta::row_paint {

namespace {

constexpr int pillPaddingH = 10;
constexpr int pillPaddingV = 3;
// A QLabel keeps 3 px beside its text on top of the style sheet's padding.
constexpr int labelIndent = 3;
constexpr int pillRadius = 12;
constexpr int pillIconSize = 14;
constexpr int pillIconGap = 4;

} // namespace

// The delegate must not be null, and its theme is found through its parent, so it has to be
// created with the view as parent.
const AppTextStyles& textStyles(const QObject* delegate)
{
    return AppContext::of(qobject_cast<const QWidget*>(delegate->parent())).theme().text;
}

const AppTextStyles& textStylesOf(const QWidget* view)
{
    return AppContext::of(view).theme().text;
}

RowLine::RowLine(const QRect& line, bool rightToLeft)
    : m_line(line)
    , m_rtl(rightToLeft)
{
}

// Turns a distance from the start edge into a real rectangle; the other methods count in distances
// only and need not know the direction. QRect::right() is the last pixel inside, hence the + 1: on
// a line at 10 and 200 wide, a box of 30 at the start has its left at 10, or right to left at 209
// + 1 - 30 = 180.
QRect RowLine::box(int fromStart, int width, int height) const
{
    const int h = height < 0 ? m_line.height() : height;
    const int top = m_line.top() + (m_line.height() - h) / 2;
    const int left = m_rtl ? m_line.right() + 1 - fromStart - width : m_line.left() + fromStart;
    return {left, top, width, h};
}

QRect RowLine::takeStart(int width, int height)
{
    // Cut to what is left, so boxes from the two ends never overlap; on a full line the box has
    // width 0.
    width = qMin(width, restWidth());
    const QRect r = box(m_start, width, height);
    m_start += width;
    return r;
}

QRect RowLine::takeEnd(int width, int height)
{
    width = qMin(width, restWidth());
    // The end is expressed as a distance from the start: on a fresh line of 200, a box of 20 lies
    // 180 from the start, which box() then mirrors if needed.
    const QRect r = box(m_line.width() - m_end - width, width, height);
    m_end += width;
    return r;
}

QRect RowLine::rest(int height) const
{
    return box(m_start, restWidth(), height);
}

QSize wrappedTextSize(const QFont& font, const QString& text, int maxWidth, int flags)
{
    const QFontMetrics metrics(font);
    // Tall enough that the height of the rectangle does not limit the measurement.
    constexpr int tall = 1 << 20;
    // Measured twice, because the height has to belong to the width returned: if the longest line
    // takes 180 of at most 300, the width is 181 and the height is taken at 181.
    const int width = qMin(maxWidth, metrics.boundingRect(QRect(0, 0, maxWidth, tall), flags, text).width() + 1);
    return {width, metrics.boundingRect(QRect(0, 0, width, tall), flags, text).height()};
}

int lineHeight(const QFont& font)
{
    // As a one-line QLabel is high.
    return int(std::ceil(QFontMetricsF(font).height()));
}

// Leaves its font and pen set on the painter, so a caller that needs its own back must save and
// restore around it.
void text(QPainter* painter, const QRect& box, const QString& text, const QFont& font, const QColor& color,
          Qt::Alignment alignment)
{
    if (text.isEmpty() || box.width() <= 0)
        return;
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, box.width());
    painter->setFont(font);
    painter->setPen(color);
    if (!(alignment & Qt::AlignHorizontal_Mask))
        alignment |= Qt::AlignLeading;
    painter->drawText(box, int(alignment | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

QFont pillFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

// A text 40 px wide gives 40 + 2 * 13 = 66, and 84 with an icon. pill() takes the same amounts off
// again, which leaves 40 for the text.
QSize pillSize(const Pill& pill, const QFont& font)
{
    // As wide and high as the QLabel pills of the widget rows.
    const QFontMetrics metrics(font);
    int width = metrics.boundingRect(QRect(0, 0, 4000, 100), Qt::AlignLeft | Qt::TextSingleLine, pill.text).width()
                + 2 * (pillPaddingH + labelIndent);
    if (!pill.icon.isEmpty())
        width += pillIconSize + pillIconGap;
    return {width, lineHeight(font) + 2 * pillPaddingV};
}

int pillHeight(const QFont& font)
{
    // The text does not matter, since the height comes from the font and the padding alone.
    return pillSize(Pill{QStringLiteral("x"), {}, {}, {}}, font).height();
}

QFont weighted(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

// The heights are computed here only, so a font assigned directly to a member would leave its
// height out of date.
void RowFonts::set(const QFont& titleFont, const QFont& bodyFont, const QFont& smallFont)
{
    title = titleFont;
    body = bodyFont;
    small = smallFont;
    titleHeight = lineHeight(title);
    bodyHeight = lineHeight(body);
    smallHeight = lineHeight(small);
}

void pill(QPainter* painter, const QRect& box, const Pill& pill, const QFont& font, bool rightToLeft)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(pill.background);
    // Never more than half the height, so a pill 22 high gets a radius of 11 and fully round ends.
    const qreal radius = qMin<qreal>(pillRadius, box.height() / 2.0);
    painter->drawRoundedRect(QRectF(box), radius, radius);
    painter->restore();
    const int inset = pillPaddingH + labelIndent;
    RowLine inside(box.adjusted(inset, 0, -inset, 0), rightToLeft);
    if (!pill.icon.isEmpty()) {
        drawIcon(painter, inside.takeStart(pillIconSize, pillIconSize), pill.icon, pillIconSize, pill.foreground);
        inside.skipStart(pillIconGap);
    }
    text(painter, inside.rest(), pill.text, font, pill.foreground, Qt::AlignHCenter);
}

QPixmap icon(const QString& name, int size, const QColor& color, qreal pixelRatio, AppAssets::IconStyle style)
{
    // Every row paints its icons again; the kinds of icon, size and colour a
    // list uses are few. Bounded in bytes all the same (a theme switch brings
    // a new colour for every one): 1 MB is a few hundred 24 px icons at 2x.
    static QCache<QString, QPixmap> cache(1024 * 1024);
    // Everything that changes the pixels is in the key; a new parameter that affects the drawing
    // must be added, or one variant would be returned for another.
    const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                            .arg(name)
                            .arg(int(style))
                            .arg(size)
                            .arg(color.rgba(), 0, 16)
                            .arg(pixelRatio);
    if (const QPixmap* kept = cache.object(key))
        return *kept;
    const QIcon source = AppAssets::icon(name, style, color);
    const QPixmap pixmap = source.isNull() ? QPixmap() : source.pixmap(QSize(size, size), pixelRatio);
    // A missing icon costs its key only.
    const qsizetype bytes = qMax<qsizetype>(64, qsizetype(pixmap.width()) * pixmap.height() * pixmap.depth() / 8);
    // The cache owns this copy and may delete it at once if it costs more than the bound, so the
    // local pixmap is the one returned.
    cache.insert(key, new QPixmap(pixmap), bytes);
    return pixmap;
}

void drawIcon(QPainter* painter, const QRect& box, const QString& name, int size, const QColor& color,
              AppAssets::IconStyle style)
{
    // The device's ratio picks the resolution, while the target below stays in logical pixels; on
    // a screen with ratio 2 an 18 px icon is asked for at 36.
    const QPixmap pixmap = icon(name, size, color, painter->device()->devicePixelRatioF(), style);
    if (pixmap.isNull())
        return;
    const QRect target(box.left() + (box.width() - size) / 2, box.top() + (box.height() - size) / 2, size, size);
    painter->drawPixmap(target, pixmap);
}

void cardFrame(QPainter* painter, const QRect& rect, const RecordRowState& state, const AppColors& c, int border)
{
    const auto withAlpha = [](QColor color, qreal alpha) {
        color.setAlphaF(alpha);
        return color;
    };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = AppTheme::cardRadius;
    painter->setPen(QPen(withAlpha(c.outlineVariant, 0.6), border));
    painter->setBrush(c.surfaceContainerLow);
    painter->drawRoundedRect(box, radius, radius);
    if (state.pressed || state.hovered) {
        painter->setPen(Qt::NoPen);
        // A pressed row is usually hovered too, so the press is tested first and gets the stronger
        // tint. It is laid over the fill, not put in its place.
        painter->setBrush(withAlpha(c.onSurface, state.pressed ? 0.10 : 0.05));
        painter->drawRoundedRect(box, radius, radius);
    }
    if (state.focused) {
        painter->setPen(QPen(c.primary, 2));
        painter->setBrush(Qt::NoBrush);
        // One pixel in, the outer edge of the 2 px ring meets the row's rectangle and is not
        // clipped; the smaller radius keeps its corners in line with the card's.
        painter->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    painter->restore();
}

QSize checkBoxSize(const QWidget* widget)
{
    const QStyle* style = widget->style();
    return {style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
            style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget)};
}

void checkBox(QPainter* painter, const QRect& box, bool checked, const QWidget* widget, bool enabled)
{
    QStyleOptionButton option;
    // Has to come before the lines below, as it fills in the rectangle and state of the whole
    // widget. Replacing the state keeps the view's own focus and hover off the box.
    option.initFrom(widget);
    option.rect = box;
    option.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) | (checked ? QStyle::State_On : QStyle::State_Off);
    // The palette came from the view, which may be enabled while this one box is not.
    if (!enabled)
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter, widget);
}

} // namespace orvanta::row_paint
