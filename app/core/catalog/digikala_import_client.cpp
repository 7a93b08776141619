/*
 * Fetches single products and search results from Digikala over the shared HTTP client and gives
 * the JSON to the class's static mapping methods. The two public methods only pass their arguments
 * to free coroutines. A search text that names one product goes through the same fetch as
 * fetchProduct and comes back as a single hit; other text goes to the search request, for its
 * first page.
 */
#include "core/catalog/digikala_import_client.h"

#include "config/app_config.h"
#include "core/catalog/marketplace_request.h"
#include "core/catalog/product_import_exception.h"
#include "core/l10n/app_formatters.h"

#include <QRegularExpression>

namespace orvanta {

namespace {

QCoro::Task<ProductImportDraft> fetchDigikalaProduct(std::shared_ptr<ImportHttpClient> http, qint64 id)
{
    const QUrl url = marketplaceUrl(AppConfig::importOrigins().digikalaApi,
                                    QStringLiteral("/v2/product/") + QString::number(id) + QLatin1Char('/'));
    const Json reply = co_await getMarketplaceJson(http, MarketplaceSource::digikala(), url);
    const Json& product = json::field(json::field(reply, "data"), "product");
    // The record sits two levels down, under "data" and "product". A reply without an object there
    // counts as not found, whatever else it holds.
    if (!product.is_object())
        throw ProductImportException(QStringLiteral("محصول در دیجی‌کالا پیدا نشد."));
    co_return DigikalaImportClient::mapProductDetail(product);
}

QCoro::Task<QList<ProductImportSearchHit>> searchDigikala(std::shared_ptr<ImportHttpClient> http, QString query)
{
    query = query.trimmed();
    if (query.isEmpty())
        throw ProductImportException(QStringLiteral("عبارت جستجو را وارد کنید."));
    static const QRegularExpression allDigits(QStringLiteral("^\\d+$"));
    const std::optional<qint64> id = DigikalaImportClient::parseProductId(query);
    // A number within ordinary words is no id: "iphone 13" is searched as text, while ۱۲۳ alone is
    // fetched as product 123 and "dkp-123" likewise.
    if (id
        && (query.contains(QLatin1String("dkp")) || query.contains(QLatin1String("digikala"))
            || allDigits.match(AppFormatters::toEnDigits(query)).hasMatch())) {
        const ProductImportDraft draft = co_await fetchDigikalaProduct(http, *id);
        co_return QList<ProductImportSearchHit>{hitFromDraft(QString::number(*id), draft)};
    }
    const QUrl url = marketplaceUrl(AppConfig::importOrigins().digikalaApi, QStringLiteral("/v1/search/"),
                                    {{QStringLiteral("q"), query}, {QStringLiteral("page"), QStringLiteral("1")}});
    const Json reply = co_await getMarketplaceJson(http, MarketplaceSource::digikala(), url);
    QList<ProductImportSearchHit> hits;
    const Json& products = json::field(json::field(reply, "data"), "products");
    // Entries that are no object are skipped, and a reply without a product list gives no hits,
    // not an exception.
    if (products.is_array()) {
        for (const Json& product : products) {
            if (product.is_object())
                hits << DigikalaImportClient::hitFromSearch(product);
        }
    }
    co_return hits;
}

} // namespace

DigikalaImportClient::DigikalaImportClient(std::shared_ptr<ImportHttpClient> http)
    : m_http(std::move(http))
{
}

// The coroutines hold the client by value: they never touch this object
// after it is gone.
QCoro::Task<ProductImportDraft> DigikalaImportClient::fetchProduct(qint64 id) const
{
    return fetchDigikalaProduct(m_http, id);
}

QCoro::Task<QList<ProductImportSearchHit>> DigikalaImportClient::search(QString query) const
{
    return searchDigikala(m_http, std::move(query));
}

} // namespace orvanta
