#include "core/media/instagram_media_item.h"

namespace orvanta {

InstagramMediaItem InstagramMediaItem::fromJson(const Json& record)
{
    InstagramMediaItem item;
    const Json& type = json::field(record, "type");
    if (!type.is_null())
        item.type = json::text(type);
    item.url = json::text(record, "url");
    const Json& filename = json::field(record, "filename");
    if (!filename.is_null())
        item.filename = json::text(filename);
    return item;
}

Json InstagramMediaItem::toJson() const
{
    Json out = Json::object();
    out["type"] = type.toStdString();
    out["url"] = url.toStdString();
    if (filename && !filename->isEmpty())
        out["filename"] = filename->toStdString();
    return out;
}

} // namespace orvanta
