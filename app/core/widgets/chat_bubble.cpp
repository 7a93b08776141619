#include "core/widgets/chat_bubble.h"

#include "core/widgets/row_painter.h"
#include "core/widgets/text_direction.h"

#include <QPainter>
#include <QPainterPath>

namespace orvanta::chat_bubble {

QRect place(const QRect& row, const QSize& size, Side side, bool rightToLeft)
{
    const bool atRight = (side == Side::start) == rightToLeft;
    const int x = atRight ? row.right() + 1 - size.width() : row.left();
    return {x, row.top(), size.width(), size.height()};
}

void paintFrame(QPainter* painter, const QRect& bubble, const QColor& fill, Side side, bool rightToLeft, int radius, int tailRadius)
{
    const QRectF r = QRectF(bubble);
    const bool tailRight = (side == Side::start) == rightToLeft;
    const qreal tl = radius, tr = radius;
    const qreal bl = tailRight ? radius : tailRadius;
    const qreal br = tailRight ? tailRadius : radius;
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + tr);
    path.lineTo(r.right(), r.bottom() - br);
    path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
    path.lineTo(r.left() + bl, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
    path.lineTo(r.left(), r.top() + tl);
    path.quadTo(r.left(), r.top(), r.left() + tl, r.top());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, fill);
    painter->restore();
}

int textFlags()
{
    return int(Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap);
}

QSize textSize(const QFont& font, const QString& text, int maxWidth)
{
    return row_paint::wrappedTextSize(font, text, maxWidth, textFlags());
}

void paintText(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color)
{
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    const std::optional<Qt::LayoutDirection> own = typedDirection(text);
    painter->setLayoutDirection(own.value_or(painter->layoutDirection()));
    painter->drawText(rect, textFlags(), text);
    painter->restore();
}

} // namespace orvanta::chat_bubble
