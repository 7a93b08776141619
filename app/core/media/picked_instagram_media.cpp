/*
 * Sorts picked files into "audio" and "file" by extension and shortens failure texts. One list of
 * sound extensions feeds both fileExtensions() and typeOfFile(), so an extension added there is
 * offered and recognised alike.
 */
#include "core/media/picked_instagram_media.h"

namespace orvanta::instagram_media {

namespace {

const QStringList& audioExtensions()
{
    static const QStringList list{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"),
                                  QStringLiteral("ogg"), QStringLiteral("wav"), QStringLiteral("webm")};
    return list;
}

} // namespace

const QStringList& fileExtensions()
{
    static const QStringList list = audioExtensions()
                                    + QStringList{QStringLiteral("pdf"), QStringLiteral("zip"), QStringLiteral("doc"),
                                                  QStringLiteral("docx"), QStringLiteral("txt")};
    return list;
}

QString typeOfFile(const QString& filename)
{
    // What follows the last dot decides: "a.b.MP3" gives "mp3", so "audio"; a name without a dot
    // is a "file".
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("file");
    return audioExtensions().contains(filename.mid(dot + 1).toLower()) ? QStringLiteral("audio") : QStringLiteral("file");
}

QString failureSuffix(const QString& failure)
{
    const QString text = failure.trimmed();
    if (text.isEmpty())
        return {};
    return QStringLiteral(": ") + text.left(120);
}

} // namespace orvanta::instagram_media
