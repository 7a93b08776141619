#pragma once

#include "core/json.h"
#include "core/media/picked_instagram_media.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace orvanta {

class ApiClient;

// One attachment of an automated Instagram reply, as the backend stores it.
struct InstagramMediaItem
{
    // "image", "video", "audio" or "file".
    QString type = QStringLiteral("file");
    QString url;
    std::optional<QString> filename;

    // A missing type reads as "file", a missing address as empty.
    static InstagramMediaItem fromJson(const Json& record);
    // {"type", "url"}, and "filename" only when it has one.
    Json toJson() const;

    bool operator==(const InstagramMediaItem&) const = default;
};

namespace instagram_media {

// The icon drawn for an attachment of the type ("image", "video", "audio",
// anything else a file).
QString iconName(const QString& type);

// The items of a list; entries that are no objects are skipped.
QList<InstagramMediaItem> itemsOf(const Json& list);
Json toJson(const QList<InstagramMediaItem>& items);

// The item an upload's answer describes: its "data" address, its type and
// name (the picked file's when the answer has none); none without an address.
std::optional<InstagramMediaItem> uploadedItem(const Json& answer, const PickedInstagramMedia& picked);

// Uploads a picked file as an attachment (POST /channels/instagram/media,
// the file in the part "file"). None when the answer holds no address; a
// refusal is thrown as ApiException.
QCoro::Task<std::optional<InstagramMediaItem>> upload(ApiClient& api, PickedInstagramMedia picked);

} // namespace instagram_media

} // namespace orvanta
