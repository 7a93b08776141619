/*
 * Measures and paints chat bubbles straight onto a painter. A caller takes the size from
 * messageSize(), positions it, for instance with place(), and passes the rect to paintMessage(),
 * which lays the same lines out again. Measuring and painting share textFlags(), shownText() and
 * the spacing constants; a change made to only one side would leave text that no longer fits its
 * bubble.
 */
#include "core/widgets/chat_bubble.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/row_painter.h"
#include "core/widgets/text_direction.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace orvanta::chat_bubble {

QRect place(const QRect& row, const QSize& size, Side side, bool rightToLeft)
{
    // Start in right to left and end in left to right both mean the right edge.
    const bool atRight = (side == Side::start) == rightToLeft;
    // QRect::right() is the last pixel inside, hence the added 1: a row from 0, 300 wide, puts a
    // bubble of 100 at x 200.
    const int x = atRight ? row.right() + 1 - size.width() : row.left();
    return {x, row.top(), size.width(), size.height()};
}

void paintFrame(QPainter* painter, const QRect& bubble, const QColor& fill, Side side, bool rightToLeft, int radius, int tailRadius,
                const QColor& outline)
{
    // An outline's hairline on the pixel grid, inside the bubble.
    const QRectF r = outline.isValid() ? QRectF(bubble).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(bubble);
    // The same test as in place(), so the tail corner is on the edge the bubble stands at.
    const bool tailRight = (side == Side::start) == rightToLeft;
    const qreal tl = radius, tr = radius;
    const qreal bl = tailRight ? radius : tailRadius;
    const qreal br = tailRight ? tailRadius : radius;
    QPainterPath path;
    // Clockwise from the top left; each corner is a quadratic curve with the square corner as its
    // control point.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + tr);
    path.lineTo(r.right(), r.bottom() - br);
    path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
    path.lineTo(r.left() + bl, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
    path.lineTo(r.left(), r.top() + tl);
    path.quadTo(r.left(), r.top(), r.left() + tl, r.top());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, fill);
    if (outline.isValid())
        painter->strokePath(path, QPen(outline, 1));
    painter->restore();
}

int textFlags()
{
    // AlignLeading without AlignAbsolute is mirrored in right to left, so the painter's layout
    // direction picks the side the lines start from.
    return int(Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap);
}

QString shownText(const QString& text)
{
    return AppFormatters::isolateLeftToRightRuns(text);
}

QSize textSize(const QFont& font, const QString& text, int maxWidth)
{
    // Uses the string and flags that paintText() draws with, as other ones could wrap differently.
    return row_paint::wrappedTextSize(font, shownText(text), maxWidth, textFlags());
}

void paintText(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color)
{
    const QString shown = shownText(text);
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    const std::optional<Qt::LayoutDirection> own = typedDirection(shown);
    // Text with no direction of its own keeps the painter's.
    painter->setLayoutDirection(own.value_or(painter->layoutDirection()));
    painter->drawText(rect, textFlags(), shown);
    painter->restore();
}

namespace {

constexpr int messagePadding = 12;
constexpr int messageRadius = 12;
constexpr int lineGap = 4;
constexpr int iconSize = 14;
constexpr int iconGap = 4;

int authorWidth(const Message& message, const QFont& small)
{
    // An author 60 px wide with an icon takes 60 + 14 + 4 = 78.
    const int icon = message.authorIcon.isEmpty() ? 0 : iconSize + iconGap;
    return QFontMetrics(small).horizontalAdvance(message.author) + icon;
}

} // namespace

QSize messageSize(const Message& message, const MessageFonts& fonts, int maxWidth)
{
    // A maxWidth of 300 leaves 276 for the text. Below 64 the floor of 40 applies, and the bubble
    // can be up to 64 wide.
    const int maxInner = qMax(40, maxWidth - 2 * messagePadding);
    const QSize body = textSize(fonts.body, message.text, maxInner);
    const int small = row_paint::lineHeight(fonts.small);
    int widest = qMax(body.width(), authorWidth(message, fonts.small));
    // Empty text still gets one body line. With small lines of 16, a single body line of 20 and a
    // footer, the height is 16 + 4 + 20 + 4 + 16 = 60, and 84 with the padding.
    int height = small + lineGap + qMax(body.height(), row_paint::lineHeight(fonts.body));
    if (!message.footer.isEmpty()) {
        widest = qMax(widest, QFontMetrics(fonts.small).horizontalAdvance(message.footer));
        height += lineGap + small;
    }
    // A long author or footer line widens the bubble only up to the limit the text has.
    return {qMin(maxInner, widest) + 2 * messagePadding, height + 2 * messagePadding};
}

void paintMessage(QPainter* painter, const QRect& bubble, const Message& message, const MessageFonts& fonts,
                  const MessageColors& colors, bool rightToLeft)
{
    // Evenly rounded: a thread's bubbles have no tail.
    paintFrame(painter, bubble, colors.fill, Side::start, rightToLeft, messageRadius, messageRadius, colors.outline);
    const QRect inner = bubble.adjusted(messagePadding, messagePadding, -messagePadding, -messagePadding);
    const int small = row_paint::lineHeight(fonts.small);
    row_paint::RowLine author(QRect(inner.left(), inner.top(), inner.width(), small), rightToLeft);
    // The icon and its gap must be taken off the line before rest() is read for the name.
    if (!message.authorIcon.isEmpty()) {
        row_paint::drawIcon(painter, author.takeStart(iconSize, iconSize), message.authorIcon, iconSize, colors.author);
        author.skipStart(iconGap);
    }
    row_paint::text(painter, author.rest(), message.author, fonts.small, colors.author);
    // Sets aside the line and gap that messageSize() added for a footer, so the text's rect ends
    // above it.
    const int footer = message.footer.isEmpty() ? 0 : small + lineGap;
    paintText(painter, inner.adjusted(0, small + lineGap, 0, -footer), message.text, fonts.body, colors.text);
    // The footer's rect ends on the last row of the inner area; AlignAbsolute asks for the left
    // side in both directions.
    if (footer > 0)
        row_paint::text(painter, QRect(inner.left(), inner.bottom() + 1 - small, inner.width(), small), message.footer, fonts.small,
                        colors.text, Qt::AlignLeft | Qt::AlignAbsolute);
}

} // namespace orvanta::chat_bubble
