#include "features/support/message_bubble_delegate.h"

#include "core/widgets/app_context.h"
#include "core/widgets/row_painter.h"

#include <QPainter>
#include <QWidget>

namespace orvanta::support {

namespace {

constexpr int padding = 12;
constexpr int radius = 12;
constexpr int authorGap = 4;
constexpr double widthShare = 0.8;

QString bodyOf(const Json& message)
{
    return json::text(message, "body");
}

int textFlags()
{
    return int(Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap);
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
    return json::field(message, "author_type") == Json("platform");
}

QString MessageBubbleDelegate::authorOf(const Json& message)
{
    if (!isOperator(message))
        return QStringLiteral("شما");
    const QString name = json::text(json::field(message, "user"), "name").trimmed();
    return name.isEmpty() ? QStringLiteral("پشتیبانی اروانتا") : name;
}

QSize MessageBubbleDelegate::bubbleSize(const Json& message, int rowWidth) const
{
    const AppTextStyles& text = row_paint::textStyles(this);
    const int maxInner = qMax(40, int(rowWidth * widthShare) - 2 * padding);
    const QSize body = row_paint::wrappedTextSize(text.bodyMedium.font, bodyOf(message), maxInner, textFlags());
    const int author = QFontMetrics(text.labelSmall.font).horizontalAdvance(authorOf(message));
    const int inner = qMin(maxInner, qMax(body.width(), author));
    const int height = row_paint::lineHeight(text.labelSmall.font) + authorGap + qMax(body.height(), row_paint::lineHeight(text.bodyMedium.font));
    return {inner + 2 * padding, height + 2 * padding};
}

QRect MessageBubbleDelegate::bubbleRect(const Json& message, const QRect& row) const
{
    const QSize size = bubbleSize(message, row.width());
    // Absolute sides: the operator on the left, the store on the right.
    const int x = isOperator(message) ? row.left() : row.right() + 1 - size.width();
    return {x, row.top(), size.width(), size.height()};
}

int MessageBubbleDelegate::rowHeight(const Json& record, int width) const
{
    return bubbleSize(record, width).height();
}

QString MessageBubbleDelegate::accessibleText(const Json& record) const
{
    return authorOf(record) + QStringLiteral(": ") + bodyOf(record);
}

void MessageBubbleDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState&,
                                     const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const AppTextStyles& text = row_paint::textStyles(this);
    const QRect bubble = bubbleRect(record, rect);
    const bool own = !isOperator(record);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(own ? c.primaryContainer : c.surfaceContainerHigh);
    painter->drawRoundedRect(QRectF(bubble), radius, radius);
    painter->restore();
    const QRect inner = bubble.adjusted(padding, padding, -padding, -padding);
    const int authorHeight = row_paint::lineHeight(text.labelSmall.font);
    const QColor foreground = own ? c.onPrimaryContainer : c.onSurface;
    row_paint::text(painter, QRect(inner.left(), inner.top(), inner.width(), authorHeight), authorOf(record),
                    text.labelSmall.font, foreground);
    painter->setFont(text.bodyMedium.font);
    painter->setPen(foreground);
    // A message reads in its own script's direction.
    const QString message = bodyOf(record);
    painter->save();
    painter->setLayoutDirection(message.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    painter->drawText(inner.adjusted(0, authorHeight + authorGap, 0, 0), textFlags(), message);
    painter->restore();
}

} // namespace orvanta::support
