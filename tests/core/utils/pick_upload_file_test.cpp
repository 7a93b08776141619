/*
 * Checks picking a file for upload, from the request to the dialog through to the name and bytes
 * returned. A fake handler on the file selector channel answers with the path stored in picked and
 * records what it was asked, while the files are real ones in a temporary folder. A test therefore
 * sets picked first, then calls pick, then looks at the result and the recorded request.
 */
#include "core/utils/pick_upload_file.h"

#include "engine/engine.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>
#include <stdexcept>

using orvanta::PickedFile;
using orvanta::pickUploadFile;
using orvanta::engine::Engine;

namespace {

class PickUploadFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs without its folder.
        ASSERT_TRUE(folder.isValid());
        engine->setMethodHandler(QStringLiteral("orvanta/file_selector"), [this](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
            calls.append(method);
            asked = arguments.toMap();
            // picked is read when the call arrives. Left empty, it plays a cancelled dialog.
            co_return QVariant(picked);
        });
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder.filePath(name));
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    std::optional<PickedFile> pick(qint64 maxBytes = 1024)
    {
        return orvanta::test::run(pickUploadFile(QStringLiteral("Lists"), {QStringLiteral("csv"), QStringLiteral("txt")}, maxBytes));
    }

    QTemporaryDir folder;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    QString picked;
    QStringList calls;
    QVariantMap asked;
};

TEST_F(PickUploadFileTest, ReadsThePickedFileWholeAndAsksForItsKinds)
{
    picked = write(QStringLiteral("لیست.csv"), "09120000001\n09120000002\n");
    const std::optional<PickedFile> file = pick();
    ASSERT_TRUE(file.has_value());
    // The dialog answers with a full path, but only its last part becomes the name.
    EXPECT_EQ(file->name, QStringLiteral("لیست.csv"));
    EXPECT_EQ(file->bytes, QByteArray("09120000001\n09120000002\n"));

    EXPECT_EQ(calls, QStringList{QStringLiteral("openFile")});
    const QVariantList groups = asked.value(QStringLiteral("acceptedTypeGroups")).toList();
    ASSERT_EQ(groups.size(), 1);
    const QVariantMap group = groups.front().toMap();
    EXPECT_EQ(group.value(QStringLiteral("label")).toString(), QStringLiteral("Lists"));
    EXPECT_EQ(group.value(QStringLiteral("extensions")).toList(), (QVariantList{QStringLiteral("csv"), QStringLiteral("txt")}));
}

TEST_F(PickUploadFileTest, NothingWhenCancelledOrWithoutAnEngine)
{
    EXPECT_FALSE(pick().has_value());
    EXPECT_EQ(calls.size(), 1);

    engine.reset();
    // A readable file is waiting, so the empty result comes from the missing engine and not from
    // an empty answer.
    picked = write(QStringLiteral("a.csv"), "x");
    EXPECT_FALSE(pick().has_value());
}

TEST_F(PickUploadFileTest, AFileOverTheLimitOrUnreadableIsAnErrorInPersian)
{
    // Exactly at the limit is read; one byte over is refused before reading.
    picked = write(QStringLiteral("limit.csv"), QByteArray(8, 'x'));
    EXPECT_EQ(pick(8)->bytes.size(), 8);
    try {
        pick(7);
        ADD_FAILURE() << "a file over the limit was read";
    } catch (const std::runtime_error& e) {
        // The limit here is 7 bytes, yet the message speaks of 1 megabyte: the size shown does not
        // drop to 0 for small limits.
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("حجم فایل بیشتر از ۱ مگابایت است"));
    }

    // This path is never created. A failed read throws, which keeps it apart from a cancelled
    // dialog, where the result is just empty.
    picked = folder.filePath(QStringLiteral("gone.csv"));
    EXPECT_THROW(pick(), std::runtime_error);
}

} // namespace
