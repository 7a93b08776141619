// The media sheet and its four ways: limits, names and kinds, the
// microphone's permission, and the failures each one tells.
#include "core/async/launch.h"
#include "core/media/picked_instagram_media.h"
#include "core/media/picked_photo_file.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/instagram_media_sheet.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/voice_record_dialog.h"
#include "engine/engine.h"
#include "support/page_fixture.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>

namespace orvanta {
namespace {

using Picked = std::optional<PickedInstagramMedia>;

// Stands in for the platform side of the sheet: one handler plays the file selector and one the
// audio recorder. Both note the method names they receive and answer from the fields below, which
// they read at the time of the call. A test may therefore change an answer between two picks
// without setting the handler again.
class InstagramMediaSheetTest : public test::PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        page = show(new QWidget);
        // Throws when selectorFailure is set, otherwise answers with pickedPath. The arguments are
        // kept too, so a test can check which file types were offered.
        engine.setMethodHandler(QStringLiteral("orvanta/file_selector"), [this](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
            methods << method;
            lastArguments = arguments.toMap();
            if (selectorFailure)
                throw engine::PlatformException(QStringLiteral("dialog"), *selectorFailure);
            co_return pickedPath;
        });
        // Only hasPermission gets a real answer, from the microphone field. Other recorder calls
        // receive a null value, which is enough for the tests here because none of them finishes a
        // recording.
        engine.setMethodHandler(QStringLiteral("orvanta/audio_recorder"), [this](QString method, QVariant) -> QCoro::Task<QVariant> {
            recorderCalls << method;
            if (method == QLatin1String("hasPermission"))
                co_return microphone;
            co_return QVariant();
        });
    }

    // Makes a file of exactly the given size in the temporary folder and returns its path.
    // WriteOnly truncates, so a name used by an earlier case starts afresh. The single byte goes
    // to the front after the resize and does not change the size; with size 0 nothing is written,
    // or the empty file would no longer be empty.
    QString file(const QString& name, qint64 size)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Sparse: as large as asked without writing it all.
        EXPECT_TRUE(f.resize(size));
        if (size > 0) {
            f.seek(0);
            f.write("x");
        }
        return path;
    }

    // Runs one way directly, without the sheet, and returns its result once the coroutine has
    // ended. It fits only ways that end without a click, since the test cannot act while it waits;
    // the tests that must press a button use launch instead.
    template<typename Pick>
    Picked pick(Pick branch)
    {
        return test::run(branch(page));
    }

    QWidget* page = nullptr;
    QTemporaryDir dir;
    engine::Engine engine;
    // Answer of the fake dialog. An empty path leads to no pick, as the end of the photo test
    // checks.
    QString pickedPath;
    // Message of the error the dialog throws; unset means the dialog works.
    std::optional<QString> selectorFailure;
    bool microphone = true;
    QStringList methods;
    QStringList recorderCalls;
    QVariantMap lastArguments;
};

TEST_F(InstagramMediaSheetTest, AChoiceClosesTheSheetAndRunsItsWay)
{
    pickedPath = file(QStringLiteral("menu.pdf"), 10);
    Picked picked;
    bool done = false;
    // The lambda captures nothing and takes pointers instead: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement. The pointers refer to locals, so the test waits for done before it reads them.
    launch(page, [](QWidget* owner, Picked* out, bool* finished) -> OwnedTask<> {
        *out = co_await pickInstagramMediaFromSheet(owner);
        *finished = true;
    }(page, &picked, &done));
    InstagramMediaSheet* sheet = nullptr;
    // The sheet is looked up by polling while the launched task waits for a choice, and the
    // pointer is stored by the condition itself.
    ASSERT_TRUE(test::waitUntil([&] { return (sheet = root->findChild<InstagramMediaSheet*>()) != nullptr; }));
    for (const char* kind : {"image", "video", "voice", "file"})
        EXPECT_TRUE(sheet->choice(QString::fromLatin1(kind))) << kind;
    EXPECT_EQ(sheet->choice(QStringLiteral("voice"))->text(), QStringLiteral("ضبط ویس"));
    sheet->choice(QStringLiteral("file"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    // Exactly one selector call: the click led to the file way and to none of the others that
    // would open a dialog.
    EXPECT_EQ(methods, QStringList{QStringLiteral("openFile")});
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->filename, QStringLiteral("menu.pdf"));
    EXPECT_EQ(picked->type, QStringLiteral("file"));
}

TEST_F(InstagramMediaSheetTest, DismissingTheSheetPicksNothing)
{
    // Starts with a value, so the check for no value below proves that the task really wrote an
    // empty result.
    Picked picked = PickedInstagramMedia{};
    bool done = false;
    launch(page, [](QWidget* owner, Picked* out, bool* finished) -> OwnedTask<> {
        *out = co_await pickInstagramMediaFromSheet(owner);
        *finished = true;
    }(page, &picked, &done));
    BottomSheet* sheet = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (sheet = root->findChild<BottomSheet*>()) != nullptr; }));
    // Closes the sheet without a choice, as a dismissal does. The selector must then stay
    // untouched, which the empty methods list shows.
    sheet->finish();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_FALSE(picked);
    EXPECT_TRUE(methods.isEmpty());
}

TEST_F(InstagramMediaSheetTest, LimitsOfVideosAndFiles)
{
    struct Case
    {
        const char* what;
        bool video;
        QString name;
        qint64 size;
        std::optional<QString> type;
        QString told;
    };
    // The limit is inclusive: a size equal to it passes and one byte more is refused.
    const qint64 limit = instagram_media::maxFileBytes;
    // No type means the pick must be refused, and an empty text means nothing may be told. The
    // empty file has neither: it is refused silently. Upper-case extensions count like lower-case
    // ones, so song.MP3 is audio, while list.PDF and a name without an extension are plain files.
    const Case cases[] = {
        {"a video at the limit", true, QStringLiteral("clip.mp4"), limit, QStringLiteral("video"), {}},
        {"a video over it", true, QStringLiteral("clip.mp4"), limit + 1, std::nullopt, QStringLiteral("حجم ویدئو حداکثر ۲۵ مگابایت است")},
        {"a file at the limit", false, QStringLiteral("song.MP3"), limit, QStringLiteral("audio"), {}},
        {"a file over it", false, QStringLiteral("a.zip"), limit + 1, std::nullopt, QStringLiteral("حجم فایل حداکثر ۲۵ مگابایت است")},
        {"an empty file", false, QStringLiteral("empty.txt"), 0, std::nullopt, {}},
        {"a document", false, QStringLiteral("list.PDF"), 10, QStringLiteral("file"), {}},
        {"no extension", false, QStringLiteral("README"), 10, QStringLiteral("file"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        snackBars->clearQueue();
        snackBars->hideCurrent();
        // Read after the clearing, so a case that expects silence compares with whatever text is
        // left from an earlier case. The empty file, for instance, must leave the text as it was.
        const QString before = snackBars->lastShown();
        pickedPath = file(c.name, c.size);
        const Picked picked = c.video ? pick(instagram_media::pickGalleryVideo) : pick(instagram_media::pickFile);
        EXPECT_EQ(picked.has_value(), c.type.has_value());
        if (picked) {
            EXPECT_EQ(picked->type, *c.type);
            EXPECT_EQ(picked->filename, c.name);
            EXPECT_EQ(picked->bytes.size(), c.size);
        }
        EXPECT_EQ(snackBars->lastShown(), c.told.isEmpty() ? before : c.told);
    }
    // The file dialog offers sound files and documents only.
    const QVariantList groups = lastArguments.value(QStringLiteral("acceptedTypeGroups")).toList();
    // lastArguments holds the latest selector call, so this relies on the last row above being a
    // file and not a video.
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].toMap().value(QStringLiteral("extensions")).toStringList(), instagram_media::fileExtensions());
}

TEST_F(InstagramMediaSheetTest, APhotoIsMeasuredBeforeItIsReadAndMustBeAPicture)
{
    // Refused with the file's name: too large (before a byte is read), empty,
    // or bytes no decoder knows (which would otherwise go out as they are).
    struct Case
    {
        const char* what;
        QString name;
        qint64 size;
        QString told;
    };
    // The first two rows differ in the step that refuses them. One byte over kMaxPickedPhotoBytes
    // fails on size alone; at maxImageBytes the size passes, and the content, an x followed by
    // zeros, then fails as a picture.
    const Case cases[] = {
        {"over the limit", QStringLiteral("raw.heic"), kMaxPickedPhotoBytes + 1, QStringLiteral("حجم عکس «raw.heic» بیشتر از ۲۰ مگابایت است.")},
        {"no picture", QStringLiteral("raw.heic"), instagram_media::maxImageBytes, QStringLiteral("فایل «raw.heic» عکس نیست یا خراب است.")},
        {"empty", QStringLiteral("none.jpg"), 0, QStringLiteral("فایل «none.jpg» خالی است.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pickedPath = file(c.name, c.size);
        EXPECT_FALSE(pick(instagram_media::pickGalleryImage));
        EXPECT_EQ(snackBars->lastShown(), c.told);
        snackBars->clearQueue();
        snackBars->hideCurrent();
    }

    // A real photo comes back as JPEG, and its name says so.
    QImage image(64, 48, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it is filled before it is saved.
    image.fill(Qt::blue);
    pickedPath = dir.filePath(QStringLiteral("shot.png"));
    ASSERT_TRUE(image.save(pickedPath, "PNG"));
    Picked picked = pick(instagram_media::pickGalleryImage);
    ASSERT_TRUE(picked);
    // FF D8 is the start marker of a JPEG stream. The source was a PNG, so the bytes were encoded
    // anew and not just renamed.
    EXPECT_TRUE(picked->bytes.startsWith("\xFF\xD8"));
    EXPECT_EQ(picked->filename, QStringLiteral("shot.jpg"));
    EXPECT_EQ(picked->type, QStringLiteral("image"));

    pickedPath.clear();
    EXPECT_FALSE(pick(instagram_media::pickGalleryImage));
}

TEST_F(InstagramMediaSheetTest, AFileDialogsFailureIsToldCut)
{
    // Two spaces and 150 letters go in, and 120 letters come out: the spaces are trimmed before
    // the cut, or they would take up two of the 120 places.
    selectorFailure = QStringLiteral("  ") + QString(150, QLatin1Char('z'));
    EXPECT_FALSE(pick(instagram_media::pickFile));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("انتخاب فایل ناموفق بود: ") + QString(120, QLatin1Char('z')));
}

TEST_F(InstagramMediaSheetTest, NoVoiceNoteWithoutTheMicrophone)
{
    microphone = false;
    // The refusal ends the way before any dialog exists, so pick can run it to the end without a
    // click.
    EXPECT_FALSE(pick(instagram_media::recordVoice));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("دسترسی میکروفون داده نشد"));
    EXPECT_FALSE(root->findChild<VoiceRecordDialog*>());
    // The recorder is let go on every path.
    EXPECT_EQ(recorderCalls, (QStringList{QStringLiteral("hasPermission"), QStringLiteral("dispose")}));
}

TEST_F(InstagramMediaSheetTest, ACancelledRecorderPicksNothingAndLetsTheRecorderGo)
{
    Picked picked = PickedInstagramMedia{};
    bool done = false;
    launch(page, [](QWidget* owner, Picked* out, bool* finished) -> OwnedTask<> {
        *out = co_await instagram_media::recordVoice(owner);
        *finished = true;
    }(page, &picked, &done));
    VoiceRecordDialog* dialog = nullptr;
    // Waits until the dialog is visible and not merely created, so the click reaches a dialog that
    // is already on screen.
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = root->findChild<VoiceRecordDialog*>()) && dialog->isVisible(); }));
    dialog->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_FALSE(picked);
    // Only the last call is fixed here; what the dialog asks of the recorder before the cancel is
    // left open.
    EXPECT_EQ(recorderCalls.last(), QStringLiteral("dispose"));
}

} // namespace
} // namespace orvanta
