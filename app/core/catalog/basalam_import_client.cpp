/*
 * Fetches single products and search results from Basalam over the shared HTTP client and gives
 * the JSON to the class's static mapping methods. The two public methods only pass their arguments
 * to free coroutines. A search text that names one product goes through the same fetch as
 * fetchProduct and comes back as a single hit; other text goes to the list request, for the first
 * page of twenty.
 */
#include "core/catalog/basalam_import_client.h"

#include "config/app_config.h"
#include "core/catalog/marketplace_request.h"
#include "core/catalog/product_import_exception.h"
#include "core/l10n/app_formatters.h"

#include <QRegularExpression>

namespace orvanta {

namespace {

QCoro::Task<ProductImportDraft> fetchBasalamProduct(std::shared_ptr<ImportHttpClient> http, qint64 id)
{
    const QUrl url = marketplaceUrl(AppConfig::importOrigins().basalamApi, QStringLiteral("/v1/products/") + QString::number(id));
    const Json reply = co_await getMarketplaceJson(http, MarketplaceSource::basalam(), url);
    // Either field is enough to accept the reply. With both null there is no product, and mapping
    // it would still give a draft, under the default name.
    if (json::field(reply, "id").is_null() && json::field(reply, "title").is_null())
        throw ProductImportException(QStringLiteral("محصول در باسلام پیدا نشد."));
    co_return BasalamImportClient::mapProductDetail(reply);
}

QCoro::Task<QList<ProductImportSearchHit>> searchBasalam(std::shared_ptr<ImportHttpClient> http, QString query)
{
    query = query.trimmed();
    if (query.isEmpty())
        throw ProductImportException(QStringLiteral("عبارت جستجو را وارد کنید."));
    static const QRegularExpression allDigits(QStringLiteral("^\\d+$"));
    const std::optional<qint64> id = BasalamImportClient::parseProductId(query);
    // Digits typed in Persian count as an id too: ۱۲۳ is fetched as product 123. A number too long
    // for qint64 gives no id and is searched as text.
    if (id
        && (query.contains(QLatin1String("basalam")) || query.contains(QLatin1String("/product"))
            || allDigits.match(AppFormatters::toEnDigits(query)).hasMatch())) {
        const ProductImportDraft draft = co_await fetchBasalamProduct(http, *id);
        co_return QList<ProductImportSearchHit>{hitFromDraft(QString::number(*id), draft)};
    }
    const QUrl url = marketplaceUrl(AppConfig::importOrigins().basalamApi, QStringLiteral("/v1/products"),
                                    {{QStringLiteral("query"), query},
                                     {QStringLiteral("page"), QStringLiteral("1")},
                                     {QStringLiteral("size"), QStringLiteral("20")}});
    const Json reply = co_await getMarketplaceJson(http, MarketplaceSource::basalam(), url);
    QList<ProductImportSearchHit> hits;
    const Json& data = json::field(reply, "data");
    if (data.is_array()) {
        for (const Json& result : data) {
            // Entries that are no object are skipped, and a reply without a "data" list gives no
            // hits, not an exception.
            if (result.is_object())
                hits << BasalamImportClient::mapSearchHit(result);
        }
    }
    co_return hits;
}

} // namespace

BasalamImportClient::BasalamImportClient(std::shared_ptr<ImportHttpClient> http)
    : m_http(std::move(http))
{
}

// The coroutines hold the client by value: they never touch this object
// after it is gone.
QCoro::Task<ProductImportDraft> BasalamImportClient::fetchProduct(qint64 id) const
{
    return fetchBasalamProduct(m_http, id);
}

QCoro::Task<QList<ProductImportSearchHit>> BasalamImportClient::search(QString query) const
{
    return searchBasalam(m_http, std::move(query));
}

} // namespace orvanta
