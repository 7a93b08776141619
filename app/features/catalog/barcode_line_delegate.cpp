/*
 * Paints one line of the label sheet straight from its JSON record and tells which part of it a
 * point hits. boxes() is the single source of the geometry: paintRow draws into its rectangles and
 * partAt tests against them, so a button reacts where it is seen. rowHeight adds up the same text
 * lines that paintRow draws, and the two must change together. Fonts and their measured heights
 * come from a cache filled by makeFonts.
 */
#include "features/catalog/barcode_line_delegate.h"

#include "core/l10n/app_formatters.h"

#include "core/widgets/app_context.h"
#include "core/widgets/row_painter.h"

#include <QPainter>
#include <QWidget>

namespace orvanta::catalog {

namespace {

using row_paint::RowLine;

constexpr int padH = 12;
constexpr int padV = 10;
constexpr int buttonSize = 32;
constexpr int copiesWidth = 44;
constexpr int lineGap = 2;

// Works on a copy, so the theme's colour keeps its own alpha.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// A record without a usable number counts as one copy, both on screen and in the accessible text.
qint64 copiesOf(const Json& record)
{
    return json::integer(json::field(record, "copies")).value_or(1);
}

} // namespace

BarcodeLineDelegate::BarcodeLineDelegate(QObject* parent)
    : RecordRowDelegate(parent)
{
}

BarcodeLineDelegate::~BarcodeLineDelegate() = default;

BarcodeLineDelegate::Fonts BarcodeLineDelegate::makeFonts(const AppTextStyles& text)
{
    Fonts f;
    f.name = text.bodyMedium.font;
    f.name.setWeight(QFont::Bold);
    f.small = text.bodySmall.font;
    f.copies = text.titleSmall.font;
    f.copies.setWeight(QFont::Bold);
    f.copies.setUnderline(true);
    // Measured after the weight is set, so the height belongs to the bold font that is drawn.
    f.nameHeight = row_paint::lineHeight(f.name);
    f.smallHeight = row_paint::lineHeight(f.small);
    return f;
}

QString BarcodeLineDelegate::metaLine(const Json& record)
{
    QString barcode = json::text(record, "barcode");
    if (barcode.isEmpty())
        barcode = QStringLiteral("تولید خودکار");
    return QStringLiteral("بارکد: ") + barcode + QStringLiteral(" | موجودی: ") + QString::number(json::integer(json::field(record, "stock")).value_or(0));
}

// With a name line of 20 and small lines of 16 the row is 20 + 20 + 2 + 16 = 58 high, and 76 with
// a variant. It does not go below 52, the button plus its padding. The width plays no part, as
// each text gets one line.
int BarcodeLineDelegate::rowHeight(const Json& record, int) const
{
    const Fonts& f = fonts();
    int height = 2 * padV + f.nameHeight + lineGap + f.smallHeight;
    if (!json::text(record, "variant_label").isEmpty())
        height += lineGap + f.smallHeight;
    return qMax(height, buttonSize + 2 * padV);
}

// Takes from the end inwards, so plus is outermost and the reading order is minus, copies, plus.
// The three boxes and the gap use 32 + 44 + 32 + 12 = 120 pixels, and the text gets the rest.
BarcodeLineDelegate::Boxes BarcodeLineDelegate::boxes(const QRect& rect, bool rightToLeft) const
{
    RowLine line(rect.adjusted(padH, padV, -padH, -padV), rightToLeft);
    Boxes b;
    b.plus = line.takeEnd(buttonSize, buttonSize);
    b.copies = line.takeEnd(copiesWidth, buttonSize);
    b.minus = line.takeEnd(buttonSize, buttonSize);
    line.skipEnd(12);
    b.text = line.rest();
    return b;
}

// Ignores the record: minus is reported at one copy too, although paintRow draws it pale there, so
// the lower limit is not applied here.
RecordRowPart BarcodeLineDelegate::partAt(const Json&, const QRect& rect, const QPoint& pos, bool rightToLeft) const
{
    const Boxes b = boxes(rect, rightToLeft);
    if (b.minus.contains(pos))
        return minusPart;
    if (b.copies.contains(pos))
        return copiesPart;
    if (b.plus.contains(pos))
        return plusPart;
    return RecordRowPart::body;
}

QString BarcodeLineDelegate::accessibleText(const Json& record) const
{
    QStringList parts{json::text(record, "product_name")};
    if (const QString label = json::text(record, "variant_label"); !label.isEmpty())
        parts << label;
    parts << metaLine(record) << QStringLiteral("تعداد: ") + QString::number(copiesOf(record));
    return parts.join(QStringLiteral("، "));
}

void BarcodeLineDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record,
                                   const RecordRowState& state, const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const Fonts& f = fonts();
    // A record without "line" counts as the first and gets no divider.
    if (json::integer(json::field(record, "line")).value_or(1) > 1) {
        painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), c.outlineVariant);
    }
    // Starts one pixel lower to leave the divider uncovered. Pressed wins over hovered when both
    // hold.
    if (state.hovered || state.pressed)
        painter->fillRect(rect.adjusted(0, 1, 0, 0), withAlpha(c.onSurface, state.pressed ? 0.08 : 0.03));
    const Boxes b = boxes(rect, state.rightToLeft);
    const qint64 copies = copiesOf(record);
    row_paint::drawIcon(painter, b.minus, QStringLiteral("remove_circle_outline"), 22,
                        copies > 1 ? c.primary : withAlpha(c.onSurfaceVariant, 0.38));
    row_paint::text(painter, b.copies, QString::number(copies), f.copies, c.text, Qt::AlignHCenter);
    row_paint::drawIcon(painter, b.plus, QStringLiteral("add_circle_outline"), 22, c.primary);

    int y = b.text.top();
    row_paint::text(painter, QRect(b.text.left(), y, b.text.width(), f.nameHeight), json::text(record, "product_name"),
                    f.name, c.text);
    y += f.nameHeight + lineGap;
    // Without a variant y stays put and the barcode line moves up, matching the height rowHeight
    // left out.
    if (const QString label = json::text(record, "variant_label"); !label.isEmpty()) {
        row_paint::text(painter, QRect(b.text.left(), y, b.text.width(), f.smallHeight), label, f.small,
                        c.onSurfaceVariant);
        y += f.smallHeight + lineGap;
    }
    row_paint::text(painter, QRect(b.text.left(), y, b.text.width(), f.smallHeight), metaLine(record), f.small,
                    c.onSurfaceVariant);
}

} // namespace orvanta::catalog
