/*
 * Asks Torob's API for one product or for a list of search hits, and hands the JSON to the mapping
 * functions of TorobImportClient. A search text that looks like a link or a key is first fetched
 * as a product and becomes a single hit; otherwise, or when that fetch fails, the words are
 * searched. The work is done in free coroutines that own a share of the HTTP client.
 */
#include "core/catalog/torob_import_client.h"

#include "config/app_config.h"
#include "core/catalog/marketplace_request.h"
#include "core/catalog/product_import_exception.h"

#include <QRegularExpression>

namespace orvanta {

namespace {

// The product of a details answer: the answer itself, else its "data" or "product".
const Json* torobProductOf(const Json& reply)
{
    // Either field is enough to take the answer itself as the product; the wrappers are tried only
    // when both are missing. The pointer returned reaches into `reply`, which must outlive it.
    if (!json::field(reply, "random_key").is_null() || !json::field(reply, "name1").is_null())
        return &reply;
    for (const char* key : {"data", "product"}) {
        const Json& inner = json::field(reply, key);
        if (inner.is_object())
            return &inner;
    }
    return nullptr;
}

QCoro::Task<ProductImportDraft> fetchTorobProduct(std::shared_ptr<ImportHttpClient> http, QString key)
{
    // Trimmed before the test, so a key of blanks is refused without a request.
    key = key.trimmed();
    if (key.isEmpty())
        throw ProductImportException(QStringLiteral("شناسه محصول ترب نامعتبر است."));
    const QUrl url = marketplaceUrl(AppConfig::importOrigins().torobApi, QStringLiteral("/v4/base-product/details/"),
                                    {{QStringLiteral("prk"), key}});
    const Json reply = co_await getMarketplaceJson(http, MarketplaceSource::torob(), url);
    const Json* product = torobProductOf(reply);
    if (!product)
        throw ProductImportException(QStringLiteral("محصول در ترب پیدا نشد."));
    co_return TorobImportClient::mapProductDetail(*product);
}

QCoro::Task<QList<ProductImportSearchHit>> searchTorob(std::shared_ptr<ImportHttpClient> http, QString query)
{
    query = query.trimmed();
    if (query.isEmpty())
        throw ProductImportException(QStringLiteral("عبارت جستجو را وارد کنید."));
    // parseProductKey accepts any unbroken text of 8 or more characters, so this narrower test
    // keeps ordinary words in other scripts from costing a product request. A Latin word such as
    // "headphone" still passes and is tried as a key first.
    static const QRegularExpression keyLike(QStringLiteral("^[A-Za-z0-9_-]{8,}$"));
    const std::optional<QString> key = TorobImportClient::parseProductKey(query);
    if (key
        && (query.contains(QLatin1String("torob")) || query.contains(QLatin1String("prk=")) || keyLike.match(query).hasMatch())) {
        // Declared outside the try block because the search that follows has to await, which C++
        // forbids inside a catch handler. An empty draft means the fetch failed.
        std::optional<ProductImportDraft> draft;
        try {
            // The client is passed as a copy, not moved, since the word search below may still
            // need it.
            draft = co_await fetchTorobProduct(http, *key);
        } catch (const ProductImportException&) {
            // Not a product Torob gives: the words are searched instead.
        }
        if (draft) {
            co_return QList<ProductImportSearchHit>{hitFromDraft(*key, *draft)};
        }
    }
    // Asks for page 0 alone; no further pages are fetched.
    const QUrl url = marketplaceUrl(AppConfig::importOrigins().torobApi, QStringLiteral("/v4/base-product/search/"),
                                    {{QStringLiteral("q"), query}, {QStringLiteral("page"), QStringLiteral("0")}});
    const Json reply = co_await getMarketplaceJson(http, MarketplaceSource::torob(), url);
    QList<ProductImportSearchHit> hits;
    const Json& results = json::field(reply, "results");
    // An answer without a "results" list gives an empty list of hits, not an error, and entries
    // that are not objects are skipped.
    if (results.is_array()) {
        for (const Json& result : results) {
            if (result.is_object())
                hits << TorobImportClient::mapSearchHit(result);
        }
    }
    co_return hits;
}

} // namespace

TorobImportClient::TorobImportClient(std::shared_ptr<ImportHttpClient> http)
    : m_http(std::move(http))
{
}

// The coroutines hold the client by value: they never touch this object
// after it is gone.
QCoro::Task<ProductImportDraft> TorobImportClient::fetchProduct(QString key) const
{
    return fetchTorobProduct(m_http, std::move(key));
}

QCoro::Task<QList<ProductImportSearchHit>> TorobImportClient::search(QString query) const
{
    return searchTorob(m_http, std::move(query));
}

} // namespace orvanta
