/*
 * Measures, places and paints one ticket message as a chat bubble. The row's height, the bubble's
 * rectangle and the painting start from the same message text, author and fonts, and the first two
 * share one size calculation. Which side wrote the message decides the author line, the edge and
 * the colours.
 */
#include "features/support/message_bubble_delegate.h"

#include "core/widgets/app_context.h"
#include "core/widgets/chat_bubble.h"
#include "core/widgets/row_painter.h"

#include <QWidget>

namespace orvanta::support {

namespace {

// The share of the row offered to a bubble: 400 of a row 500 wide.
constexpr double widthShare = 0.8;

QString bodyOf(const Json& message)
{
    return json::text(message, "body");
}

chat_bubble::Message messageOf(const Json& message)
{
    return {.author = MessageBubbleDelegate::authorOf(message), .text = bodyOf(message)};
}

chat_bubble::MessageFonts fontsOf(const AppTextStyles& text)
{
    return {.small = text.labelSmall.font, .body = text.bodyMedium.font};
}

} // namespace

MessageBubbleDelegate::MessageBubbleDelegate(QObject* parent)
    : RecordRowDelegate(parent)
{
    setRowGap(12);
}

MessageBubbleDelegate::~MessageBubbleDelegate() = default;

bool MessageBubbleDelegate::isOperator(const Json& message)
{
    // An author type that is missing or unknown counts as the store's side.
    return json::field(message, "author_type") == Json("platform");
}

QString MessageBubbleDelegate::authorOf(const Json& message)
{
    if (!isOperator(message))
        return QStringLiteral("شما");
    // Trimmed first, so that a name of blanks also falls back to the general support name.
    const QString name = json::text(json::field(message, "user"), "name").trimmed();
    return name.isEmpty() ? QStringLiteral("پشتیبانی اروانتا") : name;
}

QSize MessageBubbleDelegate::bubbleSize(const Json& message, int rowWidth) const
{
    return chat_bubble::messageSize(messageOf(message), fontsOf(row_paint::textStyles(this)), int(rowWidth * widthShare));
}

QRect MessageBubbleDelegate::bubbleRect(const Json& message, const QRect& row) const
{
    // Absolute sides: the operator on the left, the store on the right, in
    // either direction.
    const chat_bubble::Side side = isOperator(message) ? chat_bubble::Side::start : chat_bubble::Side::end;
    return chat_bubble::place(row, bubbleSize(message, row.width()), side, false);
}

int MessageBubbleDelegate::rowHeight(const Json& record, int width) const
{
    // The same size bubbleRect places, so a row is as high as the bubble painted in it.
    return bubbleSize(record, width).height();
}

QString MessageBubbleDelegate::accessibleText(const Json& record) const
{
    return authorOf(record) + QStringLiteral(": ") + bodyOf(record);
}

void MessageBubbleDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState&,
                                     const QWidget* view) const
{
    // The view is used without a check, here and for its direction below, so painting needs a real
    // one.
    const AppColors& c = AppContext::of(view).colors();
    const bool own = !isOperator(record);
    const QColor foreground = own ? c.onPrimaryContainer : c.onSurface;
    chat_bubble::paintMessage(painter, bubbleRect(record, rect), messageOf(record), fontsOf(row_paint::textStyles(this)),
                              {.fill = own ? c.primaryContainer : c.surfaceContainerHigh, .author = foreground, .text = foreground},
                              view->layoutDirection() == Qt::RightToLeft);
}

} // namespace orvanta::support
