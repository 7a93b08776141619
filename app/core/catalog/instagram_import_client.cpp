/*
 * Calls the backend's Instagram import endpoints and turns their JSON answers into typed records.
 * A request is a coroutine that awaits m_api, passes the answer through dataObject(), or
 * readPostsPage() for a listing, and builds the record with its fromJson(). Strictness stops at
 * the envelope: a wrong outer shape throws, while an odd or missing field inside a record only
 * leaves that field empty.
 */
#include "core/catalog/instagram_import_client.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/catalog/import_json.h"

namespace orvanta {

namespace {

// "data" of an answer: an object (a missing one counts as empty); any other
// shape is an answer the client cannot read.
Json dataObject(const Json& reply)
{
    if (!reply.is_object())
        answer::throwUnreadable();
    const Json& data = json::field(reply, "data");
    // The records built from this empty object have their fields at the empty values, so an answer
    // of {} is not an error.
    if (data.is_null())
        return Json::object();
    if (!data.is_object())
        answer::throwUnreadable();
    return data;
}

// Null gives none, but an empty string gives a present, empty text; a caller that needs a real
// name must test for both.
std::optional<QString> optionalText(const Json& value)
{
    return value.is_null() ? std::nullopt : std::optional<QString>(import_json::text(value));
}

// Keeps the order and drops entries that are not objects, so one odd entry does not cost the rest;
// anything but a list gives an empty result.
QList<Json> objectsOf(const Json& list)
{
    QList<Json> out;
    if (list.is_array()) {
        for (const Json& item : list) {
            if (item.is_object())
                out << item;
        }
    }
    return out;
}

} // namespace

QString InstagramImportPost::title() const
{
    if (!suggestedName.isEmpty())
        return suggestedName;
    // Only the first line counts and the caption is not trimmed before the split, so one that
    // opens with a line break gets the fixed title.
    const QString firstLine = caption.section(QLatin1Char('\n'), 0, 0).trimmed();
    return firstLine.isEmpty() ? QStringLiteral("پست اینستاگرام") : firstLine;
}

std::optional<QString> InstagramImportPost::thumbUrl() const
{
    return imageUrls.isEmpty() ? std::nullopt : std::optional<QString>(imageUrls.first());
}

InstagramImportPost InstagramImportPost::fromJson(const Json& record)
{
    InstagramImportPost post;
    post.id = import_json::text(json::field(record, "id"));
    post.caption = import_json::text(json::field(record, "caption"));
    const Json& urls = json::field(record, "image_urls");
    if (urls.is_array()) {
        for (const Json& url : urls) {
            // Empty entries are left out because thumbUrl() offers the first address without
            // looking at it.
            const QString text = import_json::text(url);
            if (!url.is_null() && !text.isEmpty())
                post.imageUrls << text;
        }
    }
    post.suggestedName = import_json::text(json::field(record, "suggested_name"));
    post.suggestedDescription = import_json::text(json::field(record, "suggested_description"));
    post.suggestedPrice = import_json::number(json::field(record, "suggested_price"));
    return post;
}

InstagramImportContext InstagramImportContext::fromJson(const Json& record)
{
    InstagramImportContext context;
    // Only a JSON true counts; the text "true", a 1 or a missing key read as false.
    context.instagramActive = json::field(record, "instagram_active") == Json(true);
    context.connectedUsername = optionalText(json::field(record, "connected_username"));
    return context;
}

InstagramResolveResult InstagramResolveResult::fromJson(const Json& record)
{
    InstagramResolveResult result;
    result.type = import_json::text(json::field(record, "type"));
    result.username = optionalText(json::field(record, "username"));
    result.url = optionalText(json::field(record, "url"));
    // Set only from an object: a post built from anything else would be empty yet look like a
    // resolved one.
    if (const Json& preview = json::field(record, "preview"); preview.is_object())
        result.preview = InstagramImportPost::fromJson(preview);
    result.ownPage = json::field(record, "is_own_page") == Json(true);
    return result;
}

InstagramImportBatchResult InstagramImportBatchResult::fromJson(const Json& record)
{
    return {objectsOf(json::field(record, "created")), objectsOf(json::field(record, "errors"))};
}

InstagramImportClient::InstagramImportClient(ApiClient& api)
    : m_api(api)
{
}

InstagramPostsPage InstagramImportClient::readPostsPage(const Json& reply)
{
    if (!reply.is_object())
        answer::throwUnreadable();
    const Json& data = json::field(reply, "data");
    const Json& meta = json::field(reply, "meta");
    // Null passes for both parts and leads to an empty last page; a string or a number in either
    // place throws.
    if ((!data.is_null() && !data.is_array()) || (!meta.is_null() && !meta.is_object()))
        answer::throwUnreadable();
    InstagramPostsPage page;
    for (const Json& item : objectsOf(data))
        page.posts << InstagramImportPost::fromJson(item);
    const Json& cursor = json::field(meta, "cursor");
    const QString cursorText = import_json::text(cursor);
    // A next page is offered only with something to ask for it by: has_more true with a null or
    // empty cursor reads as the last page. hasMore and cursor are therefore set together or not at
    // all.
    page.hasMore = json::field(meta, "has_more") == Json(true) && !cursor.is_null() && !cursorText.isEmpty();
    if (page.hasMore)
        page.cursor = cursorText;
    return page;
}

// The coroutines below keep only the ApiClient, which outlives every page.
QCoro::Task<InstagramImportContext> InstagramImportClient::fetchContext() const
{
    const Json reply = co_await m_api.get(QStringLiteral("/product-import/instagram/context"));
    co_return InstagramImportContext::fromJson(dataObject(reply));
}

QCoro::Task<InstagramPostsPage> InstagramImportClient::listProfilePosts(QString username, std::optional<QString> cursor) const
{
    Query query{{QStringLiteral("username"), username.trimmed()}};
    // An empty cursor is left out of the query, which then asks just as a call without one does.
    if (cursor && !cursor->isEmpty())
        query.append({QStringLiteral("cursor"), *cursor});
    const Json reply = co_await m_api.get(QStringLiteral("/product-import/instagram/profile"), GetOptions{.query = query});
    co_return readPostsPage(reply);
}

QCoro::Task<InstagramImportPost> InstagramImportClient::fetchPost(QString url) const
{
    const Json reply = co_await m_api.get(QStringLiteral("/product-import/instagram/post"),
                                          GetOptions{.query = Query{{QStringLiteral("url"), url.trimmed()}}});
    co_return InstagramImportPost::fromJson(dataObject(reply));
}

QCoro::Task<InstagramResolveResult> InstagramImportClient::resolve(QString input) const
{
    // toStdString gives UTF-8, the encoding a Json string holds.
    const Json reply = co_await m_api.post(QStringLiteral("/product-import/instagram/resolve"), Json{{"input", input.trimmed().toStdString()}});
    co_return InstagramResolveResult::fromJson(dataObject(reply));
}

QCoro::Task<InstagramImportBatchResult> InstagramImportClient::importBatch(QList<Json> items) const
{
    // Starts as an array so that an empty batch is sent as [] and not as null.
    Json list = Json::array();
    for (const Json& item : items)
        list.push_back(item);
    const Json reply = co_await m_api.post(QStringLiteral("/product-import/instagram/import"), Json{{"items", list}});
    co_return InstagramImportBatchResult::fromJson(dataObject(reply));
}

} // namespace orvanta
