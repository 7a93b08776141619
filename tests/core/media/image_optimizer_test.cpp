/*
 * Runs generated pictures through ImageOptimizer and decodes the result to check its size, colours
 * and format. The helpers encode a source, build an orientation tag and compare pixels with a
 * tolerance, because the output is a lossy JPEG. Together the tests describe one path: recognise
 * the bytes, decode, turn upright, shrink to the limit, flatten on white and encode. Bytes that
 * are no known picture come back as they were, whereas a recognised picture that cannot be decoded
 * throws. The background variant must agree with the direct call in both result and failure.
 */
#include "core/media/image_optimizer.h"

#include "support/coro.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <cstdlib>
#include <stdexcept>

using orvanta::ImageOptimizer;

namespace {

QByteArray encode(const QImage& image, const char* format, int quality = 95)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    // A format without a writer plugin would otherwise give empty bytes and a confusing failure
    // much later.
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

struct Decoded
{
    QByteArray format;
    QImage image;
};

Decoded decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies an orientation tag if one is present, so the size seen is the one a viewer would
    // show.
    reader.setAutoTransform(true);
    // Asked before reading, while the device still stands at the start of the data.
    const QByteArray format = reader.format();
    return {format, reader.read()};
}

QImage filled(int width, int height, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// JPEG output is lossy: compare channels with some slack.
::testing::AssertionResult near(QRgb actual, QColor expected, int tolerance = 6)
{
    // Channels are compared one by one, so a large error in one cannot hide behind two that match.
    // Alpha is not looked at.
    const int dr = std::abs(qRed(actual) - expected.red());
    const int dg = std::abs(qGreen(actual) - expected.green());
    const int db = std::abs(qBlue(actual) - expected.blue());
    if (dr <= tolerance && dg <= tolerance && db <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got rgb(" << qRed(actual) << "," << qGreen(actual) << "," << qBlue(actual)
                                         << "), expected rgb(" << expected.red() << "," << expected.green() << ","
                                         << expected.blue() << ")";
}

// An EXIF APP1 segment (big-endian TIFF, one IFD entry) giving the orientation.
QByteArray exifOrientationSegment(quint16 orientation)
{
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8); // header, IFD0 at offset 8
    tiff.append("\x00\x01", 2);                       // one entry
    tiff.append("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // Orientation, SHORT, count 1
    char value[4] = {};
    qToBigEndian(orientation, value);
    // A SHORT sits at the front of the four-byte value field in big-endian order: orientation 6
    // becomes 00 06 00 00.
    tiff.append(value, 4);
    tiff.append("\x00\x00\x00\x00", 4); // no next IFD
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    char length[2];
    // The segment length counts its own two bytes but not the marker. The TIFF part is 26 bytes,
    // the payload with its "Exif" prefix 32, so 34 is written.
    qToBigEndian(quint16(payload.size() + 2), length);
    return QByteArray("\xff\xe1", 2) + QByteArray(length, 2) + payload;
}

TEST(ImageOptimizerTest, CapsTheLongSideAt1600)
{
    struct Case { QSize source; QSize expected; };
    // The short side is rounded and never falls below one pixel: 1000 * 1600 / 3000 gives 533, 10
    // * 1600 / 1601 is 9.99 and gives 10, and 2 * 1600 / 5000 is 0.64 and gives 1. Sources within
    // the limit are not enlarged.
    const Case cases[] = {
        {{4000, 3000}, {1600, 1200}},
        {{1000, 3000}, {533, 1600}},
        {{1700, 1700}, {1600, 1600}},
        {{1600, 1600}, {1600, 1600}},
        {{1601, 10}, {1600, 10}},
        {{5000, 2}, {1600, 1}},
        {{640, 480}, {640, 480}},
    };
    for (const auto& c : cases) {
        const QImage source = filled(c.source.width(), c.source.height(), Qt::darkCyan);
        const Decoded out = decode(ImageOptimizer::optimize(encode(source, "jpeg", 50)));
        EXPECT_EQ(out.format, QByteArray("jpeg"));
        EXPECT_EQ(out.image.size(), c.expected) << c.source.width() << "x" << c.source.height();
        // Guards against a picture of the right size whose content was lost on the way.
        EXPECT_TRUE(near(out.image.pixel(out.image.width() / 2, out.image.height() / 2), QColor(Qt::darkCyan)));
    }
}

TEST(ImageOptimizerTest, DownscalingAveragesEverySourcePixel)
{
    // One white column in every four: a box filter gives a quarter grey
    // everywhere, point or bilinear sampling would see mostly black or white.
    QImage stripes(6400, 40, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(stripes.scanLine(y));
        for (int x = 0; x < stripes.width(); ++x)
            line[x] = x % 4 == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    // A JPEG is first decoded at a reduced size, which must average too.
    for (const auto& [format, tolerance] : {std::pair{"png", 3}, std::pair{"jpeg", 8}}) {
        SCOPED_TRACE(format);
        // Quality 100 on both encodings keeps compression from blurring the stripes, so the result
        // reflects the scaling.
        const QImage out = decode(ImageOptimizer::optimize(encode(stripes, format, 100), 100)).image;
        // 6400 to 1600 is a factor of exactly 4, so one output pixel covers one white and three
        // black columns: 255 / 4 is about 64. The outermost columns are probed too, where a filter
        // may reach past the edge.
        ASSERT_EQ(out.size(), QSize(1600, 10));
        for (int x : {0, 1, 2, 399, 800, 1598, 1599})
            EXPECT_TRUE(near(out.pixel(x, 5), QColor(64, 64, 64), tolerance)) << "column " << x;
    }
}

TEST(ImageOptimizerTest, TransparencyIsFlattenedOnWhite)
{
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Makes four bands of 50 pixels: opaque red, fully transparent, half-transparent black, and
    // transparent again.
    painter.fillRect(0, 0, 50, 100, QColor(200, 0, 0));
    painter.fillRect(100, 0, 50, 100, QColor(0, 0, 0, 128));
    // The painter must let go of the image before it is encoded.
    painter.end();

    const Decoded out = decode(ImageOptimizer::optimize(encode(image, "png")));
    EXPECT_EQ(out.format, QByteArray("jpeg"));
    ASSERT_EQ(out.image.size(), QSize(200, 100));
    EXPECT_FALSE(out.image.hasAlphaChannel());
    EXPECT_TRUE(near(out.image.pixel(20, 50), QColor(200, 0, 0)));
    EXPECT_TRUE(near(out.image.pixel(75, 50), Qt::white));
    // Black with alpha 128 over white leaves 255 - 128 = 127 in each channel.
    EXPECT_TRUE(near(out.image.pixel(125, 50), QColor(127, 127, 127)));
    EXPECT_TRUE(near(out.image.pixel(190, 50), Qt::white));

    // The same when the transparent picture is also shrunk.
    QImage large(3200, 100, QImage::Format_ARGB32);
    // Transparent pixels are stored as black with alpha 0, so dropping the alpha without blending
    // would turn the picture black.
    large.fill(Qt::transparent);
    const QImage shrunk = decode(ImageOptimizer::optimize(encode(large, "png"))).image;
    ASSERT_EQ(shrunk.size(), QSize(1600, 50));
    EXPECT_TRUE(near(shrunk.pixel(800, 25), Qt::white));
}

TEST(ImageOptimizerTest, ExifOrientationIsApplied)
{
    // Red on the left, blue on the right; orientation 6 turns it a quarter
    // clockwise, so red ends up on top. The large one is also decoded at a
    // reduced size, which is asked for in the file's own orientation.
    struct Case { QSize stored; QSize upright; };
    // A quarter turn swaps the sides before the limit applies: 4000x2000 stands as 2000x4000 and
    // shrinks to 800x1600.
    for (const Case& c : {Case{{40, 20}, {20, 40}}, Case{{4000, 2000}, {800, 1600}}}) {
        SCOPED_TRACE(c.stored.width());
        QImage image(c.stored, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QPainter painter(&image);
        painter.fillRect(0, 0, c.stored.width() / 2, c.stored.height(), Qt::red);
        painter.end();
        QByteArray jpeg = encode(image, "jpeg");
        ASSERT_TRUE(jpeg.startsWith("\xff\xd8"));
        // Offset 2 is just after the start-of-image marker checked above, where the Exif segment
        // is expected.
        jpeg.insert(2, exifOrientationSegment(6));

        const QByteArray out = ImageOptimizer::optimize(jpeg);
        // Decode without auto-transform: the pixels themselves must stand upright.
        QImage upright = QImage::fromData(out, "jpeg");
        ASSERT_EQ(upright.size(), c.upright);
        const int w = c.upright.width(), h = c.upright.height();
        // The probes lie an eighth from the top and bottom, for example rows 200 and 1400 of 1600,
        // well away from the blurred border between the colours. The wide tolerance allows for two
        // rounds of JPEG.
        EXPECT_TRUE(near(upright.pixel(w / 2, h / 8), Qt::red, 30));
        EXPECT_TRUE(near(upright.pixel(w / 2, h * 7 / 8), Qt::blue, 30));
        QBuffer buffer;
        buffer.setData(out);
        buffer.open(QIODevice::ReadOnly);
        // A tag left in the output would make viewers turn the upright pixels a second time.
        EXPECT_EQ(QImageReader(&buffer).transformation(), QImageIOHandler::TransformationNone);
    }
}

TEST(ImageOptimizerTest, QualityIsPassedToTheEncoder)
{
    QImage noise(400, 400, QImage::Format_RGB32);
    // A fixed seed gives the same noise on every run. The unsigned arithmetic wraps by design, and
    // the shift drops the low bits, which vary least in such a generator.
    quint32 seed = 1;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, seed >> 8);
        }
    // PNG is lossless, so the calls below start from identical pixels and only the quality can
    // change the size.
    const QByteArray png = encode(noise, "png");
    // Places the default quality strictly between 20 and 95.
    EXPECT_GT(ImageOptimizer::optimize(png, 95).size(), ImageOptimizer::optimize(png).size());
    EXPECT_GT(ImageOptimizer::optimize(png).size(), ImageOptimizer::optimize(png, 20).size());
}

// Uploads need not be pictures, so unknown bytes pass through without an exception. The last
// sample is a lone 0xff, the first byte of a JPEG but too short to be one.
TEST(ImageOptimizerTest, EmptyAndUnrecognisedBytesComeBackUnchanged)
{
    EXPECT_TRUE(ImageOptimizer::optimize({}).isEmpty());
    for (const QByteArray& bytes : {QByteArray("this is not a picture at all"), QByteArray("{\"json\": true}"),
                                    QByteArray(1000, '\0'), QByteArray(1, '\xff')}) {
        EXPECT_EQ(ImageOptimizer::optimize(bytes), bytes);
    }
}

TEST(ImageOptimizerTest, InTheBackgroundGivesTheSameBytesAndTheSameFailure)
{
    QImage photo(2400, 1800, QImage::Format_RGB32);
    photo.fill(QColor(40, 120, 200));
    // The temporary painter ends with this statement, so the image is free to be encoded next.
    QPainter(&photo).fillRect(300, 200, 900, 700, QColor(230, 90, 30));
    const QByteArray jpeg = encode(photo, "jpeg");
    EXPECT_EQ(orvanta::test::run(ImageOptimizer::optimizeInBackground(jpeg, 70)), ImageOptimizer::optimize(jpeg, 70));
    const QByteArray text("not a picture");
    EXPECT_EQ(orvanta::test::run(ImageOptimizer::optimizeInBackground(text)), text);

    // A PNG whose signature and header read but whose pixels are cut off.
    QByteArray broken = encode(photo, "png").left(64);
    EXPECT_THROW(ImageOptimizer::optimize(broken), std::runtime_error);
    // The exception has to cross from the background work to whoever awaits the result.
    EXPECT_THROW(orvanta::test::run(ImageOptimizer::optimizeInBackground(broken)), std::runtime_error);
}

} // namespace
