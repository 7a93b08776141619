/*
 * Opens the receipt viewer against a local server and checks that it shows an image, reports a
 * failure and zooms with the wheel. A test scripts a reply for a path, opens the viewer with the
 * matching reference, and waits until the scene has an item or the viewer has failed, since
 * loading is asynchronous. The server has to run before the app is pointed at its address.
 */
#include "core/widgets/receipt_viewer.h"

#include "config/app_config.h"
#include "core/widgets/app_cached_image.h"
#include "dev_server.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QUuid>
#include <QWheelEvent>

using namespace orvanta;
using namespace std::chrono_literals;

namespace {

// Encodes a plain one-colour image in memory. The std::string keeps the full length, zero bytes
// included, which PNG data needs.
std::string pngBody(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(20, 140, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class ReceiptViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(server.start(), 0);
        AppConfig::overrideForTesting({QString::fromStdString(server.baseUrl())});
        parent.resize(800, 600);
        parent.show();
    }

    void TearDown() override
    {
        // The shared image manager keeps connections alive; the server would wait them out.
        AppCachedImage::network()->clearConnectionCache();
        test::drainEvents();
        // The configuration is static and would otherwise keep the address of this test's server
        // for the tests that follow.
        AppConfig::resetForTesting();
    }

    // A receipt path on the backend's origin; unique so no earlier run's cache answers.
    QString receipt(const std::string& path, devserver::Reply reply)
    {
        // Scripted without the /api prefix that the reference carries: "/media/zoom.png" here is
        // asked for as "/api/media/zoom.png?v=" and a unique id.
        server.script("GET", path, std::move(reply));
        return QStringLiteral("/api%1?v=%2").arg(QString::fromStdString(path), QUuid::createUuid().toString(QUuid::Id128));
    }

    // Declared before parent, so parent and the viewers under it are destroyed while the server
    // still exists.
    devserver::DevServer server{devserver::DevServer::Options{.seed = false}};
    QWidget parent;
};

TEST_F(ReceiptViewerTest, ShowsTheImageOrSaysItCannot)
{
    devserver::Reply png;
    png.body = pngBody(QSize(300, 200));
    png.contentType = "image/png";
    devserver::Reply notAnImage;
    notAnImage.body = "not an image";
    // Claims to be a PNG, so this case fails at decoding the bytes and not at the declared type.
    notAnImage.contentType = "image/png";
    struct Case
    {
        const char* name;
        std::optional<devserver::Reply> reply; // nothing: an empty reference
        bool shown;
    };
    const Case cases[] = {
        {"an image", png, true},
        {"missing", devserver::Reply::error(404, "x"), false},
        {"not an image", notAnImage, false},
        {"no reference", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first letter of the name makes the path, such as r-a.png for "an image", so cases
        // with a reply need different first letters.
        const QString url = c.reply ? receipt(std::string("/media/r-") + c.name[0] + ".png", *c.reply) : QString();
        QPointer<ReceiptViewer> viewer = openReceiptViewer(&parent, url);
        ASSERT_TRUE(test::waitUntil([&] { return viewer->hasFailed() || !viewer->imageView()->scene()->items().isEmpty(); }));
        EXPECT_EQ(viewer->hasFailed(), !c.shown);
        EXPECT_EQ(viewer->imageView()->isVisible(), c.shown);
        if (!c.shown)
            EXPECT_EQ(viewer->failureLabel()->text(), QStringLiteral("نمایش تصویر ممکن نشد"));
        viewer->close();
        ASSERT_TRUE(test::waitUntil([&] { return viewer.isNull(); })); // it deletes itself
    }
}

TEST_F(ReceiptViewerTest, TheWheelZoomsInAndOut)
{
    devserver::Reply png;
    png.body = pngBody(QSize(300, 200));
    png.contentType = "image/png";
    ReceiptViewer* viewer = openReceiptViewer(&parent, receipt("/media/zoom.png", png));
    QGraphicsView* view = viewer->imageView();
    ASSERT_TRUE(test::waitUntil([&] { return !view->scene()->items().isEmpty(); }));
    auto wheel = [&](int delta) {
        // The event needs a place inside the viewport, and its centre lies within it at any size.
        const QPointF at = view->viewport()->rect().center();
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent delivers before it returns, so the new horizontal scale in m11() can be read
        // straight away.
        QApplication::sendEvent(view->viewport(), &event);
        return view->transform().m11();
    };
    // Read after the image is in the scene, so it is the scale fitted to that image.
    const double fitted = view->transform().m11();
    const double closer = wheel(120);
    EXPECT_GT(closer, fitted);
    // Compares with the closer scale alone: one step out must shrink it, but need not land exactly
    // on the fitted one.
    EXPECT_LT(wheel(-120), closer);
    viewer->close();
}

} // namespace
