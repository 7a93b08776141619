/*
 * Drives the cached image widget against a local dev server: a test scripts the answer for a path,
 * builds an image from the resulting reference and runs the event loop until the state changes.
 * The fixture points the app's configuration at that server, so references starting with /api
 * resolve to it. Loads go through one shared network manager, which lets the tests count the
 * replies still alive. Between them the tests follow an image through its states: Empty, Loading,
 * Loaded and Failed.
 */
#include "core/widgets/app_cached_image.h"

#include "config/app_config.h"
#include "core/api/answer_limits.h"
#include "core/widgets/app_icon_view.h"
#include "dev_server.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUuid>
#include <QVBoxLayout>

using namespace orvanta;
using namespace std::chrono_literals;

namespace {

// Encodes a one-colour PNG in memory. The corner test compares pixels with this same colour, so
// the two have to change together.
std::string pngBody(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(0, 120, 245));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class AppCachedImageTest : public ::testing::Test
{
protected:
    // The server is started before its base URL goes into the configuration. If it does not start,
    // the fatal assertion here also keeps the test body from running.
    void SetUp() override
    {
        ASSERT_GT(server.start(), 0);
        AppConfig::overrideForTesting({QString::fromStdString(server.baseUrl())});
    }

    // The override is static state and would outlast the test, leaving later ones pointed at a
    // server that is gone.
    void TearDown() override { AppConfig::resetForTesting(); }

    // Requests of the shared image manager not yet finished and deleted.
    static qsizetype repliesAlive() { return AppCachedImage::network()->findChildren<QNetworkReply*>().size(); }

    // A path on the backend's origin; unique so no earlier run's cache answers.
    QString scriptImage(const std::string& path, devserver::Reply reply)
    {
        // The answer is registered under the bare path, while the returned reference adds the /api
        // prefix and the unique query. Recorded requests are looked up by the bare path too.
        server.script("GET", path, std::move(reply));
        return QStringLiteral("/api%1?v=%2").arg(QString::fromStdString(path), QUuid::createUuid().toString(QUuid::Id128));
    }

    devserver::DevServer server{devserver::DevServer::Options{.seed = false}};
};

} // namespace

TEST_F(AppCachedImageTest, NothingToShowTakesNoSpaceAndSendsNothing)
{
    // The manager is shared between tests, so replies from an earlier one may still await
    // deletion. Comparing with the count at the start keeps them out of the result.
    const qsizetype alive = repliesAlive();
    // No value, a null string and blank text all mean that there is no picture.
    for (const std::optional<QString>& reference : {std::optional<QString>(), std::optional<QString>(QString()),
                                                    std::optional<QString>(QStringLiteral("   "))}) {
        QWidget box;
        auto* layout = new QVBoxLayout(&box);
        auto* image = new AppCachedImage(reference, {.width = 120, .height = 80});
        layout->addWidget(image);
        box.show();
        EXPECT_EQ(image->state(), AppCachedImage::State::Empty);
        // The 120 x 80 asked for gives way when there is nothing to show, so the layout leaves no
        // gap.
        EXPECT_EQ(image->sizeHint(), QSize(0, 0));
        EXPECT_EQ(image->size(), QSize(0, 0));
        EXPECT_EQ(image->currentView(), nullptr);
        // A load would have its reply from the shared manager by now.
        EXPECT_EQ(repliesAlive(), alive);
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AppCachedImageTest, NothingToShowPrefersTheErrorViewThenThePlaceholder)
{
    // Makes a view factory: the outer call takes the text, the inner one builds the label when the
    // image asks for it. Capturing the bare pointer works because string literals live as long as
    // the program.
    const auto label = [](const char* text) { return [text] { return new QLabel(QString::fromLatin1(text)); }; };
    AppCachedImage both(QStringLiteral(""), {.placeholder = label("placeholder"), .errorView = label("error")});
    // The view is read straight after construction, without showing the image or running events,
    // so it has to be chosen by then.
    auto* shown = qobject_cast<QLabel*>(both.currentView());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), QStringLiteral("error"));

    AppCachedImage placeholderOnly(std::nullopt, {.placeholder = label("placeholder")});
    shown = qobject_cast<QLabel*>(placeholderOnly.currentView());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), QStringLiteral("placeholder"));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AppCachedImageTest, LoadsDecodesAtTheShownSizeAndFadesIn)
{
    const QString url = scriptImage("/media/photo.png", {.body = pngBody(QSize(400, 200)), .contentType = "image/png"});
    AppCachedImage image(url, {.fit = AppCachedImage::Fit::Cover, .width = 100, .height = 20, .fadeIn = 50ms});
    image.show();
    // The answer cannot be handled until the event loop runs, so the state is still Loading here.
    EXPECT_EQ(image.state(), AppCachedImage::State::Loading);
    ASSERT_TRUE(test::waitUntil([&] { return image.state() != AppCachedImage::State::Loading; }));
    ASSERT_EQ(image.state(), AppCachedImage::State::Loaded);
    // Covers 100 x 20 at the pixel ratio, keeping the 2:1 shape, never the full 400 x 200.
    const qreal ratio = image.devicePixelRatioF();
    // Covering 100 x 20 from 400 x 200 takes the larger of 100/400 and 20/200, which is 0.25. That
    // gives 100 x 50 at a pixel ratio of 1 and 200 x 100 at a ratio of 2; the height beyond the
    // box is cropped when shown.
    EXPECT_EQ(image.image().width(), qRound(100 * ratio));
    EXPECT_EQ(image.image().height(), qRound(50 * ratio));
    EXPECT_EQ(image.size(), QSize(100, 20));
    ASSERT_NE(image.currentView(), nullptr);
    EXPECT_TRUE(image.currentView()->isVisible());
    // The fade runs through a graphics effect on the view, and its removal marks the end of the
    // fade.
    EXPECT_NE(image.currentView()->graphicsEffect(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return image.currentView()->graphicsEffect() == nullptr; }));
    EXPECT_EQ(server.requestsTo("/media/photo.png").size(), 1u);
}

TEST_F(AppCachedImageTest, ExplicitDecodeSizeWins)
{
    const QString url = scriptImage("/media/big.png", {.body = pngBody(QSize(300, 300)), .contentType = "image/png"});
    // With just a width given, the height follows the picture's shape: 300 x 300 becomes 30 x 30.
    // The image is not shown in this test, so loading does not wait for it to be visible.
    AppCachedImage image(url, {.decodeWidth = 30});
    ASSERT_TRUE(test::waitUntil([&] { return image.state() == AppCachedImage::State::Loaded; }));
    EXPECT_EQ(image.image().size(), QSize(30, 30));
}

// A corner radius cuts the loaded picture's corners; without one it fills its box.
TEST_F(AppCachedImageTest, CornerRadiusCutsThePicturesCorners)
{
    const struct
    {
        qreal radius;
        bool cornerPainted;
    } cases[] = {{0, true}, {12, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        const QString url = scriptImage("/media/corner.png", {.body = pngBody(QSize(200, 100)), .contentType = "image/png"});
        // Picture and box are both 200 x 100, so Cover crops nothing and the pixels checked below
        // are the picture's own corners.
        AppCachedImage image(url, {.fit = AppCachedImage::Fit::Cover, .width = 200, .height = 100, .fadeIn = 0ms, .cornerRadius = c.radius});
        image.show();
        ASSERT_TRUE(test::waitUntil([&] { return image.state() == AppCachedImage::State::Loaded; }));
        ASSERT_NE(image.currentView(), nullptr);
        // A grab taken during a fade would hold blended colours, and the exact comparison with
        // blue would fail.
        ASSERT_TRUE(test::waitUntil([&] { return image.currentView()->graphicsEffect() == nullptr; }));
        // The grab is in device pixels, so the positions below come from its own size rather than
        // from 200 x 100.
        const QImage shot = image.currentView()->grab().toImage();
        const QRgb blue = QColor(0, 120, 245).rgb();
        EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() / 2), blue);
        // The middle of the top edge stays blue with a radius too, which shows that the rounding
        // is confined to the corners.
        EXPECT_EQ(shot.pixel(shot.width() / 2, 0), blue);
        EXPECT_EQ(shot.pixel(0, 0) == blue, c.cornerPainted);
        EXPECT_EQ(shot.pixel(shot.width() - 1, shot.height() - 1) == blue, c.cornerPainted);
    }
}

TEST_F(AppCachedImageTest, FailuresShowTheErrorViewOrABrokenImage)
{
    const QString missing = scriptImage("/media/missing.png", devserver::Reply::error(404, "not found"));
    AppCachedImage plain(missing);
    ASSERT_TRUE(test::waitUntil([&] { return plain.state() == AppCachedImage::State::Failed; }));
    auto* icon = qobject_cast<AppIconView*>(plain.currentView());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->iconName(), QStringLiteral("broken_image"));

    // This answer arrives as image/png, but its bytes cannot be decoded. That ends in Failed just
    // as the 404 does, and the given error view takes the place of the icon.
    const QString garbage = scriptImage("/media/garbage.png", {.body = "not an image", .contentType = "image/png"});
    AppCachedImage withError(garbage, {.errorView = [] { return new QLabel(QStringLiteral("x")); }});
    ASSERT_TRUE(test::waitUntil([&] { return withError.state() == AppCachedImage::State::Failed; }));
    EXPECT_NE(qobject_cast<QLabel*>(withError.currentView()), nullptr);
}

TEST_F(AppCachedImageTest, APictureOverItsLimitFailsAsItArrives)
{
    ScopedAnswerLimits small([] {
        AnswerLimits limits;
        limits.image = 64 * 1024;
        return limits;
    }());
    // The body has no end, so a size check made after the download would not be reached. Failed
    // can come about here because the bytes are counted while they arrive.
    devserver::Reply endless = devserver::Reply::endless(16 * 1024);
    endless.contentType = "image/png";
    const QString url = scriptImage("/media/endless.png", endless);
    AppCachedImage image(url);
    ASSERT_TRUE(test::waitUntil([&] { return image.state() == AppCachedImage::State::Failed; }));

    // A real picture, announced past the limit; within it, it shows.
    const std::string big = pngBody(QSize(400, 400));
    // An empty body would turn the limit below into -1, so a failed encoding stops the test here.
    ASSERT_GT(big.size(), 0u);
    // The limit is inclusive: a body of N bytes fails at a limit of N - 1 and loads at N. It is
    // raised after the first image has failed, so that load is not judged by the new value.
    AnswerLimits::current().image = qint64(big.size()) - 1;
    AppCachedImage tooBig(scriptImage("/media/big.png", {.body = big, .contentType = "image/png"}));
    ASSERT_TRUE(test::waitUntil([&] { return tooBig.state() == AppCachedImage::State::Failed; }));
    AnswerLimits::current().image = qint64(big.size());
    AppCachedImage fits(scriptImage("/media/fits.png", {.body = big, .contentType = "image/png"}));
    ASSERT_TRUE(test::waitUntil([&] { return fits.state() == AppCachedImage::State::Loaded; }));
}

TEST_F(AppCachedImageTest, SurvivesBeingDestroyedWhileLoading)
{
    const QString url = scriptImage("/media/slow.png", {.body = pngBody(QSize(10, 10)), .contentType = "image/png"});
    // Holding the answer back fixes the moment of deletion: the request has reached the server,
    // but no answer can have reached the image.
    auto answer = server.hold("GET", "/media/slow.png");
    QPointer<AppCachedImage> image = new AppCachedImage(url);
    ASSERT_TRUE(test::waitUntil([&] { return answer->arrived() == 1; }));
    EXPECT_EQ(image->state(), AppCachedImage::State::Loading);
    delete image.data();
    answer->release();
    // The abandoned reply ends and goes without reaching the image.
    ASSERT_TRUE(test::waitUntil([] { return repliesAlive() == 0; }));
    EXPECT_TRUE(image.isNull());
}
