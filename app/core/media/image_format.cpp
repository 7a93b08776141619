/*
 * Recognises PNG, JPEG, WebP and GIF by their leading signature bytes and pins a QImageReader to
 * the match.
 */
#include "core/media/image_format.h"

#include <QImageReader>

namespace orvanta {

QByteArray imageFormatOf(QByteArrayView head)
{
    if (head.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n")))
        return QByteArrayLiteral("png");
    if (head.startsWith(QByteArrayView("\xff\xd8\xff")))
        return QByteArrayLiteral("jpeg");
    // RIFF also wraps other kinds of data, so bytes 8 to 11 must read WEBP; the size test comes
    // first because sliced(8, 4) needs 12 bytes.
    if (head.size() >= 12 && head.startsWith(QByteArrayView("RIFF")) && head.sliced(8, 4) == QByteArrayView("WEBP"))
        return QByteArrayLiteral("webp");
    if (head.startsWith(QByteArrayView("GIF87a")) || head.startsWith(QByteArrayView("GIF89a")))
        return QByteArrayLiteral("gif");
    return {};
}

void setImageFormatFromBytes(QImageReader& reader, QByteArrayView bytes)
{
    const QByteArray format = imageFormatOf(bytes.first(qMin<qsizetype>(bytes.size(), 16)));
    if (format.isEmpty())
        return;
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
}

} // namespace orvanta
