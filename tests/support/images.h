#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace orvanta::test {

// A small PNG, for a picture a test sends or uploads.
inline QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace orvanta::test
