/*
 * Draws a ticket's messages as chat bubbles whose side and colours tell the customer, the staff
 * and internal notes apart. Measuring and painting both go through messageOf, fontsOf and
 * bubbleSize, so the height given to the list fits the bubble drawn later. Captions depend on the
 * ticket's customer, so setTicket has to come before the rows are measured.
 */
#include "features/helpdesk/ticket_thread_delegate.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/chat_bubble.h"
#include "core/widgets/row_painter.h"
#include "features/helpdesk/helpdesk_labels.h"

#include <QWidget>

namespace orvanta::helpdesk {

namespace {

constexpr double widthShare = 0.85;

// Notes keep these fixed colours whatever the theme, while the other kinds take theirs from
// AppColors.
const QColor noteFill(0xFF, 0xF8, 0xE1);
const QColor noteBorder(0xFF, 0xB3, 0x00);
const QColor noteText(0x6D, 0x4C, 0x41);

QString bodyOf(const Json& message)
{
    return json::text(message, "body");
}

chat_bubble::MessageFonts fontsOf(const AppTextStyles& text)
{
    return {.small = text.labelSmall.font, .body = text.bodyMedium.font};
}

} // namespace

TicketThreadDelegate::TicketThreadDelegate(QObject* parent)
    : RecordRowDelegate(parent)
{
    setRowGap(12);
}

TicketThreadDelegate::~TicketThreadDelegate() = default;

// Keeps the customer alone, under the same key as in a ticket, because messageCaption expects a
// ticket's shape. This only stores the data; it does not ask for a repaint.
void TicketThreadDelegate::setTicket(const Json& ticket)
{
    Json light = Json::object();
    light["customer"] = json::field(ticket, "customer");
    m_ticket = std::move(light);
}

chat_bubble::Message TicketThreadDelegate::messageOf(const Json& message) const
{
    const bool note = helpdesk::messageKind(message) == helpdesk::MessageKind::note;
    return {.author = helpdesk::messageCaption(message, m_ticket),
            .authorIcon = note ? QStringLiteral("lock") : QString(),
            .text = bodyOf(message),
            .footer = AppFormatters::jalaliFromIso(json::field(message, "created_at"), true)};
}

// The share is a limit on the bubble's width, cut to whole pixels: a row of 401 allows 340.
QSize TicketThreadDelegate::bubbleSize(const Json& message, int rowWidth) const
{
    return chat_bubble::messageSize(messageOf(message), fontsOf(row_paint::textStyles(this)), int(rowWidth * widthShare));
}

QRect TicketThreadDelegate::bubbleRect(const Json& message, const QRect& row) const
{
    // Absolute sides: the customer on the right, the store's side on the
    // left, in either direction.
    const bool customer = helpdesk::messageKind(message) == helpdesk::MessageKind::customer;
    // The last argument stays false and does not follow the view's direction, which is what pins
    // the two sides. The size is worked out again from the row's width, so it matches rowHeight as
    // long as both get the same width.
    return chat_bubble::place(row, bubbleSize(message, row.width()), customer ? chat_bubble::Side::end : chat_bubble::Side::start, false);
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
    // These are the staff's colours; the switch replaces the whole set for customers and notes,
    // and of the three only notes set an outline.
    chat_bubble::MessageColors colors{.fill = c.surfaceContainerHighest, .author = c.primary, .text = c.onSurface};
    switch (helpdesk::messageKind(record)) {
    case helpdesk::MessageKind::customer:
        colors = {.fill = c.primaryContainer, .author = c.onPrimaryContainer, .text = c.onPrimaryContainer};
        break;
    case helpdesk::MessageKind::note:
        colors = {.fill = noteFill, .outline = noteBorder, .author = noteText, .text = noteText};
        break;
    case helpdesk::MessageKind::staff:
        break;
    }
    // Unlike the bubble's side, the layout inside it follows the view's direction.
    chat_bubble::paintMessage(painter, bubbleRect(record, rect), messageOf(record), fontsOf(row_paint::textStyles(this)), colors,
                              view->layoutDirection() == Qt::RightToLeft);
}

} // namespace orvanta::helpdesk
