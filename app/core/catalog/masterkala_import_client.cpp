/*
 * Searches a shop through its versioned API and reads single products from their HTML pages. The
 * public coroutine methods hand over to free coroutines that hold the HTTP client, and where
 * needed the prefix map, by shared pointer. Search and detection first go through resolvePrefix,
 * which remembers a prefix under the normalized base address once it has answered a probe.
 * Fetching a product needs no prefix, only the "id/slug" reference that mapSearchHit builds.
 */
#include "core/catalog/masterkala_import_client.h"

#include "core/catalog/import_image_address.h"
#include "core/catalog/import_json.h"
#include "core/catalog/marketplace_request.h"
#include "core/catalog/product_import_exception.h"
#include "core/catalog/site_product_parser.h"
#include "core/catalog/site_request.h"
#include "core/catalog/woocommerce_import_client.h"
#include "core/timings.h"

#include <QRegularExpression>

namespace orvanta {

namespace {

using Prefixes = std::shared_ptr<QMap<QString, QString>>;

const QString kSearchUnavailable = QStringLiteral("جستجوی سایت در دسترس نیست.");

// Built anew for each request, so each takes the page limit current at that moment.
SiteRequest masterkalaRequest(std::shared_ptr<ImportHttpClient> http)
{
    return {std::move(http), AppTimings::current().importPageLimit};
}

// The prefix is the path and the API call is named in the query: start 0 and limit 20 end in
// "from=0&limit=20&filter=", the filter being sent empty.
QUrl searchUri(const QString& base, const QString& prefix, int start, int limit, const QString& query)
{
    return marketplaceUrl(base, prefix,
                          {{QStringLiteral("route"), QStringLiteral("product/searchproduct")},
                           {QStringLiteral("query"), query},
                           {QStringLiteral("from"), QString::number(start)},
                           {QStringLiteral("limit"), QString::number(limit)},
                           {QStringLiteral("filter"), QString()}});
}

// A failing status or an unreadable body gives none; no connection still fails.
QCoro::Task<std::optional<Json>> softJson(std::shared_ptr<ImportHttpClient> http, QUrl url)
{
    // The temporary SiteRequest lives until this full expression ends, which includes the
    // co_await. Storing the task and awaiting it in a later statement would outlive it.
    const ImportHttpResponse response = co_await masterkalaRequest(http).get(url, SiteRequest::browserHeaders("application/json"));
    if (response.status < 200 || response.status > 299)
        co_return std::nullopt;
    co_return SiteRequest::readJson(response.body);
}

// Probes with a one-hit search for "a". An object with a "products" key is enough, even if the
// list is empty; a lost connection counts as no answer rather than an error.
QCoro::Task<bool> answersUnder(std::shared_ptr<ImportHttpClient> http, QString base, QString prefix)
{
    try {
        const std::optional<Json> reply = co_await softJson(http, searchUri(base, prefix, 0, 1, QStringLiteral("a")));
        co_return reply && reply->is_object() && reply->contains("products");
    } catch (const ProductImportException&) {
        co_return false;
    }
}

// Tries the remembered prefix, then the default, then the version named in the site's helper
// script. Only success is stored, so a site that failed is probed again on the next call.
QCoro::Task<QString> resolvePrefix(std::shared_ptr<ImportHttpClient> http, Prefixes prefixes, QString base)
{
    // No co_await lies between the lookup and the copy, so another coroutine's insert cannot
    // disturb the iterator.
    if (const auto it = prefixes->constFind(base); it != prefixes->constEnd())
        co_return *it;
    const QString fallback = QString::fromLatin1(MasterkalaImportClient::defaultPrefix);
    if (co_await answersUnder(http, base, fallback)) {
        prefixes->insert(base, fallback);
        co_return fallback;
    }
    std::optional<QString> script;
    try {
        const ImportHttpResponse response = co_await masterkalaRequest(http).get(
            QUrl(base + QLatin1String(MasterkalaImportClient::helperScript)),
            SiteRequest::browserHeaders("application/javascript,text/javascript,*/*"));
        // A failing status, bytes that are not UTF-8 or a failed request all leave the script
        // unset and lead to the one error at the end.
        if (response.status >= 200 && response.status <= 299)
            script = strictUtf8(response.body);
    } catch (const ProductImportException&) {
    }
    if (script) {
        // Needs at least one dot in the version: "/api/2.1.1.0.0/" matches, "/api/2/" does not.
        // Only the first match in the script is tried.
        static const QRegularExpression version(QStringLiteral("/api/(\\d+(?:\\.\\d+)+)/"));
        const QRegularExpressionMatch match = version.match(*script);
        if (match.hasMatch()) {
            const QString candidate = QStringLiteral("/api/") + match.captured(1) + QLatin1Char('/');
            // A version found in a script is no proof that the search answers there, so it is
            // probed before it is stored.
            if (co_await answersUnder(http, base, candidate)) {
                prefixes->insert(base, candidate);
                co_return candidate;
            }
        }
    }
    throw ProductImportException(QStringLiteral("API جستجوی این سایت پیدا نشد."));
}

QCoro::Task<bool> looksLikeMasterkala(std::shared_ptr<ImportHttpClient> http, Prefixes prefixes, QString address)
{
    // Stays outside the try so that an invalid address still throws instead of reading as "not
    // this kind of shop".
    const QString base = WooCommerceImportClient::normalizeBaseUrl(address);
    try {
        const QString prefix = co_await resolvePrefix(http, prefixes, base);
        // A remembered prefix comes back without a probe, so this one tells whether it still
        // answers. For a prefix just found it repeats the probe.
        co_return co_await answersUnder(http, base, prefix);
    } catch (const ProductImportException&) {
        co_return false;
    }
}

QCoro::Task<QList<ProductImportSearchHit>> searchMasterkala(std::shared_ptr<ImportHttpClient> http, Prefixes prefixes,
                                                           QString address, QString query)
{
    const QString base = WooCommerceImportClient::normalizeBaseUrl(address);
    query = query.trimmed();
    if (query.isEmpty())
        throw ProductImportException(QStringLiteral("برای جستجو در این سایت، نام محصول را وارد کنید."));
    const QString prefix = co_await resolvePrefix(http, prefixes, base);
    // Asks for the first 20 hits only; there is no paging.
    const Json reply = co_await masterkalaRequest(http).getJson(searchUri(base, prefix, 0, 20, query),
                                                                SiteRequest::browserHeaders("application/json"), kSearchUnavailable);
    if (!reply.is_object())
        throw ProductImportException(SiteRequest::invalidSearchText());
    QList<ProductImportSearchHit> hits;
    const Json& products = json::field(reply, "products");
    // A "products" value that is not an array gives an empty result, not an error, and items that
    // are not objects are skipped.
    if (products.is_array()) {
        for (const Json& item : products) {
            if (item.is_object())
                hits << MasterkalaImportClient::mapSearchHit(item);
        }
    }
    co_return hits;
}

QCoro::Task<ProductImportDraft> fetchMasterkala(std::shared_ptr<ImportHttpClient> http, QString address, QString reference)
{
    const QString base = WooCommerceImportClient::normalizeBaseUrl(address);
    reference = reference.trimmed();
    // Splits at the first "/": "12/red/shoe" gives id "12" and slug "red/shoe". A hit that had no
    // slug carries the id alone and is refused here.
    const qsizetype slash = reference.indexOf(QLatin1Char('/'));
    if (reference.isEmpty() || slash < 0)
        throw ProductImportException(QStringLiteral("شناسه محصول نامعتبر است (برای این سایت شناسه و اسلاگ لازم است)."));
    // The id and the slug are a segment each; the "/" between them stays.
    const QString path = QStringLiteral("/product/") + siteSegment(reference.left(slash)) + QLatin1Char('/')
        + siteSegment(reference.mid(slash + 1));
    const QUrl pageUrl(base + path);
    const QString page = co_await masterkalaRequest(http).getText(
        pageUrl, SiteRequest::browserHeaders("text/html,application/xhtml+xml,*/*"), SiteRequest::notFoundText());
    std::optional<SiteHtmlProduct> product = SiteJsonLdProductParser::parse(page);
    // A page without a readable product and a product without a name are both reported as not
    // found.
    if (!product || product->name.isEmpty())
        throw ProductImportException(SiteRequest::notFoundText());
    // The shop's own paths are on the shop.
    product->imageUrls = imageAddressesOnPage(product->imageUrls, pageUrl);
    co_return SiteJsonLdProductParser::toDraft(*product, MasterkalaImportClient::sourceLabel());
}

// Zero and negative amounts count as no price, which lets mapSearchHit fall back from an empty
// discount to the list price.
std::optional<qint64> toman(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    const std::optional<double> amount = import_json::number(value);
    if (!amount || *amount <= 0)
        return std::nullopt;
    return import_json::rounded(*amount);
}

} // namespace

// The map is shared so that a coroutine still running keeps it alive after the client is gone. It
// also lets the const methods add prefixes, since only the pointer is const there.
MasterkalaImportClient::MasterkalaImportClient(std::shared_ptr<ImportHttpClient> http)
    : m_http(std::move(http))
    , m_prefixes(std::make_shared<QMap<QString, QString>>())
{
}

QString MasterkalaImportClient::sourceLabel()
{
    return QStringLiteral("سایت (مسترکالا)");
}

// The base is looked up as given, so it must already be in the normalized form the coroutines
// store.
std::optional<QString> MasterkalaImportClient::cachedPrefix(const QString& base) const
{
    const auto it = m_prefixes->constFind(base);
    return it == m_prefixes->constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<bool> MasterkalaImportClient::looksLikeMasterkala(QString address) const
{
    // The qualifier picks the free function; the bare name would find this member instead.
    return orvanta::looksLikeMasterkala(m_http, m_prefixes, std::move(address));
}

QCoro::Task<QList<ProductImportSearchHit>> MasterkalaImportClient::search(QString address, QString query) const
{
    return searchMasterkala(m_http, m_prefixes, std::move(address), std::move(query));
}

QCoro::Task<ProductImportDraft> MasterkalaImportClient::fetchProduct(QString address, QString reference) const
{
    return fetchMasterkala(m_http, std::move(address), std::move(reference));
}

ProductImportSearchHit MasterkalaImportClient::mapSearchHit(const Json& item)
{
    const QString productId = import_json::text(json::field(item, "product_id")).trimmed();
    const QString slug = import_json::text(json::field(item, "slug")).trimmed();
    ProductImportSearchHit hit;
    // Joins both parts as fetchProduct splits them, for example "12/red-shoe". Without an id the
    // result is empty, even if a slug is present.
    hit.id = !productId.isEmpty() && !slug.isEmpty() ? productId + QLatin1Char('/') + slug : productId;
    const Json& name = json::field(item, "name");
    hit.title = (name.is_null() ? QStringLiteral("محصول") : import_json::text(name)).trimmed();
    if (hit.title.isEmpty())
        hit.title = QStringLiteral("محصول");
    const QString image = import_json::text(json::field(item, "image")).trimmed();
    // Only absolute addresses are kept: there is no page address here to resolve a shop's relative
    // path against.
    if (image.startsWith(QLatin1String("http")))
        hit.imageUrl = image;
    std::optional<qint64> price = toman(json::field(item, "pricewithdiscount"));
    const std::optional<qint64> listPrice = toman(json::field(item, "price"));
    if (!price)
        price = listPrice;
    if (price)
        hit.priceLabel = import_json::tomanLabel(double(*price));
    // With a discount price of 80000 and a list price of 100000, the label shows 80000 and the
    // subtitle 100000. With a discount of 0 both are 100000, so the subtitle falls to the model,
    // if there is one.
    if (price && listPrice && *price < *listPrice)
        hit.subtitle = import_json::tomanLabel(double(*listPrice));
    else if (!json::field(item, "model").is_null())
        hit.subtitle = import_json::text(json::field(item, "model"));
    return hit;
}

} // namespace orvanta
