/*
 * Checks how remote pictures are decoded to a box and how they are loaded, remembered and marked
 * by address. The decode tests need no server: they build PNG bytes in memory, among them a header
 * that declares far more pixels than it carries. The loading tests ask for pictures by address,
 * wait for the ready signal and compare the states with the primary's request log, which shows
 * whether an address was fetched once, twice or not at all.
 */
#include "core/catalog/import_remote_image.h"
#include "import_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;

namespace {

QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The CRC-32 that PNG chunks carry, computed bit by bit. The mask 0u - (crc & 1u) is all ones when
// the lowest bit is set and zero otherwise, so the polynomial is applied without a branch.
quint32 pngCrc(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header declares a picture of side × side pixels and holds none.
QByteArray declaredPng(quint32 side)
{
    // The chunk's type is part of the checksum, its length is not; so the type comes first here
    // and the length is added only at the end.
    QByteArray ihdr("IHDR");
    char numbers[8];
    qToBigEndian(side, numbers);
    qToBigEndian(side, numbers + 4);
    ihdr.append(numbers, 8);
    // The size of 5 is given because the bytes contain zeros, which would end a plain C string
    // early. With the two 4-byte sides they make up the 13 declared below.
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    char length[4];
    qToBigEndian(quint32(13), length);
    char crc[4];
    qToBigEndian(pngCrc(ihdr), crc);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(length, 4) + ihdr + QByteArray(crc, 4);
}

TEST(ImportRemoteImageDecodeTest, PicturesDecodeAtTheSizeTheyCover)
{
    // The picture is scaled to cover the box, not to fit in it: 200 becomes 64, a factor of 0.32,
    // and 400 becomes 128.
    const QImage wide = ImportRemoteImage::decode(pngOf(QSize(400, 200)), QSize(64, 64));
    EXPECT_EQ(wide.size(), QSize(128, 64));
    // Smaller than the box: as it is.
    EXPECT_EQ(ImportRemoteImage::decode(pngOf(QSize(40, 30)), QSize(64, 64)).size(), QSize(40, 30));
    EXPECT_TRUE(ImportRemoteImage::decode(QByteArray("<html>not a picture</html>"), QSize(64, 64)).isNull());
    EXPECT_TRUE(ImportRemoteImage::decode(QByteArray(), QSize(64, 64)).isNull());
    // A header that declares about 3.6 gigapixels is refused before any pixel.
    EXPECT_TRUE(QImage::fromData(declaredPng(40)).isNull()); // no pixel data at all
    EXPECT_TRUE(ImportRemoteImage::decode(declaredPng(60000), QSize(64, 64)).isNull());
}

class ImportRemoteImageTest : public ImportTest
{
protected:
    QString local(const std::string& path) const
    {
        return QString::fromStdString("http://127.0.0.1:" + std::to_string(primary->port()) + path);
    }
};

TEST_F(ImportRemoteImageTest, APictureLoadsOnceAndAFailureIsOnlyMarked)
{
    ImportRemoteImage images(http);
    QStringList ready;
    QObject::connect(&images, &ImportRemoteImage::imageReady, &images, [&](const QString& url) { ready << url; });
    const QString good = local("/storage/products/vase-1.png");
    const QString missing = local("/market/none.png");
    // The first call returns a null image at once and starts the load; the picture is there only
    // after the signal.
    EXPECT_TRUE(images.image(good, 64).isNull());
    EXPECT_EQ(images.state(good), ImportRemoteImage::State::loading);
    EXPECT_TRUE(images.image(missing, 64).isNull());
    // The signal comes for the failed address too, otherwise this wait for two would run out.
    ASSERT_TRUE(waitUntil([&] { return ready.size() == 2; }));
    EXPECT_EQ(images.state(good), ImportRemoteImage::State::loaded);
    EXPECT_EQ(images.image(good, 64).size(), QSize(64, 64));
    EXPECT_EQ(images.state(missing), ImportRemoteImage::State::failed);
    // Asked again, nothing more is fetched.
    (void)images.image(good, 64);
    (void)images.image(missing, 64);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(primary->requestsTo("/storage/products/vase-1.png").size(), 1u);
    EXPECT_EQ(primary->requestsTo("/market/none.png").size(), 1u);
}

TEST_F(ImportRemoteImageTest, OnlyWebAddressesAreFetched)
{
    ImportRemoteImage images(http);
    for (const QString& url : {QStringLiteral("file:///etc/hosts"), QStringLiteral("qrc:/x.png"), QStringLiteral("data:image/png;base64,AA"),
                               QString()}) {
        EXPECT_TRUE(images.image(url, 64).isNull());
        // A refused address gets no state of its own: it is neither loading nor failed.
        EXPECT_EQ(images.state(url), ImportRemoteImage::State::none);
    }
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(allSentToEither().empty());
}

} // namespace
