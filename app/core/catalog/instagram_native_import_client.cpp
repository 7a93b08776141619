/*
 * Reads Instagram's public pages without the backend: a profile as JSON and a post as HTML, both
 * turned into InstagramImportPost. The public calls hand m_http to a free coroutine, which fetches
 * through getBody() and passes the answer to a static reader, readProfile() or readPostPage(),
 * that does no network work of its own. Both readers build their posts with buildPost(), where
 * InstagramCaptionParser derives name, description and price. The failures raised here are
 * ProductImportException with a Persian text.
 */
#include "core/catalog/instagram_native_import_client.h"

#include "config/app_config.h"
#include "core/catalog/import_http_client.h"
#include "core/catalog/import_image_address.h"
#include "core/catalog/import_json.h"
#include "core/catalog/instagram_caption_parser.h"
#include "core/catalog/instagram_url_parser.h"
#include "core/catalog/marketplace_request.h"
#include "core/catalog/meta_tag_scan.h"
#include "core/catalog/product_import_exception.h"
#include "core/media/sha256.h"
#include "core/timings.h"

#include <QStringView>
#include <QUrl>

#include <optional>

namespace orvanta {

namespace {

// Used not only for a refused request but also for a post page that shows no usable picture.
const QString kRestricted = QStringLiteral("اینستاگرام دسترسی را محدود کرده — بعداً دوباره امتحان کنید.");
const QString kInvalid = QStringLiteral("پاسخ اینستاگرام نامعتبر است.");

ImportHeaders browserHeaders()
{
    return {{"Accept", "text/html,application/xhtml+xml"},
            {"Accept-Language", "fa-IR,fa;q=0.9,en-US;q=0.8,en;q=0.7"},
            {"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                           "Chrome/122.0.0.0 Safari/537.36"}};
}

ImportHeaders apiHeaders()
{
    ImportHeaders headers = browserHeaders();
    // Overwritten by position, so Accept must stay the first entry of browserHeaders().
    headers[0].second = "*/*";
    const AppConfig::ImportOrigins origins = AppConfig::importOrigins();
    headers.append(qMakePair(QByteArray("X-IG-App-ID"), origins.instagramAppId.toUtf8()));
    headers.append(qMakePair(QByteArray("X-Requested-With"), QByteArray("XMLHttpRequest")));
    headers.append(qMakePair(QByteArray("Referer"), (origins.instagramWeb + QLatin1Char('/')).toUtf8()));
    return headers;
}

// A 2xx answer's body; a refusal is Instagram restricting access. No
// connection and the time limit are reported in Persian like every other
// failure the page shows.
QCoro::Task<QByteArray> getBody(std::shared_ptr<ImportHttpClient> http, QUrl url, ImportHeaders headers)
{
    ImportHttpResponse response;
    try {
        response = co_await http->get(url, headers, AppTimings::current().importPageLimit);
    } catch (const ImportHttpError& e) {
        // An oversized answer means Instagram was reached, so it is not reported as a connection
        // failure; the other kinds are.
        if (e.kind() == ImportHttpError::Kind::tooLarge)
            throw ProductImportException(kInvalid);
        throw ProductImportException(QStringLiteral("اتصال به اینستاگرام برقرار نشد. دسترسی شبکه را بررسی کنید."));
    }
    if (response.status < 200 || response.status > 299)
        throw ProductImportException(kRestricted);
    co_return response.body;
}

QCoro::Task<InstagramPostsPage> listPosts(std::shared_ptr<ImportHttpClient> http, QString username)
{
    const QUrl url = marketplaceUrl(AppConfig::importOrigins().instagramWeb, QStringLiteral("/api/v1/users/web_profile_info/"),
                                    {{QStringLiteral("username"), username.trimmed().toLower()}});
    const QByteArray body = co_await getBody(http, url, apiHeaders());
    const std::optional<QString> text = strictUtf8(body);
    // The body is parsed only once strictUtf8 has accepted it. A rejected text, JSON that does not
    // parse and JSON that is no object all end as kInvalid.
    const std::optional<Json> reply = text ? json::parse(body) : std::nullopt;
    if (!reply || !reply->is_object())
        throw ProductImportException(kInvalid);
    InstagramPostsPage page = InstagramNativeImportClient::readProfile(*reply);
    // Instagram's own paths are on Instagram.
    for (InstagramImportPost& post : page.posts)
        post.imageUrls = imageAddressesOnPage(post.imageUrls, url);
    co_return page;
}

QCoro::Task<InstagramImportPost> fetchPublicPost(std::shared_ptr<ImportHttpClient> http, QString url)
{
    const InstagramUrlParseResult parsed = InstagramUrlParser::parse(url);
    if (parsed.kind != InstagramUrlParseResult::Kind::post)
        throw ProductImportException(QStringLiteral("لینک پست اینستاگرام معتبر نیست."));
    // The parsed address, not the text given, is both fetched and hashed into the post's id.
    const QString canonical = *parsed.postUrl;
    const QByteArray body = co_await getBody(http, QUrl(canonical), browserHeaders());
    // fromUtf8 replaces bytes that are not UTF-8 instead of refusing them, so one stray byte in
    // the HTML need not cost the tags around it.
    co_return InstagramNativeImportClient::readPostPage(QString::fromUtf8(body), canonical);
}

// Tries display_url, then thumbnail_src, then the src of the last entry in display_resources. For
// the first two, text that is blank after trimming counts as absent.
std::optional<QString> primaryImage(const Json& node)
{
    for (const char* key : {"display_url", "thumbnail_src"}) {
        const QString url = import_json::text(json::field(node, key)).trimmed();
        if (!url.isEmpty())
            return url;
    }
    const Json& resources = json::field(node, "display_resources");
    if (resources.is_array() && !resources.empty() && resources.back().is_object() && !json::field(resources.back(), "src").is_null())
        return import_json::text(json::field(resources.back(), "src"));
    return std::nullopt;
}

// A GraphSidecar gives the pictures of its children in their order; any other post, or one whose
// children yield none, gives the node's own picture.
QStringList imagesOf(const Json& node)
{
    QStringList urls;
    if (import_json::text(json::field(node, "__typename")) == QLatin1String("GraphSidecar")) {
        const Json& edges = json::field(json::field(node, "edge_sidecar_to_children"), "edges");
        if (edges.is_array()) {
            for (const Json& edge : edges) {
                // The limit counts addresses found, not children seen, so a child without a
                // picture takes no place.
                if (urls.size() == InstagramNativeImportClient::maxImagesPerPost)
                    break;
                const Json& child = json::field(edge, "node");
                if (child.is_object()) {
                    if (const std::optional<QString> url = primaryImage(child))
                        urls << *url;
                }
            }
        }
    }
    if (urls.isEmpty()) {
        if (const std::optional<QString> url = primaryImage(node))
            urls << *url;
    }
    return urls;
}

// The caption is kept as given while the parser derives the rest: "Bag" with "1200 تومان" on the
// next line gives the name "Bag", both lines as the description and the price 1200. An empty
// caption still gets the parser's default name.
InstagramImportPost buildPost(const QString& caption, const QString& id, const QStringList& images)
{
    const InstagramCaptionParsed parsed = InstagramCaptionParser::parse(caption);
    InstagramImportPost post;
    post.id = id;
    post.caption = caption;
    post.imageUrls = images;
    post.suggestedName = parsed.name;
    post.suggestedDescription = parsed.description;
    post.suggestedPrice = parsed.price;
    return post;
}

// None makes readProfile() skip the post without failing the page: a node needs a shortcode and at
// least one picture.
std::optional<InstagramImportPost> mapNode(const Json& node)
{
    const QString code = import_json::text(json::field(node, "shortcode"));
    if (code.isEmpty())
        return std::nullopt;
    QString caption;
    const Json& captions = json::field(json::field(node, "edge_media_to_caption"), "edges");
    if (captions.is_array() && !captions.empty())
        caption = import_json::text(json::field(json::field(captions.front(), "node"), "text")).trimmed();
    const QStringList images = imagesOf(node);
    if (images.isEmpty())
        return std::nullopt;
    const Json& id = json::field(node, "id");
    // The shortcode was checked above, so it can stand in when the id is null.
    return buildPost(caption, id.is_null() ? code : import_json::text(id), images);
}

// HTML attributes write an ampersand as an entity, so a picture address with several query
// parameters would be wrong without this step.
QString decodeEntities(QString text)
{
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    return text;
}

} // namespace

InstagramNativeImportClient::InstagramNativeImportClient(std::shared_ptr<ImportHttpClient> http)
    : m_http(std::move(http))
{
}

QCoro::Task<InstagramPostsPage> InstagramNativeImportClient::listProfilePosts(QString username) const
{
    // The coroutine takes its own share of m_http, so the client stays alive for the request even
    // when this object is gone.
    return listPosts(m_http, std::move(username));
}

QCoro::Task<InstagramImportPost> InstagramNativeImportClient::fetchPost(QString url) const
{
    return fetchPublicPost(m_http, std::move(url));
}

InstagramPostsPage InstagramNativeImportClient::readProfile(const Json& reply)
{
    const Json& user = json::field(json::field(reply, "data"), "user");
    if (!user.is_object())
        throw ProductImportException(QStringLiteral("پیج اینستاگرام پیدا نشد یا خصوصی است."));
    const Json& media = json::field(user, "edge_owner_to_timeline_media");
    const Json& edges = json::field(media, "edges");
    InstagramPostsPage page;
    // A profile without a list of posts is an empty last page, not an error.
    if (!edges.is_array())
        return page;
    for (const Json& edge : edges) {
        const Json& node = json::field(edge, "node");
        if (!node.is_object())
            continue;
        if (std::optional<InstagramImportPost> post = mapNode(node))
            page.posts << *post;
    }
    const Json& info = json::field(media, "page_info");
    // cursor and hasMore are set together, and only when end_cursor has text, the same rule
    // InstagramImportClient::readPostsPage() keeps.
    if (info.is_object() && json::field(info, "has_next_page") == Json(true)) {
        const QString cursor = import_json::text(json::field(info, "end_cursor"));
        if (!cursor.isEmpty()) {
            page.cursor = cursor;
            page.hasMore = true;
        }
    }
    return page;
}

InstagramImportPost InstagramNativeImportClient::readPostPage(const QString& html, const QString& canonicalUrl)
{
    std::optional<QString> image = metaContent(html, QStringLiteral("og:image"));
    if (!image)
        image = metaContent(html, QStringLiteral("twitter:image"));
    // A missing picture is read as restricted access; a missing caption below is not, and becomes
    // an empty text.
    if (!image || image->isEmpty())
        throw ProductImportException(kRestricted);
    std::optional<QString> caption = metaContent(html, QStringLiteral("og:description"));
    if (!caption)
        caption = metaContent(html, QStringLiteral("description"));
    // A path is on the post's own page.
    const std::optional<QString> address = imageAddressOnPage(*image, QUrl(canonicalUrl));
    if (!address)
        throw ProductImportException(kRestricted);
    return buildPost(caption.value_or(QString()), postIdOf(canonicalUrl), {*address});
}

std::optional<QString> InstagramNativeImportClient::metaContent(const QString& html, const QString& key)
{
    // One scan of the page for every pattern: a hostile page cannot make the
    // look-up grow with the square of its length.
    const MetaTagScan tags(html);
    // A tag may carry its attributes in either order, so property is tried with the key before the
    // content and after it; name is the last resort. The first pattern that matches wins.
    std::optional<QStringView> content = tags.keyThenContent(key, MetaTagScan::Attribute::property, false);
    if (!content)
        content = tags.contentThenKey(key, MetaTagScan::Attribute::property, false);
    if (!content)
        content = tags.keyThenContent(key, MetaTagScan::Attribute::name, false);
    if (!content)
        return std::nullopt;
    return decodeEntities(content->toString());
}

QString InstagramNativeImportClient::postIdOf(const QString& canonicalUrl)
{
    const QString hex = sha256Hex(canonicalUrl.toUtf8());
    // Sixteen hex digits are 64 bits, all that a qulonglong holds: a hash starting
    // 00000000000000ff gives "255". A seventeenth digit could overflow, which toULongLong answers
    // with 0. The same address gives the same id every time.
    return QString::number(hex.left(16).toULongLong(nullptr, 16));
}

} // namespace orvanta
