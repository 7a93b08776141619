#include "core/widgets/row_image_cache.h"

#include "config/app_config.h"
#include "dev_server.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QUuid>
#include <QWidget>

using namespace orvanta;

namespace {

std::string pngBody(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class RowImageCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(server.start(), 0);
        AppConfig::overrideForTesting({QString::fromStdString(server.baseUrl())});
    }

    void TearDown() override { AppConfig::resetForTesting(); }

    // A picture on the backend's origin; unique so no earlier run's disk cache answers.
    QString picture(int n, QSize size = QSize(100, 100))
    {
        const std::string path = "/pictures/" + std::to_string(n) + ".png";
        devserver::Reply reply;
        reply.body = pngBody(size, QColor::fromHsv(n * 40 % 360, 200, 200));
        reply.contentType = "image/png";
        server.script("GET", path, std::move(reply));
        return QStringLiteral("/api%1?v=%2").arg(QString::fromStdString(path), QUuid::createUuid().toString(QUuid::Id128));
    }

    devserver::DevServer server{devserver::DevServer::Options{.seed = false}};
    QWidget view;
};

} // namespace

// Bounded in bytes: the least recently asked for goes first, the newest stays.
TEST_F(RowImageCacheTest, KeepsDecodedPicturesWithinItsBytes)
{
    // A 100 px square decodes to 40,000 bytes: room for three.
    RowImageCache cache(&view, 300, 3 * 40000);
    QList<QString> urls;
    for (int i = 0; i < 5; ++i)
        urls.append(picture(i));
    for (int i = 0; i < 3; ++i) {
        cache.image(urls[i], 100);
        ASSERT_TRUE(test::waitUntil([&] { return cache.state(urls[i]) == RowImageCache::State::loaded; }));
    }
    // The first is asked for again: the second is now the oldest.
    EXPECT_FALSE(cache.image(urls[0], 100).isNull());
    for (int i = 3; i < 5; ++i) {
        cache.image(urls[i], 100);
        ASSERT_TRUE(test::waitUntil([&] { return cache.state(urls[i]) == RowImageCache::State::loaded; }));
    }
    EXPECT_EQ(cache.state(urls[1]), RowImageCache::State::none);
    EXPECT_EQ(cache.state(urls[2]), RowImageCache::State::none);
    for (int i : {0, 3, 4})
        EXPECT_EQ(cache.state(urls[i]), RowImageCache::State::loaded) << i;

    // One picture past the bound on its own is still kept: its row asks for it.
    RowImageCache small(&view, 300, 1000);
    const QString big = picture(9, QSize(200, 200));
    small.image(big, 200);
    ASSERT_TRUE(test::waitUntil([&] { return small.state(big) == RowImageCache::State::loaded; }));
    EXPECT_EQ(small.image(big, 200).size(), QSize(200, 200));
}
