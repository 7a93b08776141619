#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvanta {

// A photo, video, voice note or file picked for an Instagram message or
// reply, before it is uploaded.
struct PickedInstagramMedia
{
    QByteArray bytes;
    QString filename;
    // "image", "video", "audio" or "file".
    QString type;
};

namespace instagram_media {

// An optimised photo may take 8 MiB; a video, a file or a voice note 25 MiB.
inline constexpr qint64 maxImageBytes = 8LL * 1024 * 1024;
inline constexpr qint64 maxFileBytes = 25LL * 1024 * 1024;

// What the file picker offers: sound files and documents.
const QStringList& fileExtensions();
// "audio" for a sound file's extension (case aside), "file" for anything else.
QString typeOfFile(const QString& filename);
// The failure's text cut to its first 120 characters after ": ", or nothing.
QString failureSuffix(const QString& failure);

} // namespace instagram_media

} // namespace orvanta
