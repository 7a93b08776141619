#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QStandardPaths>
#include <QString>

#include <functional>
#include <memory>

class QFile;

namespace orvanta {

struct SaveDownloadResult
{
    // Persian name of the folder that received the file, for the caller's message.
    QString folderLabel;
};

// Writes a file the backend produced into the user's Downloads folder (else the
// documents folder) under a safe name that is not yet taken; an existing file is
// never overwritten. Throws std::runtime_error when the folder cannot be created
// or the file cannot be written, leaving no partial file behind.
QCoro::Task<SaveDownloadResult> saveBytesToDownloads(QByteArray bytes, QString fileName);

// Where the standard folders are; returns "" when the platform has none.
using StandardFolderLookup = std::function<QString(QStandardPaths::StandardLocation)>;
// An empty function restores QStandardPaths.
void setStandardFolderLookupForTesting(StandardFolderLookup lookup);

namespace detail {

QString sanitizeFilename(const QString& name);

// Creates the folder with its parents when needed, then creates a new file in
// it, exclusively, named `name` or, when that is taken, base-<ms since epoch>ext.
// The returned file is open for writing. Throws std::runtime_error on failure.
std::unique_ptr<QFile> uniqueFile(const QString& folder, const QString& name);

} // namespace detail

} // namespace orvanta
