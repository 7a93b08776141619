/*
 * Draws one product card per record: a thumbnail row with heading, source, chip and edit icon,
 * then name, description, price and outcome stacked below it. The height is computed in one method
 * and the painting done in another, and both walk the same blocks with the same fonts, gaps and
 * line limits. A block added or resized in one therefore has to change in the other, or the text
 * no longer fits its row. Fonts and their line heights are measured on first use and shared by
 * both.
 */
#include "features/catalog/product_import/review_card_delegate.h"

#include "core/widgets/app_context.h"
#include "core/widgets/row_painter.h"
#include "features/catalog/product_import/import_hit_delegate.h"

#include <QPainter>
#include <QWidget>

namespace orvanta::catalog {

namespace {

constexpr int cardPadding = 16;
constexpr int cardGap = 16;
constexpr int reviewLineGap = 4;
constexpr int reviewEditIcon = 20;
// Line limits used for both measuring and painting; the outcome's limit of 2 is written out in
// each of the two methods instead.
constexpr int nameLines = 2;
constexpr int descriptionLines = 3;

} // namespace

ReviewCardDelegate::ReviewCardDelegate(ImportRemoteImage* images, QObject* parent)
    : RecordRowDelegate(parent)
    , m_images(images)
{
}

ReviewCardDelegate::~ReviewCardDelegate() = default;

// Fills the cache from the theme of whichever view asks first; later calls return the stored set
// without looking at their argument.
const ReviewCardDelegate::Fonts& ReviewCardDelegate::fonts(const QWidget* view) const
{
    if (!m_fonts) {
        const AppTextStyles& text = AppContext::of(view).theme().text;
        Fonts f;
        f.heading = text.titleSmall.font;
        f.small = text.bodySmall.font;
        f.name = text.titleMedium.font;
        f.body = text.bodyMedium.font;
        f.pill = row_paint::pillFont(text.bodySmall.font);
        f.headingHeight = row_paint::lineHeight(f.heading);
        f.smallHeight = row_paint::lineHeight(f.small);
        f.nameHeight = row_paint::lineHeight(f.name);
        f.bodyHeight = row_paint::lineHeight(f.body);
        // A one-letter pill is enough here because only its height is read.
        f.pillHeight = row_paint::pillSize(row_paint::Pill{QStringLiteral("x"), {}, {}, {}}, f.pill).height();
        m_fonts = f;
    }
    return *m_fonts;
}

int ReviewCardDelegate::textWidth(int width) const
{
    // At a card width of 360 this gives 360 - 32 = 328; at 60 the floor of 40 replaces 28, so
    // wrapping never gets a zero or negative width.
    return qMax(40, width - 2 * cardPadding);
}

// Fixed part is thumbSide + 44. A two-line name with a price and nothing else adds 2 * nameHeight
// + 4 + bodyHeight.
int ReviewCardDelegate::rowHeight(const Json& record, int width) const
{
    // No view is passed in when measuring, so the parent stands in for it.
    const Fonts& f = fonts(qobject_cast<const QWidget*>(parent()));
    const int text = textWidth(width);
    int height = 2 * cardPadding + thumbSide + 12;
    // An empty name still takes one line, as it does when painted.
    height += qMax(1, wrappedLines(json::text(record, "name"), f.name, text, nameLines)) * f.nameHeight;
    const int description = wrappedLines(json::text(record, "description"), f.body, text, descriptionLines);
    if (description > 0)
        height += reviewLineGap + description * f.bodyHeight;
    if (!json::text(record, "price").isEmpty())
        height += reviewLineGap + f.bodyHeight;
    if (const QString outcome = json::text(record, "outcome"); !outcome.isEmpty())
        height += reviewLineGap + wrappedLines(outcome, f.small, text, 2) * f.smallHeight;
    return height;
}

// Joins the non-empty parts in reading order with an Arabic comma, so a missing price or outcome
// leaves no stray separator.
QString ReviewCardDelegate::accessibleText(const Json& record) const
{
    QStringList parts;
    for (const char* key : {"heading", "name", "price", "outcome"}) {
        if (const QString part = json::text(record, key); !part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral("، "));
}

void ReviewCardDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                  const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const Fonts& f = fonts(view);
    const bool rtl = state.rightToLeft;
    row_paint::cardFrame(painter, rect, state, c, 1);

    const QRect inner = rect.adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding);
    // Space is taken from both ends of this line, thumbnail at the start and edit icon at the end,
    // and the text column gets what remains. With rtl passed in, the sides follow the layout
    // direction.
    row_paint::RowLine top(QRect(inner.left(), inner.top(), inner.width(), thumbSide), rtl);
    paintImportThumb(painter, top.takeStart(thumbSide, thumbSide), m_images, json::text(record, "image"), view,
                     QStringLiteral("image_not_supported"));
    top.skipStart(cardGap);
    row_paint::drawIcon(painter, top.takeEnd(reviewEditIcon + 8, reviewEditIcon + 8), QStringLiteral("edit"), reviewEditIcon, c.onSurfaceVariant);
    top.skipEnd(8);
    const QRect column = top.rest();
    int y = column.top();
    row_paint::text(painter, QRect(column.left(), y, column.width(), f.headingHeight), json::text(record, "heading"),
                    f.heading, c.text);
    y += f.headingHeight + 2;
    row_paint::text(painter, QRect(column.left(), y, column.width(), f.smallHeight), json::text(record, "source"), f.small,
                    c.onSurfaceVariant);
    y += f.smallHeight + reviewLineGap;
    if (const QString chip = json::text(record, "chip"); !chip.isEmpty()) {
        const row_paint::Pill pill{chip, c.secondaryContainer, c.onSecondaryContainer, QStringLiteral("layers")};
        const QSize size = row_paint::pillSize(pill, f.pill);
        row_paint::RowLine chipLine(QRect(column.left(), y, column.width(), size.height()), rtl);
        // A chip wider than the column is narrowed to it, keeping it clear of the edit icon.
        row_paint::pill(painter, chipLine.takeStart(qMin(size.width(), column.width()), size.height()), pill, f.pill, rtl);
    }

    const int width = textWidth(rect.width());
    // Restarts below the thumbnail, however far the column beside it got. Heading, source and chip
    // must fit within thumbSide, since the row height does not count them.
    y = inner.top() + thumbSide + 12;
    // The rectangle allows the full two lines, but y moves only by the lines actually used, at
    // least one, so the next block follows closely.
    y += qMax(1, paintWrapped(painter, QRect(inner.left(), y, width, nameLines * f.nameHeight), json::text(record, "name"),
                              f.name, c.text, nameLines, rtl))
         * f.nameHeight;
    const QString description = json::text(record, "description");
    if (!description.isEmpty()) {
        y += reviewLineGap;
        y += paintWrapped(painter, QRect(inner.left(), y, width, descriptionLines * f.bodyHeight), description, f.body,
                          c.onSurfaceVariant, descriptionLines, rtl)
             * f.bodyHeight;
    }
    if (const QString price = json::text(record, "price"); !price.isEmpty()) {
        y += reviewLineGap;
        row_paint::text(painter, QRect(inner.left(), y, width, f.bodyHeight), price, f.body, c.text);
        y += f.bodyHeight;
    }
    if (const QString outcome = json::text(record, "outcome"); !outcome.isEmpty()) {
        y += reviewLineGap;
        // Only a value equal to true selects the error colour; otherwise the outcome is drawn in
        // the primary colour.
        const bool failed = json::field(record, "failed") == true;
        paintWrapped(painter, QRect(inner.left(), y, width, 2 * f.smallHeight), outcome, f.small,
                     failed ? c.error : c.primary, 2, rtl);
    }
}

} // namespace orvanta::catalog
