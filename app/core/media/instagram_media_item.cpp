/*
 * Converts Instagram reply attachments between JSON records and InstagramMediaItem, and turns an
 * uploaded file into one. Lists are read entry by entry through fromJson and written back through
 * toJson. An upload posts the picked file, then uploadedItem builds the item from the answer,
 * taking type and filename from the picked file where the answer has none.
 */
#include "core/media/instagram_media_item.h"

#include "core/api/api_client.h"

namespace orvanta {

InstagramMediaItem InstagramMediaItem::fromJson(const Json& record)
{
    InstagramMediaItem item;
    if (const Json& type = json::field(record, "type"); !type.is_null())
        item.type = json::text(type);
    item.url = json::text(record, "url");
    if (const Json& name = json::field(record, "filename"); !name.is_null())
        item.filename = json::text(name);
    return item;
}

Json InstagramMediaItem::toJson() const
{
    Json out{{"type", type.toStdString()}, {"url", url.toStdString()}};
    // An empty name is dropped like an absent one, so an item with an empty filename comes back
    // from JSON with none.
    if (filename && !filename->isEmpty())
        out["filename"] = filename->toStdString();
    return out;
}

namespace instagram_media {

QString iconName(const QString& type)
{
    if (type == QLatin1String("video"))
        return QStringLiteral("videocam");
    if (type == QLatin1String("audio"))
        return QStringLiteral("mic");
    if (type == QLatin1String("file"))
        return QStringLiteral("description");
    return QStringLiteral("image");
}

QList<InstagramMediaItem> itemsOf(const Json& list)
{
    QList<InstagramMediaItem> items;
    if (!list.is_array())
        return items;
    for (const Json& entry : list) {
        if (entry.is_object())
            items.append(InstagramMediaItem::fromJson(entry));
    }
    return items;
}

Json toJson(const QList<InstagramMediaItem>& items)
{
    Json list = Json::array();
    for (const InstagramMediaItem& item : items)
        list.push_back(item.toJson());
    return list;
}

std::optional<InstagramMediaItem> uploadedItem(const Json& answer, const PickedInstagramMedia& picked)
{
    const Json& data = json::field(answer, "data");
    const QString url = json::text(data, "url");
    if (url.isEmpty())
        return std::nullopt;
    InstagramMediaItem item;
    const Json& type = json::field(data, "type");
    // The null test alone decides: any other value in the answer wins over the picked type.
    item.type = type.is_null() ? picked.type : json::text(type);
    item.url = url;
    const Json& name = json::field(data, "filename");
    item.filename = name.is_null() ? picked.filename : json::text(name);
    return item;
}

// The picked file is taken by value so that it lives in the coroutine frame and is still there for
// uploadedItem after the await.
QCoro::Task<std::optional<InstagramMediaItem>> upload(ApiClient& api, PickedInstagramMedia picked)
{
    MultipartOptions options;
    options.bytes = picked.bytes;
    options.filename = picked.filename;
    const Json answer = co_await api.postMultipart(QStringLiteral("/channels/instagram/media"), QStringLiteral("file"), options);
    co_return uploadedItem(answer, picked);
}

} // namespace instagram_media

} // namespace orvanta
