/*
 * Asks a marketplace for JSON and turns failures into ProductImportException worded for that
 * marketplace. A factory fills a MarketplaceSource with headers and texts, getMarketplaceJson
 * sends the GET with them, and readMarketplaceAnswer judges the answer by status, then encoding,
 * then JSON shape. The address, UTF-8 and hit helpers keep no state and can be used on their own,
 * as the Masterkala importer does with the first two.
 */
#include "core/catalog/marketplace_request.h"

#include "config/app_config.h"
#include "core/catalog/import_json.h"
#include "core/catalog/product_import_exception.h"
#include "core/timings.h"

#include <QStringDecoder>

namespace orvanta {

namespace {

const QByteArray kMobileAgent = "Mozilla/5.0 (Linux; Android 13) AppleWebKit/537.36 Chrome/120.0.0.0 Mobile Safari/537.36";

ImportHeaders marketHeaders(const QByteArray& accept, const QString& webOrigin)
{
    ImportHeaders headers{{"Accept", accept}, {"User-Agent", kMobileAgent}};
    // An empty origin leaves out both headers, as for Digikala. The Referer is the origin plus
    // "/", so the configured origin is expected without a trailing slash.
    if (!webOrigin.isEmpty()) {
        headers.append({"Referer", (webOrigin + QLatin1Char('/')).toUtf8()});
        headers.append({"Origin", webOrigin.toUtf8()});
    }
    return headers;
}

// robotText stays unset here, so status 490 reads like other failing statuses unless the factory
// sets that text afterwards.
MarketplaceSource marketSource(const QString& name, ImportHeaders headers)
{
    MarketplaceSource source;
    source.headers = std::move(headers);
    source.connectionText = QStringLiteral("اتصال به %1 برقرار نشد. دوباره تلاش کنید.").arg(name);
    source.rateLimitText = QStringLiteral("%1 موقتاً درخواست را محدود کرده است. کمی بعد دوباره امتحان کنید.").arg(name);
    source.statusPrefix = QStringLiteral("دریافت اطلاعات از %1 ناموفق بود (").arg(name);
    source.unreadableText = QStringLiteral("پاسخ %1 قابل خواندن نبود.").arg(name);
    source.invalidText = QStringLiteral("پاسخ %1 نامعتبر بود.").arg(name);
    return source;
}

} // namespace

std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of a state kept
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // Can only be asked after decoding; without it, broken bytes would pass as replacement
    // characters.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QUrl marketplaceUrl(const QString& base, const QString& path, const QList<QPair<QString, QString>>& query)
{
    QUrl url(base + path);
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const auto& [key, value] : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            // "&" and "=" inside a key or value are encoded too: key "q" with value "a&b" becomes
            // "q=a%26b", so the separators stay unambiguous.
            encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    return url;
}

MarketplaceSource MarketplaceSource::digikala()
{
    return marketSource(QStringLiteral("دیجی‌کالا"), marketHeaders("application/json", {}));
}

MarketplaceSource MarketplaceSource::torob()
{
    MarketplaceSource source =
        marketSource(QStringLiteral("ترب"), marketHeaders("application/json, text/plain, */*", AppConfig::importOrigins().torobWeb));
    source.robotText = QStringLiteral("ترب درخواست را به‌عنوان ربات تشخیص داد. روی وب پروکسی Cloudflare را در ادمین فعال کنید؛ "
                                      "یا از اپ موبایل استفاده کنید.");
    return source;
}

MarketplaceSource MarketplaceSource::basalam()
{
    return marketSource(QStringLiteral("باسلام"), marketHeaders("application/json", AppConfig::importOrigins().basalamWeb));
}

Json readMarketplaceAnswer(const MarketplaceSource& source, const ImportHttpResponse& response)
{
    // 429 and 490 lie outside 2xx as well, so they must be tested before the range check or their
    // own texts would never show.
    if (response.status == 429)
        throw ProductImportException(source.rateLimitText);
    if (response.status == 490 && source.robotText)
        throw ProductImportException(*source.robotText);
    if (response.status < 200 || response.status > 299)
        throw ProductImportException(source.statusPrefix + QString::number(response.status) + QStringLiteral(")."));
    // Read as UTF-8 whatever charset the answer declares.
    if (!strictUtf8(response.body))
        throw ProductImportException(source.unreadableText);
    // Parses the raw bytes again; the decoded text above served only as a check.
    std::optional<Json> value = json::parse(response.body);
    if (!value)
        throw ProductImportException(source.unreadableText);
    // A bare array or number is valid JSON but is refused, so callers can count on an object.
    if (!value->is_object())
        throw ProductImportException(source.invalidText);
    return std::move(*value);
}

// The parameters are taken by value because the coroutine suspends: its frame owns them even after
// the caller's own objects are gone.
QCoro::Task<Json> getMarketplaceJson(std::shared_ptr<ImportHttpClient> http, MarketplaceSource source, QUrl url)
{
    ImportHttpResponse response;
    try {
        response = co_await http->get(url, source.headers, AppTimings::current().importMarketplaceLimit);
    } catch (const ImportHttpError& e) {
        // A body past the limit is a reply that cannot be read, not a lost connection.
        throw ProductImportException(e.kind() == ImportHttpError::Kind::tooLarge ? source.unreadableText
                                                                                  : source.connectionText);
    }
    co_return readMarketplaceAnswer(source, response);
}

// The first image stands for the product; a draft without images or price leaves those fields of
// the hit unset.
ProductImportSearchHit hitFromDraft(QString id, const ProductImportDraft& draft)
{
    ProductImportSearchHit hit;
    hit.id = std::move(id);
    hit.title = draft.name;
    if (!draft.imageUrls.isEmpty())
        hit.imageUrl = draft.imageUrls.first();
    if (draft.price)
        hit.priceLabel = import_json::tomanLabel(*draft.price);
    return hit;
}

} // namespace orvanta
