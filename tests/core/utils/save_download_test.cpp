/*
 * Checks saving bytes under a suggested name into the user's downloads folder, or into documents
 * when there is none. The fixture redirects the standard folder lookup to temporary folders, so
 * the saves write real files and the tests judge them by listing the folder and reading the
 * contents back. Names pass through sanitizeFilename, which is also tested alone; the remaining
 * tests cover name clashes and saves that fail, which must throw and leave no file behind.
 */
#include "core/utils/save_download.h"

#include "support/coro.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>

using orvanta::saveBytesToDownloads;
using orvanta::detail::sanitizeFilename;

namespace {

class SaveDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(downloads.isValid());
        ASSERT_TRUE(documents.isValid());
        // One level below the temporary folder, so a test can put something else beside it or in
        // its way.
        downloadsPath = downloads.filePath(QStringLiteral("Downloads"));
        // The lookup reads downloadsPath at each call, so a test can empty or change it before
        // saving. It captures this, which is why TearDown takes it out again.
        orvanta::setStandardFolderLookupForTesting([this](QStandardPaths::StandardLocation location) {
            if (location == QStandardPaths::DownloadLocation)
                return downloadsPath;
            if (location == QStandardPaths::DocumentsLocation)
                return documents.path();
            // QStandardPaths also answers with an empty string for a location it cannot determine.
            return QString();
        });
    }
    void TearDown() override { orvanta::setStandardFolderLookupForTesting({}); }

    static orvanta::SaveDownloadResult save(const QByteArray& bytes, const QString& name)
    {
        return orvanta::test::run(saveBytesToDownloads(bytes, name));
    }

    // Hidden files are included because QDir leaves them out by default, and a leftover or a name
    // such as .xlsx would then go unnoticed.
    static QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // A file that cannot be opened reads as empty, so comparing with non-empty bytes fails for a
    // missing file too.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir downloads;
    QTemporaryDir documents;
    QString downloadsPath; // created by the save itself
};

TEST(SanitizeFilenameTest, ReplacesUnsafeCharactersAndFallsBackToTheDefault)
{
    struct Case { QString name; QString expected; };
    // Each unsafe character becomes one underscore. Trimming comes before the check for blank, "."
    // and "..", so " .. " falls back to the default as well, while "..." is an ordinary name and
    // stays. In ../../etc/passwd only the slashes change, which is enough to make it a single file
    // name.
    const Case cases[] = {
        {QStringLiteral("a/b:c.xlsx"), QStringLiteral("a_b_c.xlsx")},
        {QStringLiteral("a\\b*c?d\"e<f>g|h.xlsx"), QStringLiteral("a_b_c_d_e_f_g_h.xlsx")},
        {QStringLiteral("tab\there\nnew\x01.xlsx"), QStringLiteral("tab_here_new_.xlsx")},
        {QStringLiteral("  قیمت‌ها ۱۴۰۳.xlsx  "), QStringLiteral("قیمت‌ها ۱۴۰۳.xlsx")},
        {QStringLiteral("  "), QStringLiteral("orvanta-download.xlsx")},
        {QString(), QStringLiteral("orvanta-download.xlsx")},
        {QStringLiteral("."), QStringLiteral("orvanta-download.xlsx")},
        {QStringLiteral(".."), QStringLiteral("orvanta-download.xlsx")},
        {QStringLiteral(" .. "), QStringLiteral("orvanta-download.xlsx")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral(".._.._etc_passwd")},
        {QStringLiteral("..."), QStringLiteral("...")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitizeFilename(c.name), c.expected) << c.name.toStdString();
    // A NUL inside the name is a control character too.
    EXPECT_EQ(sanitizeFilename(QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")), QStringLiteral("a_b"));
}

TEST_F(SaveDownloadTest, WritesIntoDownloadsCreatingTheFolder)
{
    static const char raw[] = "PK\x03\x04\x00 spreadsheet";
    // The explicit length keeps the zero byte in the middle, where a plain C string would end. The
    // minus 1 drops the literal's closing zero.
    const QByteArray bytes(raw, sizeof raw - 1);
    // The slash turns into an underscore, so no prices subfolder appears.
    const auto result = save(bytes, QStringLiteral("prices/2024.xlsx"));
    EXPECT_EQ(result.folderLabel, QStringLiteral("پوشه دانلود"));
    EXPECT_EQ(filesIn(downloadsPath), QStringList{QStringLiteral("prices_2024.xlsx")});
    EXPECT_EQ(contents(QDir(downloadsPath).filePath(QStringLiteral("prices_2024.xlsx"))), bytes);
    EXPECT_TRUE(filesIn(documents.path()).isEmpty());
}

TEST_F(SaveDownloadTest, SecondSaveNeverOverwritesTheFirst)
{
    save("first", QStringLiteral("report.xlsx"));
    save("second", QStringLiteral("report.xlsx"));
    save("third", QStringLiteral("report.xlsx"));

    const QStringList files = filesIn(downloadsPath);
    ASSERT_EQ(files.size(), 3) << files.join(QLatin1Char(' ')).toStdString();
    const QDir dir(downloadsPath);
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("report.xlsx"))), QByteArray("first"));
    // On a clash, a dash and a number of at least 13 digits go in before the extension.
    const QRegularExpression suffixed(QStringLiteral("^report-(\\d{13,})\\.xlsx$"));
    // Collected and then sorted, so the check does not depend on the order in which the suffixed
    // names are listed.
    QList<QByteArray> others;
    for (const QString& file : files) {
        if (file == QLatin1String("report.xlsx"))
            continue;
        EXPECT_TRUE(suffixed.match(file).hasMatch()) << file.toStdString();
        others.append(contents(dir.filePath(file)));
    }
    // Saves within one millisecond still land in distinct files.
    std::sort(others.begin(), others.end());
    EXPECT_EQ(others, (QList<QByteArray>{"second", "third"}));
}

TEST_F(SaveDownloadTest, SuffixGoesAtTheEndWithoutARealExtension)
{
    struct Case { QString name; QString pattern; };
    // The number goes before the last dot, provided something stands in front of that dot:
    // archive.tar.gz becomes archive.tar-<number>.gz. The only dot in .xlsx is its first
    // character, so the number goes at the end, as it does for noextension.
    const Case cases[] = {
        {QStringLiteral("noextension"), QStringLiteral("^noextension-\\d{13,}$")},
        {QStringLiteral(".xlsx"), QStringLiteral("^\\.xlsx-\\d{13,}$")},
        {QStringLiteral("archive.tar.gz"), QStringLiteral("^archive\\.tar-\\d{13,}\\.gz$")},
    };
    for (const auto& c : cases) {
        save("one", c.name);
        save("two", c.name);
        const QRegularExpression pattern(c.pattern);
        // Files from the earlier cases are still in the folder; the pattern, anchored at both
        // ends, picks out this case's second save.
        const QStringList suffixed = filesIn(downloadsPath).filter(pattern);
        EXPECT_EQ(suffixed.size(), 1) << c.name.toStdString() << ": " << filesIn(downloadsPath).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(contents(QDir(downloadsPath).filePath(c.name)), QByteArray("one"));
    }
}

TEST_F(SaveDownloadTest, WithoutADownloadsFolderUsesDocuments)
{
    // An empty path means there is no such folder. The label has to name the folder that was
    // really used.
    downloadsPath.clear();
    const auto result = save("bytes", QStringLiteral("a.xlsx"));
    EXPECT_EQ(result.folderLabel, QStringLiteral("پوشه اسناد"));
    EXPECT_EQ(filesIn(documents.path()), QStringList{QStringLiteral("a.xlsx")});
}

TEST_F(SaveDownloadTest, FolderThatCannotBeCreatedThrows)
{
    // A regular file where a parent folder would have to be.
    QFile blocker(downloads.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Downloads would have to be created inside a regular file, which the file system refuses.
    downloadsPath = downloads.filePath(QStringLiteral("blocker/Downloads"));
    EXPECT_THROW(save("bytes", QStringLiteral("a.xlsx")), std::runtime_error);
}

TEST_F(SaveDownloadTest, NameTheFileSystemRefusesThrowsAndLeavesNothing)
{
    // At 305 characters the name is over the 255 that common file systems allow. The folder itself
    // can be created, so the save fails at the file.
    EXPECT_THROW(save("bytes", QString(300, QLatin1Char('x')) + QStringLiteral(".xlsx")), std::runtime_error);
    EXPECT_TRUE(filesIn(downloadsPath).isEmpty());
}

TEST_F(SaveDownloadTest, ReadOnlyFolderThrowsAndLeavesNothing)
{
    // Created up front so that its permissions can be changed before the save sees it.
    ASSERT_TRUE(QDir().mkpath(downloadsPath));
    QFile::setPermissions(downloadsPath, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root, for example, can write in spite of the permissions, and then the save would succeed.
    // The probe tries to create a real file, and only when isWritable has already said no.
    if (QFileInfo(downloadsPath).isWritable() || QFile(QDir(downloadsPath).filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly)) {
        QFile::remove(QDir(downloadsPath).filePath(QStringLiteral("probe")));
        // GTEST_SKIP returns from the test at once, so the permissions are given back before it.
        QFile::setPermissions(downloadsPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }
    // EXPECT lets the test go on after a failure, so the permissions are restored either way.
    EXPECT_THROW(save("bytes", QStringLiteral("a.xlsx")), std::runtime_error);
    QFile::setPermissions(downloadsPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(filesIn(downloadsPath).isEmpty());
}

} // namespace
