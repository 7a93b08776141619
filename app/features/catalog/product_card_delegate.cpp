/*
 * Paints a product record as a card, in a grid or a dense form, and tells which part of it lies
 * under a point. geometry() is the common source of boxes for painting, hit testing and hover
 * text, which keeps them in agreement. RowLine hands out those boxes from the start and end edges,
 * mirrored for right-to-left. gridText() places the grid card's text, and stockDotRect() finds the
 * dot again by repeating the steps of paintDense and paintGrid, so a spacing changed in one place
 * must be changed in the other.
 */
#include "features/catalog/product_card_delegate.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/row_image_cache.h"
#include "core/widgets/row_painter.h"
#include "features/catalog/product_record.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QWidget>

#include <cmath>

namespace orvanta::catalog {

namespace {

using row_paint::Pill;
using row_paint::RowLine;

constexpr int padding = 12;
constexpr int gap = 10;
// The menu's box is 12 pixels larger than its icon in both directions, and partAt counts the whole
// box as the menu.
constexpr int menuSize = 32;
constexpr int menuIcon = 20;
constexpr int dotSize = 8;
constexpr int lineGap = 2;
constexpr int cardThumbRadius = 8;
// Used for the minimum in rowHeight and for the strip in geometry, so a taller strip also makes
// room for itself.
constexpr int bottomHeight = 28;

// Sets the alpha outright; it does not multiply the one the colour already has.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// Starts from neutral colours and changes them for active and draft, so an unknown status still
// gets a readable pill. A status that is not a string is passed to the label as null.
Pill statusPill(const Json& record, const AppColors& c)
{
    const QString code = json::text(record, "status");
    const Json& status = json::field(record, "status");
    Pill pill{AppLabels::productStatus(status.is_string() ? status : Json()), c.surfaceContainerHighest,
              c.onSurfaceVariant, {}};
    if (code == QLatin1String("active")) {
        pill.background = c.primaryContainer;
        pill.foreground = c.onPrimaryContainer;
    } else if (code == QLatin1String("draft")) {
        pill.background = c.secondaryContainer;
        pill.foreground = c.onSecondaryContainer;
    }
    return pill;
}

// The name's lines as a grid card draws them: broken where the text layout
// breaks them at this width, at most `maxLines`, the last one cut with an
// ellipsis when the name goes on. Measuring and painting both take these
// lines, so the price always starts under the last line drawn.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines, bool rightToLeft)
{
    QStringList lines;
    // Without text, width or permitted lines there is nothing to lay out, and the caller gets an
    // empty list.
    if (text.isEmpty() || width <= 0 || maxLines <= 0)
        return lines;
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option(rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // With maxLines 2, the first round stores the text up to the layout's break. The second finds
    // one line stored, takes everything from its own start, cuts that to the width and stops.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last line takes the rest of the name, cut to the width.
            lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        // A line's range can include the space it was broken at, which would shift the text when
        // drawn, so it is trimmed.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

void stockDot(QPainter* painter, const QRect& box, bool inStock, const AppColors& c)
{
    // Save and restore keep the brush, the missing pen and the antialiasing from reaching whatever
    // is painted next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(inStock ? c.primary : c.error);
    const QRect dot(box.center().x() - dotSize / 2, box.center().y() - dotSize / 2, dotSize, dotSize);
    painter->drawEllipse(dot);
    painter->restore();
}

QString menuText()
{
    return QStringLiteral("عملیات");
}

// partText and partNames both take their words from here, so a part is called the same in both.
QString stockDotText(bool inStock)
{
    return inStock ? QStringLiteral("موجود") : QStringLiteral("ناموجود");
}

} // namespace

// The parent matters beyond ownership: partAt and partText treat it as the view and measure the
// check box and fonts with it. The image cache is kept as a bare pointer and may be null, in which
// case thumbnails show the placeholder.
ProductCardDelegate::ProductCardDelegate(RowImageCache* images, QObject* parent)
    : RecordRowDelegate(parent)
    , m_images(images)
{
}

ProductCardDelegate::~ProductCardDelegate() = default;

ProductCardDelegate::Fonts ProductCardDelegate::makeFonts(const AppTextStyles& text)
{
    Fonts f;
    f.name = text.titleSmall.font;
    f.price = text.bodyMedium.font;
    // Set before the heights below are taken, which must measure the font as it will be drawn.
    f.price.setWeight(QFont::DemiBold);
    f.small = text.bodySmall.font;
    f.pill = row_paint::pillFont(text.bodyMedium.font);
    f.nameHeight = row_paint::lineHeight(f.name);
    f.priceHeight = row_paint::lineHeight(f.price);
    f.smallHeight = row_paint::lineHeight(f.small);
    f.pillHeight = row_paint::pillSize(Pill{QStringLiteral("x"), {}, {}, {}}, f.pill).height();
    return f;
}

int ProductCardDelegate::rowHeight(const Json&, int width) const
{
    // The grid's ratio, never below what the card's content needs.
    const int byRatio = int(std::lround(width / (m_dense ? denseRatio : gridRatio)));
    // In the grid this comes to gridThumb + 62: two paddings of 12, the gap of 10 and the bottom
    // strip of 28. In a narrow column the ratio gives less than that, and this minimum wins.
    const int needed = m_dense ? 2 * padding + qMax(denseThumb, menuSize)
                               : 2 * padding + gridThumb + gap + bottomHeight;
    return qMax(byRatio, needed);
}

ProductCardDelegate::Geometry ProductCardDelegate::geometry(const QRect& rect, bool rtl, const QWidget* view) const
{
    Geometry g;
    // Without a view there is no style to ask, so the check box is taken as 18 by 18.
    const QSize box = view ? row_paint::checkBoxSize(view) : QSize(18, 18);
    const QRect inner = rect.adjusted(padding, padding, -padding, -padding);
    // The dense form returns early and leaves lines and bottom as empty rectangles; code that
    // reads those two belongs to the grid form.
    if (m_dense) {
        RowLine line(inner, rtl);
        // The slot is 8 wider and 12 taller than the check box, so 26 by 30 for one of 18. The
        // whole slot takes the click, while paintRow centres the box within it.
        g.check = line.takeStart(box.width() + 8, box.height() + 12);
        line.skipStart(4);
        g.thumb = line.takeStart(denseThumb, denseThumb);
        line.skipStart(gap);
        g.menu = line.takeEnd(menuSize, menuSize);
        g.text = line.rest();
        return g;
    }
    const QRect top(inner.left(), inner.top(), inner.width(), gridThumb);
    RowLine line(top, rtl);
    g.check = line.takeStart(box.width() + 8, box.height() + 12);
    line.skipStart(4);
    g.thumb = line.takeStart(gridThumb, gridThumb);
    line.skipStart(gap);
    // In the card's top corner: the price and the type run on under it.
    g.menu = line.takeEnd(menuSize, menuSize);
    g.menu.moveTop(top.top());
    line.skipEnd(4);
    g.text = line.rest();
    // The text column ends 36 pixels short of the card's inner edge, 32 for the menu and 4 for the
    // space. This rectangle takes them back on the menu's side: the left in right-to-left, the
    // right otherwise.
    g.lines = rtl ? QRect(QPoint(inner.left(), g.text.top()), g.text.bottomRight())
                  : QRect(g.text.topLeft(), QPoint(inner.right(), g.text.bottom()));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. With inner covering
    // rows 12 to 161, the strip starts at 162 - 28 = 134 and ends on row 161.
    g.bottom = QRect(inner.left(), inner.bottom() + 1 - bottomHeight, inner.width(), bottomHeight);
    return g;
}

RecordRowPart ProductCardDelegate::partAt(const Json&, const QRect& rect, const QPoint& pos, bool rightToLeft) const
{
    // Has to use the same rectangle and direction as paintRow, or clicks would land beside what is
    // drawn.
    const Geometry g = geometry(rect, rightToLeft, qobject_cast<const QWidget*>(parent()));
    if (g.check.contains(pos))
        return RecordRowPart::check;
    if (g.menu.contains(pos))
        return RecordRowPart::menu;
    return RecordRowPart::body;
}

QString ProductCardDelegate::partText(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const
{
    const auto* view = qobject_cast<const QWidget*>(parent());
    const Geometry g = geometry(rect, rightToLeft, view);
    if (g.menu.contains(pos))
        return menuText();
    // The dot's place depends on fonts and text widths, so it can't be found without a view.
    // Widening by 4 on both sides lets a dot 8 pixels wide answer over 16.
    if (view && stockDotRect(g, record, rightToLeft, view).adjusted(-4, -4, 4, 4).contains(pos))
        return stockDotText(product_record::inStock(record));
    return {};
}

QStringList ProductCardDelegate::partNames(const Json& record) const
{
    return {stockDotText(product_record::inStock(record)), menuText()};
}

// Walks along the row as the paint methods do, without drawing. The order and amounts of the takes
// and skips must match theirs, otherwise the hover text drifts away from the visible dot.
QRect ProductCardDelegate::stockDotRect(const Geometry& g, const Json& record, bool rtl, const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const Fonts& f = fonts(view);
    const QSize statusSize = row_paint::pillSize(statusPill(record, c), f.pill);
    if (m_dense) {
        RowLine line(g.text, rtl);
        // The pill gets at most a third of the text area, as in paintDense: in 240 pixels a pill
        // of 100 is cut to 80, and the dot moves accordingly.
        line.takeEnd(qMin(statusSize.width(), g.text.width() / 3), statusSize.height());
        line.skipEnd(8);
        return line.takeEnd(dotSize);
    }
    RowLine bottom(g.bottom, rtl);
    bottom.takeEnd(statusSize.width(), statusSize.height());
    bottom.skipEnd(8);
    bottom.takeStart(18, 18);
    bottom.skipStart(4);
    // The same text as paintGrid draws, because its width decides where the dot comes: a product
    // with 12 variants has its dot further along than one with 2.
    const QString variants = AppFormatters::integer(product_record::variantCount(record)) + QStringLiteral(" وریانت");
    bottom.takeStart(qMin(QFontMetrics(f.small).horizontalAdvance(variants) + 2, bottom.restWidth()));
    bottom.skipStart(12);
    return bottom.takeStart(dotSize);
}

ProductCardDelegate::GridText ProductCardDelegate::gridText(const Geometry& g, const Json& record, bool rtl,
                                                            const QWidget* view) const
{
    const Fonts& f = fonts(view);
    const QRect& column = g.text;
    GridText t;
    t.nameFont = f.name;
    t.priceFont = f.price;
    int y = column.top();
    // The lines are stacked without a gap, one nameHeight apart, in the narrower column beside the
    // menu.
    for (const QString& line : wrappedLines(product_record::name(record), f.name, column.width(), maxNameLines, rtl)) {
        t.name.append({QRect(column.left(), y, column.width(), f.nameHeight), line});
        y += f.nameHeight;
    }
    // An unnamed product keeps the name's line, so every card reads alike.
    if (t.name.isEmpty())
        y += f.nameHeight;
    // Take a column and a menu that both start at 12, and a name line of 20. One line ends at 12 +
    // 20 + 2 = 34, but the menu needs 12 + 32 + 2 = 46, so the price goes to 46. Two lines reach
    // 54, and the price follows the name.
    y += lineGap;
    // Under the name and the menu, as wide as the card lets them: a whole
    // price ("۱,۲۵۰,۰۰۰ تومان") in a narrow card of three columns.
    y = qMax(y, g.menu.bottom() + 1 + lineGap);
    t.price = QRect(g.lines.left(), y, g.lines.width(), f.priceHeight);
    y += f.priceHeight + lineGap;
    t.type = QRect(g.lines.left(), y, g.lines.width(), f.smallHeight);
    return t;
}

QString ProductCardDelegate::accessibleText(const Json& record) const
{
    QStringList parts{product_record::name(record), product_record::priceLine(record),
                      product_record::stockLabel(record)};
    // As in statusPill, a status that is not a string is handed over as null, so the spoken and
    // the painted label agree.
    const Json& status = json::field(record, "status");
    parts << AppLabels::productStatus(status.is_string() ? status : Json());
    return parts.join(QStringLiteral("، "));
}

void ProductCardDelegate::paintThumb(QPainter* painter, const QRect& box, const Json& record, const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    // The clip path set for an image would cut off everything painted later; the restore at the
    // end removes it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(box), cardThumbRadius, cardThumbRadius);
    const std::optional<QString> url = product_record::thumbUrl(record);
    // The cache is asked for device pixels: a box 50 wide on a screen with ratio 1.5 requests 75,
    // which keeps the picture sharp.
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QImage image = url && !url->trimmed().isEmpty() && m_images
                             ? m_images->image(url->trimmed(), int(std::ceil(box.width() * ratio)))
                             : QImage();
    // A missing address, a missing cache and a null image from the cache all end in the same
    // placeholder.
    if (!image.isNull()) {
        painter->setClipPath(clip);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Fills the box without distortion: a 200 by 100 image in a box of 50 becomes 100 by 50,
        // is centred, and the clip cuts off the overhang at both sides.
        const QSizeF target = QSizeF(image.size()).scaled(QSizeF(box.size()), Qt::KeepAspectRatioByExpanding);
        const QRectF place(box.center().x() + 0.5 - target.width() / 2, box.center().y() + 0.5 - target.height() / 2,
                           target.width(), target.height());
        painter->drawImage(place, image);
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(c.surfaceContainerHighest);
        painter->drawPath(clip);
        const int iconSize = int(box.width() * 0.4);
        row_paint::drawIcon(painter, box, QStringLiteral("inventory_2"), iconSize, c.onSurfaceVariant);
    }
    painter->restore();
}

void ProductCardDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record,
                                   const RecordRowState& state, const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel, so that the one-pixel outline falls on whole pixels instead of
    // being smeared over two.
    const QRectF frame = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = AppTheme::cardRadius;
    painter->setPen(QPen(withAlpha(c.outlineVariant, 0.6), 1));
    painter->setBrush(state.selected ? withAlpha(c.secondaryContainer, 0.45) : c.surfaceContainerLow);
    painter->drawRoundedRect(frame, radius, radius);
    // A translucent layer over the background, so the colour of a selected card still shows
    // through. Pressed takes precedence when the card is hovered as well.
    if (state.pressed || state.hovered) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(withAlpha(c.onSurface, state.pressed ? 0.10 : 0.04));
        painter->drawRoundedRect(frame, radius, radius);
    }
    if (state.focused) {
        painter->setPen(QPen(c.primary, 2));
        painter->setBrush(Qt::NoBrush);
        // The two-pixel pen is centred on its path, so an inset of 1 keeps it within the card; the
        // smaller radius follows the rounded corner.
        painter->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    painter->restore();

    const Geometry g = geometry(rect, state.rightToLeft, view);
    const QSize box = row_paint::checkBoxSize(view);
    const QRect check(g.check.center().x() - box.width() / 2, g.check.center().y() - box.height() / 2, box.width(),
                      box.height());
    row_paint::checkBox(painter, check, state.selected, view, m_interactive);
    paintThumb(painter, g.thumb, record, view);
    // A delegate that is not interactive shows the menu icon faded.
    row_paint::drawIcon(painter, g.menu, QStringLiteral("more_vert"), menuIcon,
                        m_interactive ? c.onSurfaceVariant : withAlpha(c.onSurfaceVariant, 0.38));
    if (m_dense)
        paintDense(painter, g, record, state, view);
    else
        paintGrid(painter, g, record, state, view);
}

void ProductCardDelegate::paintDense(QPainter* painter, const Geometry& g, const Json& record,
                                     const RecordRowState& state, const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const Fonts& f = fonts(view);
    const bool rtl = state.rightToLeft;
    RowLine line(g.text, rtl);
    const Pill status = statusPill(record, c);
    const QSize statusSize = row_paint::pillSize(status, f.pill);
    // Drawn from the end edge inwards: pill, 8 pixels, dot. stockDotRect repeats these steps for
    // the dense form.
    row_paint::pill(painter, line.takeEnd(qMin(statusSize.width(), g.text.width() / 3), statusSize.height()), status,
                    f.pill, rtl);
    line.skipEnd(8);
    stockDot(painter, line.takeEnd(dotSize), product_record::inStock(record), c);
    line.skipEnd(10);
    const QRect column = line.rest();
    // Three lines and two gaps, centred as one block. With heights of 20, 18 and 16 it is 58 tall,
    // so in a column of 64 it starts 3 pixels down.
    const int height = f.nameHeight + f.priceHeight + f.smallHeight + 2 * lineGap;
    int y = column.top() + (column.height() - height) / 2;
    row_paint::text(painter, QRect(column.left(), y, column.width(), f.nameHeight), product_record::name(record), f.name,
                    c.text);
    y += f.nameHeight + lineGap;
    row_paint::text(painter, QRect(column.left(), y, column.width(), f.priceHeight), product_record::priceLine(record),
                    f.price, c.onSurfaceVariant);
    y += f.priceHeight + lineGap;
    row_paint::text(painter, QRect(column.left(), y, column.width(), f.smallHeight), product_record::detailsLine(record), f.small,
                    c.onSurfaceVariant);
}

void ProductCardDelegate::paintGrid(QPainter* painter, const Geometry& g, const Json& record,
                                    const RecordRowState& state, const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const Fonts& f = fonts(view);
    const bool rtl = state.rightToLeft;
    const GridText text = gridText(g, record, rtl, view);
    // The name is drawn directly because wrappedLines has already broken and cut it; the
    // single-line flag stops drawText from breaking it again.
    painter->setFont(text.nameFont);
    painter->setPen(c.text);
    for (const GridText::Line& line : text.name)
        painter->drawText(line.box, int(Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine), line.text);
    row_paint::text(painter, text.price, product_record::priceLine(record), f.price, c.onSurfaceVariant);
    const Json& type = json::field(record, "type");
    row_paint::text(painter, text.type, AppLabels::productType(type.is_string() ? type : Json()), f.small,
                    c.onSurfaceVariant);

    // From here to the dot, the sequence is the one stockDotRect repeats: pill from the end, then
    // icon, variant count and dot from the start.
    RowLine bottom(g.bottom, rtl);
    const Pill status = statusPill(record, c);
    const QSize statusSize = row_paint::pillSize(status, f.pill);
    row_paint::pill(painter, bottom.takeEnd(statusSize.width(), statusSize.height()), status, f.pill, rtl);
    bottom.skipEnd(8);
    row_paint::drawIcon(painter, bottom.takeStart(18, 18), QStringLiteral("layers"), 18, c.onSurfaceVariant);
    bottom.skipStart(4);
    const QString variants = AppFormatters::integer(product_record::variantCount(record)) + QStringLiteral(" وریانت");
    // The 2 extra pixels are part of the shared layout: stockDotRect adds them too. On a narrow
    // card the text is held to the width that is left.
    const int variantsWidth = QFontMetrics(f.small).horizontalAdvance(variants) + 2;
    row_paint::text(painter, bottom.takeStart(qMin(variantsWidth, bottom.restWidth())), variants, f.small,
                    c.onSurfaceVariant);
    bottom.skipStart(12);
    const bool inStock = product_record::inStock(record);
    stockDot(painter, bottom.takeStart(dotSize), inStock, c);
    bottom.skipStart(6);
    // Comes last and gets whatever width remains, so on a narrow card the stock label is squeezed
    // before the other items.
    row_paint::text(painter, bottom.rest(), product_record::stockLabel(record), f.small, inStock ? c.primary : c.error);
}

} // namespace orvanta::catalog
