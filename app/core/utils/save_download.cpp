/*
 * Stores bytes as a new file: the name is cleaned, a folder is looked up, a free name is claimed
 * by creating the file, and only then are the bytes written and forced to disk. Failures detected
 * on the way go through fail(), which throws. The folder lookup is one replaceable function shared
 * by the whole process, so replacing it affects every later save.
 */
#include "core/utils/save_download.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace orvanta {

namespace {

const QString defaultFileName = QStringLiteral("orvanta-download.xlsx");
// Enough for any burst of same-millisecond saves; a loop beyond it means something else is wrong.
constexpr int maxNameAttempts = 100;

StandardFolderLookup& lookupOverride()
{
    static StandardFolderLookup lookup;
    return lookup;
}

QString standardFolder(QStandardPaths::StandardLocation location)
{
    if (const auto& lookup = lookupOverride())
        return lookup(location);
    return QStandardPaths::writableLocation(location);
}

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Splits at the last dot: "report.xlsx" with stamp 1700000000000 becomes
// "report-1700000000000.xlsx", and "a.tar.gz" becomes "a.tar-1700000000000.gz".
QString suffixedName(const QString& name, qint64 stamp)
{
    // A leading dot (".xlsx") starts no extension: the suffix goes at the end.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return base + QLatin1Char('-') + QString::number(stamp) + extension;
}

bool syncToDisk(QFile& file)
{
    // Qt's own buffer has to reach the system first; the sync below covers only what the system
    // already holds.
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// The work is synchronous.
SaveDownloadResult saveNow(const QByteArray& bytes, const QString& fileName)
{
    const QString name = detail::sanitizeFilename(fileName);

    QString folder = standardFolder(QStandardPaths::DownloadLocation);
    QString label = QStringLiteral("پوشه دانلود");
    // The fallback covers only a missing Downloads location. A Downloads folder that cannot be
    // created or written to fails the save instead.
    if (folder.isEmpty()) {
        folder = standardFolder(QStandardPaths::DocumentsLocation);
        label = QStringLiteral("پوشه اسناد");
    }
    if (folder.isEmpty())
        fail(QStringLiteral("No folder to save %1 in").arg(name));

    std::unique_ptr<QFile> file = detail::uniqueFile(folder, name);
    const bool written = file->write(bytes) == bytes.size() && syncToDisk(*file);
    // Read before close(), which can reset the error and its text.
    const QString error = file->errorString();
    file->close();
    if (!written || file->error() != QFileDevice::NoError) {
        const QString path = file->fileName();
        file->remove();
        fail(QStringLiteral("Could not write the file %1: %2").arg(QDir::toNativeSeparators(path), error));
    }
    return SaveDownloadResult{label};
}

} // namespace

namespace detail {

QString sanitizeFilename(const QString& name)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString safe = name;
    // Replacing the separators keeps the name a single path component: "a/b:c.xlsx" becomes
    // "a_b_c.xlsx".
    for (QChar& c : safe) {
        if (c.unicode() < 0x20 || forbidden.contains(c))
            c = QLatin1Char('_');
    }
    safe = safe.trimmed();
    // "." and ".." would name folders, not files.
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        return defaultFileName;
    return safe;
}

std::unique_ptr<QFile> uniqueFile(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        fail(QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(folder)));

    QString candidate = name;
    qint64 lastStamp = 0;
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt) {
        auto file = std::make_unique<QFile>(dir.filePath(candidate));
        // NewOnly: the check and the creation are one step, so nothing is ever overwritten.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file;
        // Opening failed although the name is free, so the cause lies elsewhere (permissions, for
        // example) and trying further names would not help.
        if (!QFileInfo::exists(file->fileName()))
            fail(QStringLiteral("Could not create the file %1: %2")
                     .arg(QDir::toNativeSeparators(file->fileName()), file->errorString()));
        // Two saves within one millisecond would pick the same stamp: move past it.
        lastStamp = std::max(QDateTime::currentMSecsSinceEpoch(), lastStamp + 1);
        // Built from the original name, so suffixes do not pile up over the attempts.
        candidate = suffixedName(name, lastStamp);
    }
    fail(QStringLiteral("No free file name for %1 in %2").arg(name, QDir::toNativeSeparators(folder)));
}

} // namespace detail

// Never suspends: the write and the sync block the calling thread, and an exception is kept in the
// task until it is awaited.
QCoro::Task<SaveDownloadResult> saveBytesToDownloads(QByteArray bytes, QString fileName)
{
    co_return saveNow(bytes, fileName);
}

void setStandardFolderLookupForTesting(StandardFolderLookup lookup)
{
    lookupOverride() = std::move(lookup);
}

} // namespace orvanta
