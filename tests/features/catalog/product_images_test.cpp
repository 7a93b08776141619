// Product images: the hash-first attach (known digest, 404, 422, answers
// without data), remote addresses (normalised, at most 6, one after another
// in their order), picked files in the editor (names, order; one that is empty, no picture or
// too large stops the batch with its name), primary
// and delete, and the leave guard while an upload runs.
#include "features/catalog/product_form_fixture.h"

#include "core/api/api_client.h"
#include "core/catalog/import_image_uploader.h"
#include "core/catalog/product_import_batch_saver.h"
#include "core/l10n/app_formatters.h"
#include "core/media/picked_photo_file.h"
#include "core/media/sha256.h"
#include "engine/engine.h"

#include <QBuffer>
#include <string>
#include <vector>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace orvanta::catalog;

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Encodes a 24 by 16 picture of one colour in memory. A test that needs bytes the backend has not
// met passes another colour, since different pixels give a different file and so a different
// digest.
QByteArray jpeg(QColor colour = Qt::red)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Adds a picture factory, a temporary folder and a scripted file picker to the product form tests.
// Uploader tests call attach and look at the recorded requests; editor tests go through the page
// and need pickerAnswers first, because the page asks the engine for its files.
class ProductImagesTest : public ProductFormTest
{
protected:
    ApiClient& client() { return session->api(); }

    // Drives the coroutine to its end and hands back its result. An ApiException thrown inside
    // comes out of this call, which is what the refusal tests catch.
    Json attach(const QByteArray& bytes, qint64 product, const QString& name = QStringLiteral("a.jpg"))
    {
        return run(ImportImageUploader::attachOptimizedJpeg(client(), name, bytes, product));
    }

    // The path is returned after f went out of scope, which closes the file and flushes it, so a
    // reader sees all the bytes. The open is checked with EXPECT because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Stands in for the platform's file selector: whatever method is called on the channel, the
    // answer is this list. The paths are captured by value because the handler runs long after
    // this call returned.
    void pickerAnswers(QStringList paths)
    {
        engine.setMethodHandler(QStringLiteral("orvanta/file_selector"), [paths](QString, QVariant) -> QCoro::Task<QVariant> {
            co_return QVariant(paths);
        });
    }

    // Holds the files for as long as the test runs; the folder and its content are removed when
    // the fixture is destroyed.
    QTemporaryDir dir;
    engine::Engine engine;
};

} // namespace

// Attaches the same bytes to two products. The first attach asks by digest, is not known and
// uploads one multipart part called "image"; the second asks by digest, gets the stored address
// and sends no bytes.
TEST_F(ProductImagesTest, ABackendThatKnowsTheDigestGetsNoBytes)
{
    const QByteArray bytes = jpeg();
    const Json first = attach(bytes, 306);
    const std::string digest = sha256Hex(bytes).toStdString();
    EXPECT_EQ(sentToEither("/products/306/images/by-hash").back().json(), (Json{{"sha256", digest}}));
    const auto uploads = sentToEither("/products/306/images");
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_EQ(uploads[0].parts.size(), 1u);
    EXPECT_EQ(uploads[0].parts[0].name, "image");
    EXPECT_EQ(uploads[0].parts[0].filename, "a.jpg");
    EXPECT_EQ(first["url"], "/storage/uploads/" + digest + ".jpg");
    {
        // The backend's data is read under its own mutex, and the inner block frees it before the
        // next attach needs the backend to answer.
        std::lock_guard lock(primary->mutex());
        EXPECT_TRUE(primary->data()["uploaded_images"].contains(digest));
    }

    // Forgets the requests of the first attach, so what follows counts the second one alone.
    clearSent();
    const Json second = attach(bytes, 304);
    EXPECT_EQ(second["url"], first["url"]);
    EXPECT_TRUE(sentToEither("/products/304/images").empty());
}

TEST_F(ProductImagesTest, DigestAnswersDecideWhetherBytesGoUp)
{
    // 422: refused, nothing uploaded.
    primary->script("POST", "/products/306/images/by-hash", Reply::validation("sha256", "نه."), 1);
    // The refusal must come out as an exception. If attach returned normally, ADD_FAILURE would
    // fail the test, which a bare try block would let pass.
    try {
        attach(jpeg(), 306);
        ADD_FAILURE() << "no refusal";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 422);
    }
    EXPECT_TRUE(sentToEither("/products/306/images").empty());

    // A success without "data": the bytes go up.
    primary->script("POST", "/products/306/images/by-hash", Reply::json(Json{{"message", "ok"}}), 1);
    // Blue gives a digest of its own. The count of one below needs no clearing first, because the
    // refused red picture never reached the upload address.
    EXPECT_TRUE(attach(jpeg(Qt::blue), 306).contains("url"));
    EXPECT_EQ(sentToEither("/products/306/images").size(), 1u);

    // An upload answered without "data" is a failure of its own.
    primary->script("POST", "/products/306/images", Reply::json(Json{{"message", "ok"}}), 1);
    // The scripted reply holds only a message, so both the status 500 and the Persian text are
    // made by the uploader and not read from the backend.
    try {
        attach(jpeg(Qt::green), 306);
        ADD_FAILURE() << "no failure";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 500);
        EXPECT_EQ(e.message(), QStringLiteral("پاسخ آپلود تصویر نامعتبر بود."));
    }
}

TEST_F(ProductImagesTest, RemoteAddressesGoSixAtMostOneAfterAnotherInTheirOrder)
{
    // Ends as ten entries: the ftp address, 1.jpg twice, then 2.jpg to 8.jpg. Dropping the ftp one
    // and the repeat leaves eight, and the limit of six keeps 1.jpg to 6.jpg.
    QStringList urls;
    for (int i = 1; i <= 8; ++i)
        urls << QStringLiteral("https://img.example/%1.jpg").arg(i);
    urls.insert(1, QStringLiteral("https://img.example/1.jpg"));
    urls.insert(0, QStringLiteral("ftp://img.example/0.jpg"));
    const std::string path = "/products/306/images";
    const auto urlsSent = [&] {
        std::vector<std::string> out;
        for (const auto& request : sentToEither(path))
            out.push_back(request.json()["url"].get<std::string>());
        return out;
    };
    // The hold is placed before the call starts, otherwise the first request could be answered
    // before the test looks.
    auto mainPicture = primary->hold("POST", path, 1);
    QList<std::pair<int, int>> progress;
    int attachedSeen = 0;
    ImportImageUploader uploader;
    // The callbacks write to locals by reference, and the uploader is a local too, so the task has
    // to be finished inside this test; the run further down does that.
    auto task = uploader.attachRemoteUrls(client(), 306, urls,
                                          {.onProgress = [&](int done, int total) { progress.append({done, total}); },
                                           .onAttached = [&](const Json&) { ++attachedSeen; }});
    // The backend lists pictures as they arrive: each goes once the one
    // before it was answered.
    ASSERT_TRUE(waitUntil([&] { return mainPicture->arrived() == 1; }));
    // Placed while the first request is still held. Released the other way round, the second
    // request could slip through unheld and the third would follow it.
    auto second = primary->hold("POST", path, 1);
    mainPicture->release();
    ASSERT_TRUE(waitUntil([&] { return second->arrived() == 1; }));
    // Gives a third request, sent too early, the time to show up before the list is compared.
    drainEvents();
    EXPECT_EQ(urlsSent(), (std::vector<std::string>{"https://img.example/1.jpg", "https://img.example/2.jpg"}));
    // Progress starts at 0 before the first answer and grows by one with each. The total is 6, the
    // number of addresses kept, not the ten passed in.
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{0, 6}, {1, 6}}));
    second->release();
    EXPECT_EQ(run(std::move(task)), 6);
    EXPECT_EQ(urlsSent(), (std::vector<std::string>{"https://img.example/1.jpg", "https://img.example/2.jpg", "https://img.example/3.jpg",
                                                    "https://img.example/4.jpg", "https://img.example/5.jpg", "https://img.example/6.jpg"}));
    EXPECT_EQ(attachedSeen, 6);
    EXPECT_EQ(progress.last(), (std::pair<int, int>{6, 6}));
    // Of what this call added, the main picture is the product's first.
    const Json product = run(client().get(QStringLiteral("/products/306")));
    // The product may hold pictures from before, so only addresses that begin with the test's host
    // are compared; rfind with position 0 matches at the start only.
    std::vector<std::string> stored;
    for (const Json& image : product["data"]["images"]) {
        const std::string url = image.value("url", std::string());
        if (url.rfind("https://img.example/", 0) == 0)
            stored.push_back(url);
    }
    EXPECT_EQ(stored, (std::vector<std::string>{"https://img.example/1.jpg", "https://img.example/2.jpg", "https://img.example/3.jpg",
                                                "https://img.example/4.jpg", "https://img.example/5.jpg", "https://img.example/6.jpg"}));

    // A refused address only counts as not attached; nothing usable sends nothing.
    clearSent();
    // Neither the ftp address nor the blank one survives normalising, so the call ends with a
    // count of 0 and without a request.
    EXPECT_EQ(run(uploader.attachRemoteUrls(client(), 306, {QStringLiteral("ftp://x"), QStringLiteral("  ")})), 0);
    EXPECT_TRUE(sentToEither("/products/306/images").empty());
}

// A batch import's pictures: the third is not sent before the second was
// answered, so the product lists them in the source's order.
TEST_F(ProductImagesTest, ABatchImportsPicturesKeepTheSourcesOrder)
{
    ProductImportDraft draft;
    draft.name = QStringLiteral("گلدان");
    draft.price = 125000;
    // A new product the backend stores, which the saver's create names.
    const Json created = run(client().post(QStringLiteral("/products"), ProductImportBatchSaver::body(draft, QStringLiteral("draft"))));
    const std::optional<qint64> id = json::readId(json::field(json::field(created, "data"), "id"));
    ASSERT_TRUE(id);
    // The saver's own create is answered with that id. Its pictures then go to a path known in
    // advance, on which the holds below can be placed.
    scriptEither("POST", "/products", Reply::json(Json{{"data", Json{{"id", *id}}}}, 201), 1);
    const std::string path = "/products/" + std::to_string(*id) + "/images";
    // Reads the order back from the product itself, which shows what was stored and not just what
    // was sent.
    const auto stored = [&] {
        std::vector<std::string> urls;
        const Json product = run(client().get(QString::fromStdString("/products/" + std::to_string(*id))));
        for (const Json& image : json::field(json::field(product, "data"), "images"))
            urls.push_back(json::text(image, "url").toStdString());
        return urls;
    };

    draft.imageUrls = {QStringLiteral("https://img.example/1.jpg"), QStringLiteral("https://img.example/2.jpg"),
                       QStringLiteral("https://img.example/3.jpg"), QStringLiteral("https://img.example/4.jpg")};
    auto first = primary->hold("POST", path, 1);
    const ProductImportBatchSaver saver;
    auto task = saver.saveDraft(client(), draft, QStringLiteral("draft"));
    ASSERT_TRUE(waitUntil([&] { return first->arrived() == 1; }));
    auto second = primary->hold("POST", path, 1);
    first->release();
    ASSERT_TRUE(waitUntil([&] { return second->arrived() == 1; }));
    drainEvents();
    // Exactly two: with the second still unanswered, the third must not have left.
    ASSERT_EQ(sentToEither(path).size(), 2u);
    second->release();
    EXPECT_EQ(run(std::move(task)), *id);
    EXPECT_EQ(stored(), (std::vector<std::string>{"https://img.example/1.jpg", "https://img.example/2.jpg", "https://img.example/3.jpg",
                                                  "https://img.example/4.jpg"}));
}

TEST_F(ProductImagesTest, PickedFilesArePreparedThenAttachedOneByOne)
{
    open(306);
    ASSERT_TRUE(page->images().empty());
    // Both files hold JPEG bytes in spite of their endings. Only the last ending is replaced by
    // .jpg, so archive.tar.gz goes up as archive.tar.jpg and the space in the other name stays.
    pickerAnswers({file(QStringLiteral("Shirt front.PNG"), jpeg()), file(QStringLiteral("archive.tar.gz"), jpeg(Qt::blue))});
    run(page->uploadImages());
    const auto sent = sentToEither("/products/306/images");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].parts[0].filename, "Shirt front.jpg");
    EXPECT_EQ(sent[1].parts[0].filename, "archive.tar.jpg");
    ASSERT_EQ(page->images().size(), 2u);
    EXPECT_FALSE(page->isUploadingImages());

    // The second becomes primary; deleting the first leaves the other.
    const qint64 second = page->images()[1]["id"].get<long long>();
    // An edit not yet saved, typed to show that changing the primary picture refreshes the
    // pictures without overwriting the form's fields.
    setText("nameField", QStringLiteral("نام در حال ویرایش"));
    run(page->setPrimaryImage(second));
    EXPECT_EQ(page->images()[0]["id"], second);
    EXPECT_TRUE(waitForSnack(QStringLiteral("تصویر به عنوان تصویر اصلی ذخیره شد.")));
    EXPECT_EQ(field("nameField")->text(), QStringLiteral("نام در حال ویرایش"));
    // The picture made primary now stands first, so this deletes the primary one; the badge looked
    // for below must then be on the picture that is left.
    run(page->deleteImage(second));
    ASSERT_EQ(page->images().size(), 1u);
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("primaryBadge")), nullptr);

    // An address with spaces is sent trimmed; a refused one stays in the field.
    setText("imageUrlField", QStringLiteral("  https://img.example/x.jpg "));
    run(page->addImageUrl());
    EXPECT_EQ(sentToEither("/products/306/images").back().json(), (Json{{"url", "https://img.example/x.jpg"}}));
    EXPECT_TRUE(field("imageUrlField")->text().isEmpty());
    setText("imageUrlField", QStringLiteral("file:///etc/passwd"));
    run(page->addImageUrl());
    EXPECT_EQ(field("imageUrlField")->text(), QStringLiteral("file:///etc/passwd"));
    EXPECT_FALSE(page->errorText().isEmpty());
}

// A picked file that is empty, no picture or too large is named in a Persian
// error, and nothing of the batch is sent (the good file beside it neither).
TEST_F(ProductImagesTest, APickedFileThatIsNoUsablePhotoStopsTheBatchBeforeAnyUpload)
{
    open(306);
    // One byte over the limit, the smallest size that has to be refused.
    const QString huge = dir.filePath(QStringLiteral("huge.jpg"));
    {
        // Sparse: its size is what is checked, before any byte is read.
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kMaxPickedPhotoBytes + 1));
    }
    struct Case
    {
        const char* name;
        QString path;
        QString error;
    };
    // The broken JPEG is a real one cut to 40 bytes, so it begins like a picture but cannot be
    // decoded. The last path is never created, which makes it the read failure.
    const Case cases[] = {
        {"empty", file(QStringLiteral("empty.jpg"), {}), QStringLiteral("فایل «empty.jpg» خالی است.")},
        {"not a picture", file(QStringLiteral("notes.jpg"), "these are notes, not a photo"),
         QStringLiteral("فایل «notes.jpg» عکس نیست یا خراب است.")},
        {"a broken JPEG", file(QStringLiteral("cut.jpg"), jpeg().left(40)), QStringLiteral("فایل «cut.jpg» عکس نیست یا خراب است.")},
        {"too large", huge, QStringLiteral("حجم عکس «huge.jpg» بیشتر از %1 مگابایت است.").arg(AppFormatters::integer(20))},
        {"gone", dir.filePath(QStringLiteral("gone.jpg")), QStringLiteral("فایل «gone.jpg» خوانده نشد.")},
    };
    // Picked ahead of the bad file in every case. If files were sent as soon as each was prepared,
    // this one would already be on its way when the bad one is met.
    const QString good = file(QStringLiteral("good.jpg"), jpeg());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearSent();
        pickerAnswers({good, c.path});
        run(page->uploadImages());
        EXPECT_EQ(page->errorText(), c.error);
        EXPECT_FALSE(page->isUploadingImages());
        // Waits until nothing is running, so that a late request would be recorded before both
        // addresses are checked for silence.
        ASSERT_TRUE(waitForIdle());
        for (const char* path : {"/products/306/images", "/products/306/images/by-hash"}) {
            EXPECT_TRUE(sentToEither(path).empty()) << path;
        }
    }
}

TEST_F(ProductImagesTest, LeavingIsRefusedWhileAnUploadRuns)
{
    open(306);
    pickerAnswers({file(QStringLiteral("a.jpg"), jpeg())});
    auto hold = primary->hold("POST", "/products/306/images/by-hash", 1);
    // Kept as a task and not run to its end, so the test can look at the page while the digest
    // request is held.
    auto uploading = test::detail::asTask(page->uploadImages());
    ASSERT_TRUE(waitUntil([&] { return hold->arrived() == 1; }));
    EXPECT_TRUE(page->isUploadingImages());
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("saveButton"))->isEnabled());
    // True here means that the page dealt with the request to go back, not that it closed: the
    // closing future is still not ready.
    EXPECT_TRUE(page->goBack());
    EXPECT_TRUE(waitForSnack(QStringLiteral("تا پایان آپلود تصاویر صبر کنید.")));
    EXPECT_FALSE(closed->isReady());
    hold->release();
    run(std::move(uploading));
    EXPECT_TRUE(page->goBack());
    // With the upload over, the page closes, and with false: an uploaded picture alone does not
    // make the result true.
    EXPECT_EQ(result(), QVariant(false));
}
