/*
 * Recognises a shop by its live search, searches it, and reads a product page into an import
 * draft. A search hit's id is the path segment after "product" in its link, and fetching puts that
 * same segment back into a page address, so the two must stay in step. The member coroutines only
 * pass their arguments to free ones that own all they use. Failures found here are thrown as
 * ProductImportException with a text for the user, except in the probe, which answers false.
 */
#include "core/catalog/shopfa_import_client.h"

#include "core/catalog/import_image_address.h"
#include "core/catalog/import_json.h"
#include "core/catalog/marketplace_request.h"
#include "core/catalog/product_import_exception.h"
#include "core/catalog/site_product_parser.h"
#include "core/catalog/site_request.h"
#include "core/catalog/woocommerce_import_client.h"
#include "core/timings.h"

namespace orvanta {

namespace {

const QString kLiveSearch = QStringLiteral("/api/system/livesearch");

// Built anew for each request, so the page limit is the one current at that moment.
SiteRequest shopfaRequest(std::shared_ptr<ImportHttpClient> http)
{
    return {std::move(http), AppTimings::current().importPageLimit};
}

QCoro::Task<bool> looksLikeShopfa(std::shared_ptr<ImportHttpClient> http, QString address)
{
    // Stands outside the try: an exception for a bad address reaches the caller and is not taken
    // for "another platform".
    const QString base = WooCommerceImportClient::normalizeBaseUrl(address);
    try {
        const ImportHttpResponse response = co_await shopfaRequest(http).get(
            marketplaceUrl(base, kLiveSearch, {{QStringLiteral("q"), QStringLiteral("a")}}),
            SiteRequest::browserHeaders("application/json"));
        // The status is judged before the body, so an error answer does not count even if its body
        // is a JSON list.
        if (response.status < 200 || response.status > 299)
            co_return false;
        const std::optional<Json> value = SiteRequest::readJson(response.body);
        // An empty list counts as a match, since the probe's query need not find anything. An
        // object or unreadable JSON does not.
        co_return value && value->is_array();
    } catch (const ProductImportException&) {
        co_return false;
    }
}

QCoro::Task<QList<ProductImportSearchHit>> searchShopfa(std::shared_ptr<ImportHttpClient> http, QString address, QString query)
{
    const QString base = WooCommerceImportClient::normalizeBaseUrl(address);
    query = query.trimmed();
    // Refused before any request is made.
    if (query.isEmpty())
        throw ProductImportException(QStringLiteral("برای جستجو در این سایت، نام محصول را وارد کنید."));
    const Json reply = co_await shopfaRequest(http).getJson(marketplaceUrl(base, kLiveSearch, {{QStringLiteral("q"), query}}),
                                                            SiteRequest::browserHeaders("application/json"),
                                                            QStringLiteral("جستجوی سایت در دسترس نیست."));
    if (!reply.is_array())
        throw ProductImportException(SiteRequest::invalidSearchText());
    QList<ProductImportSearchHit> hits;
    for (const Json& item : reply) {
        // The live search may mix other kinds of entries with products; these and hits without a
        // usable title or link are left out, so the result can be empty without an error.
        if (!item.is_object() || import_json::text(json::field(item, "mode")) != QLatin1String("product"))
            continue;
        if (std::optional<ProductImportSearchHit> hit = ShopfaImportClient::mapSearchHit(item))
            hits << *hit;
    }
    co_return hits;
}

QCoro::Task<ProductImportDraft> fetchShopfa(std::shared_ptr<ImportHttpClient> http, QString address, QString reference)
{
    const QString base = WooCommerceImportClient::normalizeBaseUrl(address);
    reference = reference.trimmed();
    if (reference.isEmpty())
        throw ProductImportException(QStringLiteral("شناسه محصول نامعتبر است."));
    const QUrl pageUrl(base + QStringLiteral("/product/") + siteSegment(reference));
    const QString page = co_await shopfaRequest(http).getText(pageUrl, SiteRequest::browserHeaders("text/html,application/xhtml+xml"),
                                                              SiteRequest::notFoundText());
    std::optional<SiteHtmlProduct> product = SiteJsonLdProductParser::parse(page);
    // A page that loads but yields no named product gets the same message as a missing one.
    if (!product || product->name.isEmpty())
        throw ProductImportException(SiteRequest::notFoundText());
    // The shop's own paths are on the shop.
    product->imageUrls = imageAddressesOnPage(product->imageUrls, pageUrl);
    // The price shown in the page's markup wins over the one parsed from its structured data,
    // which stays when no such element is read.
    if (const std::optional<double> domPrice = SiteJsonLdProductParser::shopfaDomPriceToman(page))
        product->price = domPrice;
    // The SKU is filled from the trimmed reference, so a product fetched as "55" without its own
    // SKU gets "55".
    if (!product->sku)
        product->sku = reference;
    co_return SiteJsonLdProductParser::toDraft(*product, ShopfaImportClient::sourceLabel());
}

} // namespace

ShopfaImportClient::ShopfaImportClient(std::shared_ptr<ImportHttpClient> http)
    : m_http(std::move(http))
{
}

QString ShopfaImportClient::sourceLabel()
{
    return QStringLiteral("سایت (شاپفا)");
}

QCoro::Task<bool> ShopfaImportClient::looksLikeShopfa(QString address) const
{
    // The qualifier reaches the free function, which this member of the same name hides. The
    // shared pointer is copied into its frame, so the request can outlast this client.
    return orvanta::looksLikeShopfa(m_http, std::move(address));
}

QCoro::Task<QList<ProductImportSearchHit>> ShopfaImportClient::search(QString address, QString query) const
{
    return searchShopfa(m_http, std::move(address), std::move(query));
}

QCoro::Task<ProductImportDraft> ShopfaImportClient::fetchProduct(QString address, QString reference) const
{
    return fetchShopfa(m_http, std::move(address), std::move(reference));
}

std::optional<ProductImportSearchHit> ShopfaImportClient::mapSearchHit(const Json& item)
{
    const QString title = import_json::text(json::field(item, "title")).trimmed();
    const QString link = import_json::text(json::field(item, "link")).trimmed();
    if (title.isEmpty() || link.isEmpty())
        return std::nullopt;
    const std::optional<QString> id = productIdFromLink(link);
    if (!id)
        return std::nullopt;
    ProductImportSearchHit hit;
    hit.id = *id;
    hit.title = title;
    // Only an absolute address is kept: "/img/a.jpg" leaves the hit without a picture, as no page
    // address is at hand to complete it.
    const QString image = import_json::text(json::field(item, "image")).trimmed();
    if (image.startsWith(QLatin1String("http")))
        hit.imageUrl = image;
    hit.subtitle = *id;
    return hit;
}

// For the path "/shop/product/55/red-shoe" the segments are shop, product, 55 and red-shoe, so the
// match at index 1 gives "55". The loop stops one short of the end, so a path ending in "product"
// gives nothing. Query and fragment are not part of the path.
std::optional<QString> ShopfaImportClient::productIdFromLink(const QString& link)
{
    const QStringList segments = QUrl(link).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i + 1 < segments.size(); ++i) {
        if (segments.at(i) == QLatin1String("product")) {
            const QString id = segments.at(i + 1).trimmed();
            return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        }
    }
    return std::nullopt;
}

} // namespace orvanta
