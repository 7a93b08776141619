/*
 * Checks that a picture's format is told from its leading bytes, and that giving a QImageReader
 * this answer still lets it read the picture. An empty answer leaves the choice to the reader.
 */
#include "core/media/image_format.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

using namespace orvanta;

namespace {

QByteArray encoded(const char* format)
{
    // Wider than high, so that a mix-up of the two sides would show in the size.
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage read(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    setImageFormatFromBytes(reader, bytes);
    return reader.read();
}

} // namespace

TEST(ImageFormatTest, TellsTheFormatsPicturesComeInByTheirFirstBytes)
{
    EXPECT_EQ(imageFormatOf(encoded("PNG")), "png");
    EXPECT_EQ(imageFormatOf(encoded("JPEG")), "jpeg");
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    EXPECT_EQ(imageFormatOf(QByteArrayView("RIFF\x10\0\0\0WEBPVP8 ", 16)), "webp");
    EXPECT_EQ(imageFormatOf("GIF89a\x01\0"), "gif");
    // Near misses: no bytes, a cut PNG signature, and a RIFF container that holds sound rather
    // than WebP.
    for (const QByteArrayView other : {QByteArrayView(), QByteArrayView("\x89PN"), QByteArrayView("RIFF\0\0\0\0WAVE", 12),
                                       QByteArrayView("<svg xmlns"), QByteArrayView("BM\0\0"), QByteArrayView("{\"data\":1}")})
        EXPECT_TRUE(imageFormatOf(other).isEmpty()) << other.toByteArray().toHex().toStdString();
}

// Told the format, the reader still reads what it is given; a format it
// does not tell is found by the reader as before.
TEST(ImageFormatTest, PicturesReadTheSameOnceTheirFormatIsTold)
{
    for (const char* format : {"PNG", "JPEG", "BMP"}) {
        const QImage image = read(encoded(format));
        EXPECT_EQ(image.size(), QSize(12, 8)) << format;
    }
    // The signature is enough to name the format but not to decode, so the read ends in a null
    // image.
    EXPECT_TRUE(read(QByteArray("\x89PNG\r\n\x1a\n but nothing after")).isNull());
}
