/*
 * Turns the JSON a shop's Store API returns into search hits and product drafts. A typed address
 * is first reduced to a base URL, the products path and query are joined to it, and a SiteRequest
 * fetches the reply. The network half is coroutines in the anonymous namespace that own their
 * arguments; the mapping half is static functions that take parsed JSON and need no client object.
 * Both mappers read prices through pricesOf, and the detail mapper expands variation attributes
 * into variants with cartesian before the draft goes through ImportAttributeLimits::sanitizeDraft.
 */
#include "core/catalog/woocommerce_import_client.h"

#include "core/catalog/html_text.h"
#include "core/catalog/import_attribute_limits.h"
#include "core/catalog/import_json.h"
#include "core/catalog/marketplace_request.h"
#include "core/catalog/product_import_exception.h"
#include "core/catalog/site_request.h"
#include "core/timings.h"

#include <cmath>

namespace orvanta {

namespace {

const QString kProductsPath = QStringLiteral("/wp-json/wc/store/v1/products");

QString noStoreApiText()
{
    return QStringLiteral("Store API روی این سایت در دسترس نیست.");
}

// Built anew for each call, so the time limit is the one AppTimings holds when the request starts.
SiteRequest wooRequest(std::shared_ptr<ImportHttpClient> http)
{
    return {std::move(http), AppTimings::current().importMarketplaceLimit};
}

// Static because getJson gets a reference to it: the headers must outlive a suspended coroutine.
const ImportHeaders& wooHeaders()
{
    static const ImportHeaders headers{{"Accept", "application/json"}};
    return headers;
}

// Amounts after pricesOf has scaled them. A null price means no number could be read, which
// differs from 0; compareAtPrice is set only when it is above price.
struct WooPrices
{
    std::optional<qint64> price;
    std::optional<qint64> compareAtPrice;
};

WooPrices pricesOf(const Json& product)
{
    const Json& prices = json::field(product, "prices");
    if (!prices.is_object())
        return {};
    // Clamped while still a double, since converting an out-of-range double to int is undefined. A
    // negative unit makes the scaling loop run zero times, and 30 bounds it for absurd input.
    const std::optional<double> minor = import_json::number(json::field(prices, "currency_minor_unit"));
    const int minorUnit = minor ? int(std::clamp(std::trunc(*minor), -1.0, 30.0)) : 0;
    QString currency = import_json::text(import_json::firstOf(prices, {"currency_code", "currency_prefix"}));
    // The default depends on the JSON value being null, not on the text being empty. IRT is
    // already Toman, so it skips the extra division below.
    if (import_json::firstOf(prices, {"currency_code", "currency_prefix"}).is_null())
        currency = QStringLiteral("IRT");
    currency = currency.toUpper();
    const auto parseField = [&](const char* key) -> std::optional<qint64> {
        std::optional<double> value = import_json::number(json::field(prices, key));
        if (!value)
            return std::nullopt;
        // Amounts come in minor units: "150000" with a minor unit of 2 is 1500.
        for (int i = 0; i < minorUnit; ++i)
            *value /= 10;
        // Ten rials make one Toman, so "1500000" in IRR with no minor unit becomes 150000.
        // Rounding waits until both divisions are done, so that no fraction is lost in between.
        if (currency == QLatin1String("IRR"))
            *value /= 10;
        return import_json::rounded(*value);
    };
    WooPrices out;
    out.price = parseField("price");
    // Tried only when "price" gives no number; a price of 0 counts as a value and stays.
    if (!out.price)
        out.price = parseField("sale_price");
    const std::optional<qint64> regular = parseField("regular_price");
    // A regular price equal to or below the current one is no discount: 120000 against 90000 is
    // kept, 90000 against 90000 is not.
    if (regular && out.price && *regular > *out.price)
        out.compareAtPrice = regular;
    return out;
}

// Keeps the shop's order of attributes and options. What it returns has a non-empty name and at
// least one option, which cartesian relies on.
QList<ProductImportAttribute> attributesOf(const Json& product)
{
    QList<ProductImportAttribute> attributes;
    const Json& list = json::field(product, "attributes");
    if (!list.is_array())
        return attributes;
    for (const Json& item : list) {
        if (!item.is_object())
            continue;
        ProductImportAttribute attribute;
        attribute.name = import_json::text(import_json::firstOf(item, {"name", "taxonomy"})).trimmed();
        if (attribute.name.isEmpty())
            continue;
        const Json* options = nullptr;
        // The first key that holds an array wins, even an empty one; the later keys are then not
        // looked at.
        for (const char* key : {"terms", "options", "values"}) {
            if (json::field(item, key).is_array()) {
                options = &json::field(item, key);
                break;
            }
        }
        if (!options)
            continue;
        for (const Json& option : *options) {
            if (option.is_null())
                continue;
            // An option may be an object with a name, label or slug, or a bare value.
            const QString value =
                (option.is_object() ? import_json::text(import_json::firstOf(option, {"name", "label", "slug"}))
                                    : import_json::text(option))
                    .trimmed();
            if (!value.isEmpty())
                attribute.options << value;
        }
        // An attribute with no options would multiply the number of combinations by zero and leave
        // a variable product without variants.
        if (attribute.options.isEmpty())
            continue;
        for (const char* key : {"variation", "has_variations", "used_for_variations"}) {
            // Compared with JSON true itself, so a string such as "true" does not set the flag.
            if (json::field(item, key) == Json(true))
                attribute.usedForVariations = true;
        }
        attributes << attribute;
    }
    return attributes;
}

// The first attribute's options vary slowest. Past maxVariants the product is refused.
QList<ProductImportVariant> cartesian(const QList<ProductImportAttribute>& attributes, const WooPrices& prices)
{
    // Counted before anything is built, so an oversized product costs no memory. Options of 10, 10
    // and 3 pass at 10 and 100 and are refused at 300. Checking after each factor also keeps the
    // running product small enough not to overflow.
    qint64 count = 1;
    for (const auto& attribute : attributes) {
        count *= attribute.options.size();
        if (count > WooCommerceImportClient::maxVariants)
            throw ProductImportException(
                QStringLiteral("این محصول بیش از %1 ترکیب دارد و یکجا دریافت نمی‌شود؛ آن را دستی اضافه کنید.")
                    .arg(WooCommerceImportClient::maxVariants));
    }
    // Starts with one empty combination, not with none, because each round extends what is already
    // there. Options of 2 and 3 grow the list from 1 to 2 to 6.
    QList<QList<QPair<QString, QString>>> combinations{{}};
    for (const auto& attribute : attributes) {
        QList<QList<QPair<QString, QString>>> next;
        for (const auto& combination : combinations) {
            for (const QString& option : attribute.options) {
                auto extended = combination;
                extended.append({attribute.name, option});
                next << extended;
            }
        }
        combinations = std::move(next);
    }
    QList<ProductImportVariant> variants;
    for (const auto& combination : combinations) {
        // Only the starting combination can be empty, and it is left over when there are no
        // attributes; the result is then an empty list.
        if (combination.isEmpty())
            continue;
        ProductImportVariant variant;
        variant.attributes = combination;
        // Variants all share the product's own prices, as no separate price per combination is
        // read.
        if (prices.price)
            variant.price = double(*prices.price);
        variant.compareAtPrice = prices.compareAtPrice;
        variants << variant;
    }
    return variants;
}

QUrl productsUrl(const QString& base, const QString& path, const QList<QPair<QString, QString>>& query = {})
{
    return marketplaceUrl(base, path, query);
}

// Succeeds by returning without an exception; the reply itself is dropped, so one product is
// enough to ask for. A bad address throws inside the coroutine and reaches the caller when the
// task is awaited.
QCoro::Task<> pingWoo(std::shared_ptr<ImportHttpClient> http, QString address)
{
    const QString base = WooCommerceImportClient::normalizeBaseUrl(address);
    (void)co_await wooRequest(http).getJson(productsUrl(base, kProductsPath, {{QStringLiteral("per_page"), QStringLiteral("1")}}),
                                            wooHeaders(), noStoreApiText());
}

QCoro::Task<QList<ProductImportSearchHit>> searchWoo(std::shared_ptr<ImportHttpClient> http, QString address, QString query)
{
    const QString base = WooCommerceImportClient::normalizeBaseUrl(address);
    query = query.trimmed();
    QList<QPair<QString, QString>> params{{QStringLiteral("page"), QStringLiteral("1")},
                                          {QStringLiteral("per_page"), QStringLiteral("20")}};
    // A blank query sends no search parameter, so the request is for the plain first page.
    if (!query.isEmpty())
        params.append({QStringLiteral("search"), query});
    // Must stay a local of this coroutine: products below points into it.
    const Json reply = co_await wooRequest(http).getJson(productsUrl(base, kProductsPath, params), wooHeaders(), noStoreApiText());
    const Json* products = nullptr;
    if (reply.is_array())
        products = &reply;
    else if (reply.is_object()) {
        // Besides a bare array, a list wrapped in an object under "products" or "data" is
        // accepted. Any other shape gives no hits rather than an error.
        for (const char* key : {"products", "data"}) {
            if (json::field(reply, key).is_array()) {
                products = &json::field(reply, key);
                break;
            }
        }
    }
    QList<ProductImportSearchHit> hits;
    if (products) {
        for (const Json& product : *products) {
            if (product.is_object())
                hits << WooCommerceImportClient::mapSearchHit(product);
        }
    }
    co_return hits;
}

QCoro::Task<ProductImportDraft> fetchWoo(std::shared_ptr<ImportHttpClient> http, QString address, QString productId)
{
    const QString base = WooCommerceImportClient::normalizeBaseUrl(address);
    const Json reply = co_await wooRequest(http).getJson(productsUrl(base, kProductsPath + QLatin1Char('/') + siteSegment(productId)),
                                                         wooHeaders(), SiteRequest::notFoundText());
    // A list or a bare value cannot be mapped as one product, so it is refused here instead of
    // becoming a draft full of defaults.
    if (!reply.is_object())
        throw ProductImportException(QStringLiteral("پاسخ سایت نامعتبر بود."));
    co_return WooCommerceImportClient::mapProductDetail(reply);
}

} // namespace

WooCommerceImportClient::WooCommerceImportClient(std::shared_ptr<ImportHttpClient> http)
    : m_http(std::move(http))
{
}

QString WooCommerceImportClient::sourceLabel()
{
    return QStringLiteral("سایت");
}

QString WooCommerceImportClient::normalizeBaseUrl(const QString& address)
{
    QString text = address.trimmed();
    if (text.isEmpty())
        throw ProductImportException(QStringLiteral("آدرس سایت را وارد کنید."));
    if (!text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        text.prepend(QLatin1String("https://"));
    // Parsed only after the scheme is in place; without one, QUrl would read a bare host name as a
    // path and host() would be empty.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw ProductImportException(QStringLiteral("آدرس سایت معتبر نیست."));
    // Assembled from an empty QUrl rather than by trimming the parsed one, so a fragment or a user
    // name and password in the address are left behind too.
    QUrl base;
    base.setScheme(url.scheme());
    base.setHost(url.host());
    const int defaultPort = url.scheme() == QLatin1String("http") ? 80 : 443;
    if (url.port() != -1 && url.port() != defaultPort)
        base.setPort(url.port());
    return base.toString(QUrl::FullyEncoded);
}

QCoro::Task<> WooCommerceImportClient::pingStore(QString address) const
{
    // The coroutine gets its own copy of the shared pointer and never touches this object, so the
    // client may be destroyed while a request is under way. The search and the fetch work the same
    // way.
    return pingWoo(m_http, std::move(address));
}

QCoro::Task<QList<ProductImportSearchHit>> WooCommerceImportClient::search(QString address, QString query) const
{
    return searchWoo(m_http, std::move(address), std::move(query));
}

QCoro::Task<ProductImportDraft> WooCommerceImportClient::fetchProduct(QString address, QString productId) const
{
    return fetchWoo(m_http, std::move(address), std::move(productId));
}

ProductImportSearchHit WooCommerceImportClient::mapSearchHit(const Json& product)
{
    ProductImportSearchHit hit;
    hit.id = import_json::text(json::field(product, "id"));
    const Json& name = json::field(product, "name");
    // The placeholder title stands in for a missing name only; a name that is present but empty
    // stays empty.
    hit.title = name.is_null() ? QStringLiteral("محصول") : import_json::text(name);
    const Json& images = json::field(product, "images");
    if (images.is_array() && !images.empty() && images.front().is_object() && !json::field(images.front(), "src").is_null())
        hit.imageUrl = import_json::text(json::field(images.front(), "src"));
    if (const std::optional<qint64> price = pricesOf(product).price)
        hit.priceLabel = import_json::tomanLabel(double(*price));
    const Json& sku = json::field(product, "sku");
    if (!sku.is_null())
        hit.subtitle = import_json::text(sku);
    return hit;
}

ProductImportDraft WooCommerceImportClient::mapProductDetail(const Json& product)
{
    ProductImportDraft draft;
    const Json& name = json::field(product, "name");
    draft.name = (name.is_null() ? QStringLiteral("محصول") : import_json::text(name)).trimmed();
    QStringList parts;
    for (const char* key : {"short_description", "description"}) {
        const QString text = stripHtml(import_json::text(json::field(product, key)));
        if (!text.isEmpty())
            parts << text;
    }
    draft.description = parts.join(QStringLiteral("\n\n"));
    const Json& images = json::field(product, "images");
    if (images.is_array()) {
        for (const Json& image : images) {
            const QString src = image.is_object() ? import_json::text(json::field(image, "src")).trimmed() : QString();
            // Relative addresses and inline data are skipped, and a repeated image is kept once,
            // at its first place.
            if (src.startsWith(QLatin1String("http")) && !draft.imageUrls.contains(src))
                draft.imageUrls << src;
        }
    }
    const QList<ProductImportAttribute> attributes = attributesOf(product);
    const WooPrices prices = pricesOf(product);
    draft.sourceLabel = sourceLabel();

    QList<ProductImportAttribute> forVariations;
    for (const auto& attribute : attributes) {
        if (attribute.usedForVariations)
            forVariations << attribute;
    }
    const Json& variations = json::field(product, "variations");
    // Shops mark variable products in different ways, so any one of three signs is enough. The
    // last needs both a flagged attribute and a non-empty variations list.
    const bool variable = import_json::text(json::field(product, "type")).toLower() == QLatin1String("variable")
        || json::field(product, "is_variable") == Json(true)
        || (!forVariations.isEmpty() && variations.is_array() && !variations.empty());
    // A product marked variable with no usable variation attribute falls through and becomes a
    // simple draft.
    if (variable && !forVariations.isEmpty()) {
        QList<ProductImportVariant> variants = cartesian(forVariations, prices);
        if (!variants.isEmpty()) {
            draft.type = QStringLiteral("variable");
            // The full list, including attributes that only describe the product; cartesian saw
            // just the flagged ones. The draft's own price and SKU are not filled on this path.
            draft.attributes = attributes;
            draft.variants = std::move(variants);
            return ImportAttributeLimits::sanitizeDraft(draft);
        }
    }
    if (prices.price)
        draft.price = double(*prices.price);
    draft.compareAtPrice = prices.compareAtPrice;
    const Json& sku = json::field(product, "sku");
    if (!sku.is_null())
        draft.sku = import_json::text(sku);
    // Iterates over copies so the flag can be cleared: a simple draft has no variants for an
    // attribute to tell apart.
    for (ProductImportAttribute attribute : attributes) {
        attribute.usedForVariations = false;
        draft.attributes << attribute;
    }
    return ImportAttributeLimits::sanitizeDraft(draft);
}

} // namespace orvanta
