/*
 * Measures, describes and paints one ticket row. rowHeight() and paintRow() work from the same
 * paddings, gaps and fonts, so a change to the layout in one has to be made in the other, or the
 * text no longer fits the row. Painting and the accessible text share titleOf() and subjectOf(),
 * which keeps what is read out equal to what is drawn.
 */
#include "features/support/ticket_row_delegate.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/row_painter.h"
#include "features/support/platform_ticket_labels.h"

#include <QPainter>
#include <QWidget>

namespace orvanta::support {

namespace {

using row_paint::RowLine;

constexpr int padH = 16;
constexpr int padV = 12;
constexpr int iconSize = 24;
constexpr int iconGap = 16;
constexpr int lineGap = 2;

QString subjectOf(const Json& ticket)
{
    return json::text(ticket, "subject");
}

} // namespace

TicketRowDelegate::TicketRowDelegate(QObject* parent)
    : RecordRowDelegate(parent)
{
}

TicketRowDelegate::~TicketRowDelegate() = default;

QString TicketRowDelegate::titleOf(const Json& ticket)
{
    // Beside a Persian digit a middle dot reads as zero.
    return AppFormatters::mendSeparators(QStringLiteral("#") + ticketNumberText(json::field(ticket, "number"))
                                         + QStringLiteral(" · ") + ticketStatusLabel(json::field(ticket, "status")));
}

// The subject gets a second line when its one-line width exceeds the text column. At a width of
// 400 the column is 400 - 32 - 24 - 16 = 328 pixels, so a subject of 350 takes two lines. The last
// pixel is the divider's.
int TicketRowDelegate::rowHeight(const Json& record, int width) const
{
    const AppTextStyles& text = row_paint::textStyles(this);
    const int body = row_paint::lineHeight(text.bodyMedium.font);
    const int available = width - 2 * padH - iconSize - iconGap;
    const int lines = QFontMetrics(text.bodyMedium.font).horizontalAdvance(subjectOf(record)) > available ? 2 : 1;
    return 2 * padV + row_paint::lineHeight(text.titleSmall.font) + lineGap + lines * body + 1;
}

QString TicketRowDelegate::accessibleText(const Json& record) const
{
    return titleOf(record) + QStringLiteral("، ") + subjectOf(record);
}

void TicketRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                 const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const AppTextStyles& text = row_paint::textStyles(this);
    if (state.hovered || state.pressed || state.focused) {
        QColor tint = c.onSurface;
        // A press tints twice as strongly as hover or focus, and wins when they coincide.
        tint.setAlphaF(state.pressed ? 0.10 : 0.05);
        painter->fillRect(rect, tint);
    }
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), c.outlineVariant);
    // The extra pixel off the bottom keeps the content clear of the divider drawn just above.
    RowLine line(rect.adjusted(padH, padV, -padH, -padV - 1), state.rightToLeft);
    // The icon and then the gap are taken off first, so that rest() is the text column.
    row_paint::drawIcon(painter, line.takeStart(iconSize, iconSize), QStringLiteral("confirmation_number"), iconSize,
                        c.onSurfaceVariant);
    line.skipStart(iconGap);
    const QRect column = line.rest();
    const int titleHeight = row_paint::lineHeight(text.titleSmall.font);
    row_paint::text(painter, QRect(column.left(), column.top(), column.width(), titleHeight), titleOf(record),
                    text.titleSmall.font, c.text);
    const QFont& body = text.bodyMedium.font;
    const int bodyHeight = row_paint::lineHeight(body);
    // QRect's bottom() is top + height - 1, hence the + 1 to get the full remaining height.
    const QRect subject(column.left(), column.top() + titleHeight + lineGap, column.width(), column.bottom() - column.top() - titleHeight - lineGap + 1);
    painter->setFont(body);
    painter->setPen(c.onSurfaceVariant);
    // The subject is shortened as one long line to nearly two column widths, 648 pixels for a
    // column of 328, and then wrapped into the two lines.
    const QString elided = QFontMetrics(body).elidedText(subjectOf(record), Qt::ElideRight, column.width() * 2 - 8);
    painter->drawText(subject.adjusted(0, 0, 0, 0).intersected(QRect(subject.topLeft(), QSize(subject.width(), 2 * bodyHeight))),
                      int(Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap), elided);
}

} // namespace orvanta::support
