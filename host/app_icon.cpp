/*
 * Paints the icon with QPainter at the requested size; all measures are fractions of that size, so
 * the proportions hold at each scale.
 */
#include "app_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace orvanta::host {

QImage drawAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialized pixels; clearing them keeps the corners outside the tile
    // transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF tile(0, 0, size, size);
    QPainterPath rounded;
    rounded.addRoundedRect(tile.adjusted(size * 0.04, size * 0.04, -size * 0.04, -size * 0.04), size * 0.22, size * 0.22);
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, QColor(0x3D, 0x5A, 0xFE));
    fill.setColorAt(1, QColor(0x1A, 0x23, 0x7E));
    painter.fillPath(rounded, fill);

    // The "o" of the name: a thick ring with a small accent dot.
    const qreal ring = size * 0.13;
    // The pen straddles the ellipse: at size 100 the ring runs from radius 19.5 to 32.5.
    painter.setPen(QPen(Qt::white, ring));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(tile.center(), size * 0.26, size * 0.26);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xC1, 0x07));
    painter.drawEllipse(QPointF(size * 0.74, size * 0.26), size * 0.08, size * 0.08);
    return image;
}

} // namespace orvanta::host
