/*
 * Draws one customer as a flat list row: a round initial, a title and a smaller line of details
 * under it, mirrored when the row state asks for right to left. Two static helpers build the title
 * and the line, and both the painting and the accessible text go through them, so a change there
 * shows in both. The row's height and the painting work out the text block from the same margins
 * and line heights, so these have to change together.
 */
#include "features/bots/audience_row_delegate.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/embedded_record_list.h"
#include "core/widgets/row_painter.h"

#include <QPainter>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace orvanta::bots {

namespace {

constexpr int marginH = 8;
constexpr int marginV = 8;
constexpr int avatar = 36;
constexpr int gap = 12;

// The first letter as a reader sees it (a whole grapheme).
QString firstLetter(const QString& name)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    // An empty name has no further boundary: the call gives -1 and left(1) returns an empty
    // string. A letter with one combining mark has its boundary at 2, so both stay together.
    const qsizetype next = finder.toNextBoundary();
    return next > 0 ? name.left(next) : name.left(1);
}

} // namespace

QString AudienceRowDelegate::titleOf(const Json& customer)
{
    const QString name = json::text(customer, "name").trimmed();
    return name.isEmpty() ? QStringLiteral("بدون نام") : name;
}

QString AudienceRowDelegate::lineOf(const Json& customer)
{
    // Read left to right, part after part: each part is an isolate of its
    // own, its value too, so "چت: " stays before its id ("-1001234" keeps its
    // sign) and the Persian labels never join into one right-to-left run.
    const auto labelled = [](const QString& label, const QString& value) {
        return AppFormatters::leftToRight(label + AppFormatters::leftToRight(value));
    };
    QStringList parts;
    // Without a phone the line simply starts with the chat id, so no separator is left hanging.
    if (const QString phone = json::text(customer, "phone").trimmed(); !phone.isEmpty())
        parts << AppFormatters::leftToRight(phone);
    parts << labelled(QStringLiteral("چت: "), json::text(customer, "external_id"));
    const Json& orders = json::field(customer, "orders_count");
    parts << labelled(QStringLiteral("سفارش: "), orders.is_null() ? QStringLiteral("0") : json::text(orders));
    return parts.join(QStringLiteral(" · "));
}

int AudienceRowDelegate::rowHeight(const Json&, int) const
{
    const AppTextStyles& text = row_paint::textStyles(this);
    const int lines = row_paint::lineHeight(text.bodyLarge.font) + 2 + row_paint::lineHeight(text.bodySmall.font);
    // The avatar sets the least height: text lines of 30 together give 16 + 36 = 52, lines of 44
    // give 60.
    return 2 * marginV + qMax(avatar, lines);
}

void AudienceRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                   const QWidget* view) const
{
    const AppThemeData& theme = AppContext::of(view).theme();
    const AppColors& c = theme.colors;
    paintFlatRow(painter, rect, state, c, true);
    const QRect content = rect.adjusted(marginH, marginV, -marginH, -marginV);
    const bool rtl = state.rightToLeft;
    // QRect::right() is the last pixel inside, hence the + 1: content from 8 to 107 puts the
    // circle at 72 to 107.
    const QRect circle(rtl ? content.right() - avatar + 1 : content.left(), content.top() + (content.height() - avatar) / 2, avatar, avatar);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(c.primaryContainer);
    painter->drawEllipse(circle);
    painter->restore();
    // The raw name is read here, not titleOf(), so a nameless customer gets "?" and not the
    // placeholder's first letter.
    const QString name = json::text(record, "name").trimmed();
    const QFont& titleFont = theme.text.bodyLarge.font;
    const QFont& smallFont = theme.text.bodySmall.font;
    row_paint::text(painter, circle, name.isEmpty() ? QStringLiteral("?") : firstLetter(name), theme.text.titleSmall.font,
                    c.onPrimaryContainer, Qt::AlignCenter);
    const QRect text = rtl ? QRect(content.left(), content.top(), content.width() - avatar - gap, content.height())
                           : QRect(circle.right() + 1 + gap, content.top(), content.width() - avatar - gap, content.height());
    const int lines = row_paint::lineHeight(titleFont) + 2 + row_paint::lineHeight(smallFont);
    int y = text.top() + (text.height() - lines) / 2;
    row_paint::text(painter, QRect(text.left(), y, text.width(), row_paint::lineHeight(titleFont)), titleOf(record), titleFont, c.text);
    y += row_paint::lineHeight(titleFont) + 2;
    // Phone, chat id and count read left to right whatever the page's direction.
    painter->save();
    painter->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute fixes the physical side, which keeps the line on the avatar's side in both
    // directions.
    row_paint::text(painter, QRect(text.left(), y, text.width(), row_paint::lineHeight(smallFont)), lineOf(record), smallFont,
                    c.onSurfaceVariant, rtl ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft | Qt::AlignAbsolute);
    painter->restore();
}

QString AudienceRowDelegate::accessibleText(const Json& record) const
{
    return titleOf(record) + QStringLiteral("، ") + lineOf(record);
}

} // namespace orvanta::bots
