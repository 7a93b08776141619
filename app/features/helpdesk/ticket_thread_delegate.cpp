#include "features/helpdesk/ticket_thread_delegate.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/row_painter.h"
#include "features/helpdesk/helpdesk_labels.h"

#include <QPainter>
#include <QWidget>

namespace orvanta::helpdesk {

namespace {

constexpr int padding = 12;
constexpr int radius = 12;
constexpr int lineGap = 4;
constexpr int lockSize = 14;
constexpr double widthShare = 0.85;

const QColor noteFill(0xFF, 0xF8, 0xE1);
const QColor noteBorder(0xFF, 0xB3, 0x00);
const QColor noteText(0x6D, 0x4C, 0x41);

QString bodyOf(const Json& message)
{
    return json::text(message, "body");
}

QString timeOf(const Json& message)
{
    return AppFormatters::jalaliFromIso(json::field(message, "created_at"), true);
}

int textFlags()
{
    return int(Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap);
}

} // namespace

TicketThreadDelegate::TicketThreadDelegate(QObject* parent)
    : RecordRowDelegate(parent)
{
    setRowGap(12);
}

TicketThreadDelegate::~TicketThreadDelegate() = default;

void TicketThreadDelegate::setTicket(const Json& ticket)
{
    Json light = Json::object();
    light["customer"] = json::field(ticket, "customer");
    m_ticket = std::move(light);
}

QSize TicketThreadDelegate::bubbleSize(const Json& message, int rowWidth) const
{
    const AppTextStyles& text = row_paint::textStyles(this);
    const int maxInner = qMax(40, int(rowWidth * widthShare) - 2 * padding);
    const QSize body = row_paint::wrappedTextSize(text.bodyMedium.font, bodyOf(message), maxInner, textFlags());
    const bool note = helpdesk::messageKind(message) == helpdesk::MessageKind::note;
    const int caption = QFontMetrics(text.labelSmall.font).horizontalAdvance(helpdesk::messageCaption(message, m_ticket)) + (note ? lockSize + 4 : 0);
    const int time = QFontMetrics(text.labelSmall.font).horizontalAdvance(timeOf(message));
    const int inner = qMin(maxInner, qMax(body.width(), qMax(caption, time)));
    const int small = row_paint::lineHeight(text.labelSmall.font);
    const int height = small + lineGap + qMax(body.height(), row_paint::lineHeight(text.bodyMedium.font)) + lineGap + small;
    return {inner + 2 * padding, height + 2 * padding};
}

QRect TicketThreadDelegate::bubbleRect(const Json& message, const QRect& row) const
{
    const QSize size = bubbleSize(message, row.width());
    // Absolute sides: the customer on the right, the store's side on the left.
    const bool customer = helpdesk::messageKind(message) == helpdesk::MessageKind::customer;
    const int x = customer ? row.right() + 1 - size.width() : row.left();
    return {x, row.top(), size.width(), size.height()};
}

int TicketThreadDelegate::rowHeight(const Json& record, int width) const
{
    return bubbleSize(record, width).height();
}

QString TicketThreadDelegate::accessibleText(const Json& record) const
{
    return helpdesk::messageCaption(record, m_ticket) + QStringLiteral(": ") + bodyOf(record);
}

void TicketThreadDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState&,
                                    const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const AppTextStyles& text = row_paint::textStyles(this);
    const QRect bubble = bubbleRect(record, rect);
    const helpdesk::MessageKind kind = helpdesk::messageKind(record);
    QColor fill = c.surfaceContainerHighest;
    QColor foreground = c.onSurface;
    QColor captionColor = c.primary;
    if (kind == helpdesk::MessageKind::customer) {
        fill = c.primaryContainer;
        foreground = c.onPrimaryContainer;
        captionColor = c.onPrimaryContainer;
    } else if (kind == helpdesk::MessageKind::note) {
        fill = noteFill;
        foreground = noteText;
        captionColor = noteText;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(kind == helpdesk::MessageKind::note ? QPen(noteBorder, 1) : QPen(Qt::NoPen));
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(bubble).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->restore();

    const QRect inner = bubble.adjusted(padding, padding, -padding, -padding);
    const int small = row_paint::lineHeight(text.labelSmall.font);
    row_paint::RowLine caption(QRect(inner.left(), inner.top(), inner.width(), small), view->layoutDirection() == Qt::RightToLeft);
    if (kind == helpdesk::MessageKind::note) {
        row_paint::drawIcon(painter, caption.takeStart(lockSize, lockSize), QStringLiteral("lock"), lockSize, captionColor);
        caption.skipStart(4);
    }
    row_paint::text(painter, caption.rest(), helpdesk::messageCaption(record, m_ticket), text.labelSmall.font, captionColor);
    painter->setFont(text.bodyMedium.font);
    painter->setPen(foreground);
    const QRect body = inner.adjusted(0, small + lineGap, 0, -(small + lineGap));
    // A message reads in its own script's direction (an English reply keeps
    // its full stop at its end).
    const QString message = bodyOf(record);
    painter->save();
    painter->setLayoutDirection(message.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    painter->drawText(body, textFlags(), message);
    painter->restore();
    row_paint::text(painter, QRect(inner.left(), inner.bottom() + 1 - small, inner.width(), small), timeOf(record), text.labelSmall.font,
                    foreground, Qt::AlignLeft | Qt::AlignAbsolute);
}

} // namespace orvanta::helpdesk
