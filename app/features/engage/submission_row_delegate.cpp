/*
 * Draws a submission card whose height follows its text. layout() decides every position:
 * rowHeight() keeps only the height from it, and paintRow() paints into its rectangles. Line
 * breaks are worked out again when painting, so measuring and painting must use the same text,
 * font and width. The functions that build the date, customer and answer texts serve both the card
 * and accessibleText(), which keeps the spoken wording in step with the drawn one.
 */
#include "features/engage/submission_row_delegate.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/theme/app_theme.h"
#include "features/engage/engage_models.h"
#include "features/engage/engage_widgets.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

#include <cmath>

namespace orvanta::engage {

namespace {

using row_paint::RowLine;

constexpr int cardPad = 12;
constexpr int lineGap = 4;
constexpr int sectionGap = 8;
constexpr int dateGap = 12;
constexpr int chipPadH = 8;
constexpr int chipPadV = 4;
constexpr int chipGap = 6;
constexpr int chipRowGap = 6;
constexpr qreal chipRadius = 8;

// Breaks text into lines no wider than width: between words, or inside a
// word longer than a line. Cards are measured and painted through it, so a
// card is as tall as what it paints.
void breakLines(QTextLayout& layout, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The text's own direction is used, not that of the row, so a Latin answer in a right-to-left
    // card still reads left to right.
    option.setTextDirection(layout.text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // Lines are set against the left edge whatever their direction; paintWrapped() moves
    // right-to-left ones afterwards.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the height is read, because this is the step that fits
        // text into the line. At least 1 is used for rows narrower than their padding.
        line.setLineWidth(qMax(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

struct Wrapped
{
    QStringList lines;
    QSize size;
};

Wrapped wrapText(const QFont& font, const QString& text, int width)
{
    QTextLayout layout(text, font);
    breakLines(layout, width);
    Wrapped out;
    qreal widest = 0;
    qreal height = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        out.lines << text.mid(line.textStart(), line.textLength());
        widest = qMax(widest, line.naturalTextWidth());
        height += line.height();
    }
    // Fractions are rounded up so the last pixel is not cut: a widest line of 83.2 gives 84. The
    // cap at width keeps that rounding, or an overhanging line, from widening the box past its
    // room.
    out.size = QSize(qMin(width, int(std::ceil(widest))), int(std::ceil(height)));
    return out;
}

// Paints text as wrapText() laid it out in box, each line at the edge its
// direction starts from.
void paintWrapped(QPainter* painter, const QRect& box, int width, const QString& text, const QFont& font, const QColor& color)
{
    QTextLayout layout(text, font);
    // width is what the text was measured with and can be larger than the box, which is shrunk to
    // the widest line. Breaking by the box instead could give other lines than those measured.
    breakLines(layout, width);
    const bool rtl = text.isRightToLeft();
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        // Lines shorter than the box are pushed to its right edge when the text runs right to
        // left: a line of 70 in a box of 100 starts at 30.
        line.setPosition(QPointF(rtl ? box.width() - line.naturalTextWidth() : 0, line.y()));
    }
    painter->save();
    painter->setPen(color);
    // The layout carries its own font, so only the pen has to be set on the painter.
    layout.draw(painter, box.topLeft());
    painter->restore();
}

} // namespace

SubmissionRowDelegate::SubmissionRowDelegate(QObject* parent)
    : RecordRowDelegate(parent)
{
    setRowGap(8);
}

SubmissionRowDelegate::~SubmissionRowDelegate() = default;

SubmissionRowDelegate::Fonts SubmissionRowDelegate::makeFonts(const AppTextStyles& text)
{
    Fonts f;
    f.title = row_paint::weighted(text.titleSmall.font, QFont::Bold);
    f.body = text.bodyMedium.font;
    f.small = text.bodySmall.font;
    f.chip = text.labelMedium.font;
    // Only the title needs a stored line height, since it stays on one line; the customer and the
    // chips are measured by wrapText().
    f.titleHeight = row_paint::lineHeight(f.title);
    return f;
}

QString SubmissionRowDelegate::dateOf(const Json& record)
{
    // A null date gives an empty text, and layout() then leaves the whole header line to the
    // title.
    if (json::field(record, "created_at").is_null())
        return {};
    // The day in the screen's calendar; text that is no date shows as it came.
    return AppFormatters::dateFromIso(json::text(record, "created_at"));
}

QString SubmissionRowDelegate::customerText(const Json& record)
{
    // A name as the customer typed it ("@name", "+98 …") keeps its order in a Persian line.
    const QString name = json::text(record, "customer_name").simplified();
    // simplified() reduces a name of blanks to nothing, so such a record gets no customer line.
    return name.isEmpty() ? QString() : tr2(u"مشتری: ", u"Customer: ") + AppFormatters::isolated(name);
}

// Line breaks inside an answer become spaces, so a chip wraps by width alone: " Colour " with
// "dark", a line break and "blue" reads "Colour: dark blue". Isolating the value keeps its
// character order apart from the label's.
QString SubmissionRowDelegate::answerText(const QString& label, const QString& value)
{
    return label.simplified() + QStringLiteral(": ") + AppFormatters::isolated(value.simplified());
}

QStringList SubmissionRowDelegate::answerTexts(const Json& record)
{
    QStringList texts;
    const Json& answers = json::field(record, "answers");
    // Answers that are not an object give no chips, and entries that are not objects are skipped.
    if (answers.is_object())
        for (const auto& [key, answer] : answers.items())
            if (answer.is_object())
                texts << answerText(json::text(answer, "label"), json::text(answer, "value"));
    return texts;
}

// Places header, customer and chips from the top down. The height of rect is not used, and
// direction changes only horizontal positions, so the resulting height depends on the record, the
// width and the fonts.
SubmissionRowDelegate::Card SubmissionRowDelegate::layout(const Json& record, const QRect& rect, bool rtl) const
{
    const Fonts& f = fonts();
    Card card;
    const QRect inner = rect.adjusted(cardPad, cardPad, -cardPad, -cardPad);
    int y = inner.top();

    RowLine header(QRect(inner.left(), y, inner.width(), f.titleHeight), rtl);
    // The date is taken first at its measured width and the title gets the rest, so a long title
    // cannot push the date out.
    if (const QString date = dateOf(record); !date.isEmpty()) {
        card.date = header.takeEnd(QFontMetrics(f.small).horizontalAdvance(date) + 1);
        header.skipEnd(dateGap);
    }
    card.title = header.rest();
    y += f.titleHeight;

    if (const QString customer = customerText(record); !customer.isEmpty()) {
        y += lineGap;
        const Wrapped line = wrapText(f.body, customer, inner.width());
        // Spans the full width here; paintRow() narrows it to the text and picks the side.
        card.customer = QRect(inner.left(), y, inner.width(), line.size.height());
        y += line.size.height();
    }

    const QStringList texts = answerTexts(record);
    if (!texts.isEmpty()) {
        y += sectionGap;
        const int textWidth = inner.width() - 2 * chipPadH;
        int x = 0;
        int lineTop = y;
        int lineHeight = 0;
        for (const QString& text : texts) {
            const Wrapped wrapped = wrapText(f.chip, text, textWidth);
            const QSize size(wrapped.size.width() + 2 * chipPadH, wrapped.size.height() + 2 * chipPadV);
            // A chip moves to a new row when it would cross the edge, but the first in a row
            // stays, so a full-width chip leaves no empty row above it. In a width of 300, chips
            // of 140 and 150 end at 296 and share a row; the next one would start at 302 and
            // wraps.
            if (x > 0 && x + size.width() > inner.width()) {
                x = 0;
                lineTop += lineHeight + chipRowGap;
                lineHeight = 0;
            }
            // x counts from the starting side. With inner covering 12 to 311, a first chip of
            // width 100 sits at 12 left to right, and at 312 - 100 = 212 right to left.
            const int left = rtl ? inner.right() + 1 - x - size.width() : inner.left() + x;
            card.chips << Chip{text, QRect(left, lineTop, size.width(), size.height()), wrapped.lines};
            x += size.width() + chipGap;
            // The tallest chip sets how far the next row moves down; shorter ones stay aligned at
            // the top.
            lineHeight = qMax(lineHeight, size.height());
        }
        // lineTop moves only at a row break, so the height of the last row is added here.
        y = lineTop + lineHeight;
    }
    card.height = y + cardPad - rect.top();
    return card;
}

int SubmissionRowDelegate::rowHeight(const Json& record, int width) const
{
    // A rect of no height will do, as layout() works the height out itself.
    return layout(record, QRect(0, 0, width, 0), false).height;
}

void SubmissionRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state, const QWidget* view) const
{
    const Fonts& f = fonts();
    const AppColors& c = AppContext::of(view).colors();
    const Card card = layout(record, rect, state.rightToLeft);
    row_paint::cardFrame(painter, rect, state, c, 1);
    row_paint::text(painter, card.title, submissionTitle(record, AppFormatters::isFa()), f.title, c.onSurface);
    if (!card.date.isEmpty())
        row_paint::text(painter, card.date, dateOf(record), f.small, c.onSurfaceVariant);
    if (!card.customer.isEmpty()) {
        const QString customer = customerText(record);
        QRect box = card.customer;
        box.setWidth(wrapText(f.body, customer, card.customer.width()).size.width());
        // The row's direction picks the side the customer block sits on, while the text's own
        // direction picks the edge its lines start from.
        if (state.rightToLeft)
            box.moveRight(card.customer.right());
        paintWrapped(painter, box, card.customer.width(), customer, f.body, c.primary);
    }
    // Must equal the text width in layout(), or chips would break into other lines than the ones
    // their boxes were sized for.
    const int textWidth = rect.width() - 2 * cardPad - 2 * chipPadH;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(c.secondaryContainer);
    for (const Chip& chip : card.chips)
        painter->drawRoundedRect(QRectF(chip.box), chipRadius, chipRadius);
    painter->restore();
    for (const Chip& chip : card.chips)
        paintWrapped(painter, chip.box.adjusted(chipPadH, chipPadV, -chipPadH, -chipPadV), textWidth, chip.text, f.chip, c.onSecondaryContainer);
}

QString SubmissionRowDelegate::accessibleText(const Json& record) const
{
    QStringList parts{submissionTitle(record, AppFormatters::isFa())};
    if (const QString date = dateOf(record); !date.isEmpty())
        parts << date;
    if (const QString customer = customerText(record); !customer.isEmpty())
        parts << customer;
    parts << answerTexts(record);
    return parts.join(QStringLiteral("، "));
}

} // namespace orvanta::engage
