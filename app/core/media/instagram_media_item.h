#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace orvanta {

// An attachment of an automatic Instagram reply once uploaded: its kind
// ("image", "video", "audio" or "file"), the address the backend gave and
// the name of the file as the user picked it.
struct InstagramMediaItem
{
    QString type = QStringLiteral("file");
    QString url;
    std::optional<QString> filename;

    // "type" ("file" when absent), "url" (empty when absent), "filename"
    // (none when absent); any value reads as text.
    static InstagramMediaItem fromJson(const Json& record);
    // "type", "url" and, only when not empty, "filename".
    Json toJson() const;
    bool operator==(const InstagramMediaItem&) const = default;
};

} // namespace orvanta
