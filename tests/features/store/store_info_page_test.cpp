/*
 * Checks the store information form at two levels: the record's conversions from and to JSON as
 * plain functions, then the whole page against a development backend. A page test signs in, opens
 * the page, waits for its first load, edits through the widgets and runs the save or upload to its
 * end. The outcome is read from the requests the backend recorded, the last snack bar and the
 * fields. A save sends the whole record and loads it again, while an upload only fills the address
 * field until the next save.
 */
#include "features/store/store_info_page.h"

#include "core/widgets/app_cached_image.h"
#include "core/widgets/ui.h"
#include "engine/engine.h"
#include "features/store/store_info_record.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace orvanta::store;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

TEST(StoreInfoRecordTest, ReadsAndWritesByTheRecordRules)
{
    // An object with no keys must give a usable record of defaults, switched off and blank, rather
    // than throw.
    const StoreInfoRecord empty = StoreInfoRecord::fromJson(Json::object());
    EXPECT_FALSE(empty.enabled);
    EXPECT_TRUE(empty.title.isEmpty());

    // Only an exact true switches it on; a null text reads as empty.
    EXPECT_FALSE(StoreInfoRecord::fromJson(Json{{"enabled", "true"}}).enabled);
    EXPECT_FALSE(StoreInfoRecord::fromJson(Json{{"enabled", 1}}).enabled);
    EXPECT_TRUE(StoreInfoRecord::fromJson(Json{{"enabled", true}}).enabled);
    // The null address must not throw, nor keep the title beside it from being read.
    EXPECT_EQ(StoreInfoRecord::fromJson(Json{{"address", nullptr}, {"title", "نقش"}}).title, QStringLiteral("نقش"));

    StoreInfoRecord r;
    r.title = QStringLiteral("  گالری  ");
    // The digits come from two sets, Persian in the first group and Arabic in the second. Both
    // must end as ASCII, so the body below carries 021-8800, with the hyphen kept and the outer
    // spaces gone.
    r.phone = QStringLiteral(" ۰۲۱-٨٨٠٠ ");
    r.imageUrl = QStringLiteral(" /media/a.jpg ");
    const Json body = r.toBody();
    // The count and the loop below belong together: ten entries, and each of ten different names
    // present, means exactly these keys and no others.
    EXPECT_EQ(body.size(), 10u);
    for (const char* key : {"enabled", "title", "body", "phone", "address", "map_url", "hours", "link_label", "link_url", "image_url"})
        EXPECT_TRUE(body.contains(key)) << key;
    EXPECT_EQ(body["title"], "گالری");
    EXPECT_EQ(body["phone"], "021-8800");
    EXPECT_EQ(body["image_url"], "/media/a.jpg");
    EXPECT_EQ(body["enabled"], false);
}

TEST(StoreInfoRecordTest, UploadFileName)
{
    // Only the last part of the path counts, after either kind of slash, and only its last
    // extension is swapped: shop.front.png loses .png and becomes shop.front.jpg. An empty or
    // blank last part gives store_info.jpg. The name .hidden is neither, so it keeps its empty
    // stem and becomes just .jpg.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/home/u/shop.front.png"), QStringLiteral("shop.front.jpg")},
        {QStringLiteral("/home/u/shop"), QStringLiteral("shop.jpg")},
        {QStringLiteral("C:\\Pictures\\front.jpeg"), QStringLiteral("front.jpg")},
        {QStringLiteral("C:\\Pictures\\"), QStringLiteral("store_info.jpg")},
        {QStringLiteral("C:\\Pictures\\  "), QStringLiteral("store_info.jpg")},
        {QStringLiteral("/tmp/.hidden"), QStringLiteral(".jpg")},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(storeInfoUploadName(path), name) << path.toStdString();
}

TEST(StoreInfoRecordTest, DataOfTheAnswer)
{
    // The wrapper is taken off and the record inside handed over as it is.
    EXPECT_EQ(storeInfoData(Json{{"data", {{"title", "x"}}}})["title"], "x");
    // No "data", or a null one: a store that never saved it, an empty record.
    for (const Json& nothing : {Json::object(), Json{{"ok", true}}, Json{{"data", nullptr}}})
        EXPECT_EQ(storeInfoData(nothing), Json::object()) << nothing.dump();
    // Anything else is no answer: a form of defaults would be saved over the stored one.
    EXPECT_THROW(storeInfoData(Json{{"data", "x"}}), ApiException);
    // An empty array is refused too; it does not pass for an empty record as null does.
    EXPECT_THROW(storeInfoData(Json{{"data", Json::array()}}), ApiException);
    // Here the answer itself is no object, so there is no "data" to look for.
    EXPECT_THROW(storeInfoData(Json::array()), ApiException);
}

// GoogleTest builds this fixture anew for each test, so the folder of pictures and the picker's
// answer do not carry over from one test to the next.
class StoreInfoPageTest : public test::PageTest
{
protected:
    // Waits until neither a load nor a fetch is going on, whatever the result, so the tests of
    // failing loads can use it as well. Callers check for content or an error themselves. It uses
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    StoreInfoPage* open()
    {
        auto* page = show(new StoreInfoPage(*session));
        EXPECT_TRUE(test::waitUntil([page] { return !page->state().isLoading() && !page->state().isFetching(); }));
        return page;
    }

    Json lastPut() const
    {
        // The page reads from the same path as it writes to, so the last request there is often a
        // GET. The search therefore runs from the end back to the nearest PUT, and gives a null
        // Json when there is none.
        auto puts = sentToEither("/store/info");
        for (auto it = puts.rbegin(); it != puts.rend(); ++it)
            if (it->method == "PUT")
                return it->json();
        return Json();
    }

    // A picture on disk under the given name; empty bytes when asked.
    QString picture(const QString& name, bool empty = false)
    {
        // The same name may be asked for again within a test; the file is then written over, as
        // with p.png in the upload failures.
        const QString path = dir.filePath(name);
        if (empty) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            // A real picture that can be decoded. The format is given outright, so the bytes are
            // PNG whatever the extension says.
            QImage image(30, 20, QImage::Format_RGB32);
            image.fill(Qt::red);
            EXPECT_TRUE(image.save(path, "PNG"));
        }
        return path;
    }

    // Must be called before uploadImage(), which asks this channel for a file. An empty path plays
    // the user cancelling and is answered with a null QVariant.
    void pickerAnswers(const QString& path)
    {
        // The path is captured by value because the handler runs after this function has returned.
        engine.setMethodHandler(QStringLiteral("orvanta/file_selector"), [path](QString, QVariant) -> QCoro::Task<QVariant> {
            co_return path.isEmpty() ? QVariant() : QVariant(path);
        });
    }

    // Holds the pictures; Qt deletes the folder with everything in it when the fixture goes.
    QTemporaryDir dir;
    engine::Engine engine;
};

TEST_F(StoreInfoPageTest, LoadsEditsAndSavesAllTenKeys)
{
    signIn();
    auto* page = open();
    ASSERT_TRUE(page->state().hasContent());
    EXPECT_TRUE(page->enabledSwitch()->isChecked());
    EXPECT_TRUE(page->switchRow()->isVisibleTo(page));
    EXPECT_EQ(page->field(QStringLiteral("title"))->text(), QStringLiteral("گالری نقش"));

    // Persian digits with spaces between the groups: the digits are converted and the inner spaces
    // stay, giving 021 8800 0009.
    page->field(QStringLiteral("phone"))->setText(QStringLiteral("۰۲۱ ۸۸۰۰ ۰۰۰۹"));
    page->field(QStringLiteral("title"))->setText(QStringLiteral("  گالری نقش تازه "));
    page->enabledSwitch()->setChecked(false);
    test::run(page->save());
    const Json body = lastPut();
    // Three fields were changed, yet all ten keys go out: a save sends the full record, not a
    // difference.
    EXPECT_EQ(body.size(), 10u);
    EXPECT_EQ(body["phone"], "021 8800 0009");
    EXPECT_EQ(body["title"], "گالری نقش تازه");
    EXPECT_EQ(body["enabled"], false);
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("اطلاعات فروشگاه ذخیره شد."));
    // Saved, then read again from the backend.
    ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
    // The text was typed with spaces around it and now has none, so the field shows what the
    // backend stored and not what was left in it.
    EXPECT_EQ(page->field(QStringLiteral("title"))->text(), QStringLiteral("گالری نقش تازه"));
    EXPECT_FALSE(page->isSaving());
}

TEST_F(StoreInfoPageTest, InstagramModeHidesTheSwitchButSendsItsValue)
{
    signIn();
    selectStore(2); // an Instagram-DM store, its record without "enabled"
    auto* page = open();
    ASSERT_TRUE(page->state().hasContent());
    EXPECT_FALSE(page->switchRow()->isVisibleTo(page));
    EXPECT_FALSE(page->enabledSwitch()->isChecked());
    EXPECT_EQ(page->field(QStringLiteral("mapUrl"))->text(), QString()); // null reads as empty
    test::run(page->save());
    // The hidden switch is sent as false rather than left out of the body.
    EXPECT_EQ(lastPut()["enabled"], false);

    // A store whose record has it on sends it on although the switch is hidden.
    primary->data()["store_info"]["2"]["enabled"] = true;
    // The record was changed in the backend behind the page's back, so the page has to load again
    // before its switch can hold the new value.
    page->reload();
    ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
    test::run(page->save());
    EXPECT_EQ(lastPut()["enabled"], true);
}

// Side by side on a desktop, each pair's fields start level, whether or not
// only one of them has a help line under it; narrower, one is under the other.
TEST_F(StoreInfoPageTest, PairedFieldsLineUpAtTheTop)
{
    signIn();
    const std::pair<const char*, const char*> pairs[] = {{"phone", "hours"}, {"linkLabel", "linkUrl"}};
    // One width on each side of the 1024 at which the check below changes its expectation.
    for (const int width : {1280, 700}) {
        SCOPED_TRACE(width);
        // The window gets its width before the page is opened, so the page is laid out for it from
        // the start.
        resizeRoot(width);
        auto* page = open();
        ASSERT_TRUE(page->state().hasContent());
        // Lets pending layout events run; positions read before that could still be the old ones.
        ASSERT_TRUE(test::drainEvents());
        for (const auto& [first, second] : pairs) {
            SCOPED_TRACE(first);
            // The two fields may sit in different parents, so both corners are mapped to the page
            // before their heights are compared.
            const QPoint a = page->field(QString::fromLatin1(first))->mapTo(page, QPoint(0, 0));
            const QPoint b = page->field(QString::fromLatin1(second))->mapTo(page, QPoint(0, 0));
            if (width >= 1024)
                EXPECT_EQ(a.y(), b.y());
            else
                EXPECT_LT(a.y(), b.y());
        }
    }
}

// A picture that cannot be loaded leaves a frame of the preview's shape on a
// surface of its own, not a bare hole in the card.
TEST_F(StoreInfoPageTest, ABrokenPictureShowsARoundedSurface)
{
    signIn();
    auto* page = open();
    // Setting the text is enough to make the preview start loading; no save is needed.
    page->field(QStringLiteral("imageUrl"))->setText(QStringLiteral("/media/store-info/missing.jpg"));
    ASSERT_NE(page->preview(), nullptr);
    ASSERT_TRUE(test::waitUntil([page] { return page->preview()->state() == AppCachedImage::State::Failed; }));
    QWidget* broken = page->preview()->currentView();
    ASSERT_NE(broken, nullptr);
    // A graphics effect still in place would change the rendered pixels, and a view without its
    // real size would leave nothing useful to sample.
    ASSERT_TRUE(test::waitUntil([broken] { return broken->graphicsEffect() == nullptr && broken->width() > 40; }));
    // What it paints itself, over nothing.
    QImage shot(broken->size(), QImage::Format_ARGB32_Premultiplied);
    // Every pixel the view does not paint stays at alpha 0, which the corner check relies on.
    shot.fill(Qt::transparent);
    // DrawWindowBackground is left out of the flags, otherwise the widget's background could fill
    // the corners as well.
    broken->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    // Four pixels in at half height lies on the surface, clear of the corners. Pixel (0, 0) lies
    // outside the rounding and must stay transparent.
    EXPECT_EQ(shot.pixelColor(4, shot.height() / 2), context->colors().surfaceContainerHighest);
    EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0);
}

TEST_F(StoreInfoPageTest, RefusedSaveKeepsTheEdits)
{
    signIn();
    auto* page = open();
    // The address has no scheme, which is what gets it refused.
    page->field(QStringLiteral("mapUrl"))->setText(QStringLiteral("nshn.ir/x"));
    test::run(page->save());
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("آدرس باید با http:// یا https:// شروع شود."));
    // A reload after the refusal would have replaced this text with the stored one.
    EXPECT_EQ(page->field(QStringLiteral("mapUrl"))->text(), QStringLiteral("nshn.ir/x"));
    EXPECT_TRUE(page->saveButton()->isEnabled());
}

TEST_F(StoreInfoPageTest, ViewerIsRefusedWithTheServiceMessage)
{
    signIn(QStringLiteral("09120000004")); // a viewer of the first store
    auto* page = open();
    ASSERT_TRUE(page->state().hasContent());
    // The viewer may load the record, and the refusal comes only now. Calling save() directly
    // makes the test independent of the button's state.
    test::run(page->save());
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("فقط مالک یا ادمین فروشگاه می‌تواند اطلاعات فروشگاه را ویرایش کند."));
}

TEST_F(StoreInfoPageTest, AnyLoadFailureEndsInTheErrorPanel)
{
    signIn();
    // One plain server error and two successful replies of the wrong shape, the same shapes
    // storeInfoData() throws on above.
    const Reply replies[] = {
        Reply::error(500, "خطای سرور"),
        Reply::json(Json{{"data", "not a record"}}),
        Reply::json(Json::array()),
    };
    for (const Reply& reply : replies) {
        // Scripted on both servers, so the page gets this reply whichever of them it asks.
        primary->script("GET", "/store/info", reply);
        fallback->script("GET", "/store/info", reply);
        auto* page = open();
        EXPECT_TRUE(page->state().hasError()) << reply.body;
        // With nothing loaded there is nothing to save; a press now could send a form of defaults.
        EXPECT_FALSE(page->saveButton()->isEnabled());
        // The scripts have to go before the reload, or the retry would meet the same failure.
        primary->clearScripts();
        fallback->clearScripts();
        page->reload(); // the retry
        ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent(); }));
        EXPECT_TRUE(page->saveButton()->isEnabled());
    }
}

TEST_F(StoreInfoPageTest, UploadPutsTheAddressInTheFieldOnly)
{
    signIn();
    auto* page = open();
    pickerAnswers(picture(QStringLiteral("shop.front.png")));
    test::run(page->uploadImage());
    const auto uploads = sentToEither("/store/info/image");
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_EQ(uploads[0].parts.size(), 1u);
    EXPECT_EQ(uploads[0].parts[0].name, "image");
    EXPECT_EQ(uploads[0].parts[0].filename, "shop.front.jpg");
    // The file on disk is a PNG, but the bytes sent begin with the JPEG marker FF D8 FF: the
    // picture is encoded again, not just renamed. compare() gives 0 for equal.
    EXPECT_EQ(uploads[0].parts[0].content.compare(0, 3, "\xFF\xD8\xFF"), 0);
    const QString url = page->field(QStringLiteral("imageUrl"))->text();
    EXPECT_TRUE(url.endsWith(QStringLiteral(".jpg"))) << url.toStdString();
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("عکس فروشگاه آپلود شد."));
    EXPECT_TRUE(page->removeImageButton()->isVisibleTo(page));
    // The record changes with the next save only.
    EXPECT_EQ(primary->data()["store_info"]["1"]["image_url"], "");

    page->clearImage();
    EXPECT_TRUE(page->field(QStringLiteral("imageUrl"))->text().isEmpty());
    EXPECT_FALSE(page->removeImageButton()->isVisibleTo(page));
    // Still the one upload from before: clearing the picture sends nothing to this path.
    EXPECT_EQ(sentToEither("/store/info/image").size(), 1u);
}

TEST_F(StoreInfoPageTest, UploadFailuresLeaveTheFieldAsItWas)
{
    signIn();
    auto* page = open();
    // An address already in the field, so that a failed upload has something to lose.
    page->field(QStringLiteral("imageUrl"))->setText(QStringLiteral("https://example.com/old.jpg"));
    // A case without a reply expects no request at all. That is the empty file, and so three cases
    // make two uploads.
    struct Case
    {
        const char* name;
        bool emptyFile;
        std::optional<Reply> reply;
        QString snack;
    };
    const Case cases[] = {
        {"empty file", true, std::nullopt, QStringLiteral("فایل «p.png» خالی است.")},
        {"no url in the reply", false, Reply::json(Json{{"data", Json::object()}}), QStringLiteral("آدرس تصویر برنگشت.")},
        {"refused", false, Reply::error(413, "تصویر بزرگ است"), QStringLiteral("تصویر بزرگ است")},
    };
    for (const Case& c : cases) {
        // Removes the reply of the case before, which could otherwise answer this one.
        primary->clearScripts();
        fallback->clearScripts();
        if (c.reply) {
            primary->script("POST", "/store/info/image", *c.reply);
            fallback->script("POST", "/store/info/image", *c.reply);
        }
        // Empties the queue and hides the current bar, so the message checked below does not wait
        // behind an older one.
        snackBars->clearQueue();
        snackBars->hideCurrent();
        pickerAnswers(picture(QStringLiteral("p.png"), c.emptyFile));
        test::run(page->uploadImage());
        EXPECT_EQ(snackBars->lastShown(), c.snack) << c.name;
        EXPECT_EQ(page->field(QStringLiteral("imageUrl"))->text(), QStringLiteral("https://example.com/old.jpg")) << c.name;
        EXPECT_FALSE(page->isUploading()) << c.name;
    }
    // An empty file is never sent.
    EXPECT_EQ(sentToEither("/store/info/image").size(), 2u);

    // A cancelled picker changes nothing and shows nothing.
    snackBars->clearQueue();
    snackBars->hideCurrent();
    // Taken after hiding the bar: the text must still be the same once the picker has been
    // cancelled.
    const QString before = snackBars->lastShown();
    pickerAnswers(QString());
    test::run(page->uploadImage());
    EXPECT_EQ(snackBars->lastShown(), before);
    EXPECT_EQ(page->field(QStringLiteral("imageUrl"))->text(), QStringLiteral("https://example.com/old.jpg"));
}

} // namespace
