#include "core/catalog/site_product_parser.h"

#include "core/catalog/html_text.h"
#include "core/catalog/import_attribute_limits.h"
#include "core/catalog/import_json.h"
#include "core/json.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace orvanta {

namespace {

// Product nodes and offers nest; past this an outside page is only noise.
constexpr int kMaxLdDepth = 32;

// The page's meta tags, found in one pass: each runs from "<meta" to the first
// ">" after it, as far as the key patterns can reach.
class PageMetaTags final
{
public:
    explicit PageMetaTags(const QString& html)
    {
        static const QRegularExpression tag(QStringLiteral("<meta[^>]*>"), QRegularExpression::CaseInsensitiveOption);
        for (auto it = tag.globalMatch(html); it.hasNext();)
            m_tags << it.next().captured(0);
    }

    // The key before the content in a tag, else the content before the key,
    // the first tag that has it winning.
    std::optional<QString> content(const QString& key) const
    {
        const QString escaped = QRegularExpression::escape(key);
        const QString quote = QStringLiteral("[\"']");
        const QString value = QStringLiteral("([^\"']+)");
        const QString keyPart = QStringLiteral("(?:property|name)=") + quote + escaped + quote;
        const QString contentPart = QStringLiteral("content=") + quote + value + quote;
        const QRegularExpression keyFirst(QStringLiteral("^<meta[^>]*") + keyPart + QStringLiteral("[^>]*") + contentPart
                                              + QStringLiteral("[^>]*>"),
                                          QRegularExpression::CaseInsensitiveOption);
        const QRegularExpression contentFirst(QStringLiteral("^<meta[^>]*") + contentPart + QStringLiteral("[^>]*")
                                                  + keyPart + QStringLiteral("[^>]*>"),
                                              QRegularExpression::CaseInsensitiveOption);
        for (const QRegularExpression* pattern : {&keyFirst, &contentFirst}) {
            for (const QString& tag : m_tags) {
                const QRegularExpressionMatch match = pattern->match(tag);
                if (match.hasMatch())
                    return match.captured(1).trimmed();
            }
        }
        return std::nullopt;
    }

private:
    QStringList m_tags;
};

QList<Json> ldJsonBlocks(const QString& html)
{
    static const QRegularExpression block(
        QStringLiteral("<script[^>]*type=[\"']application/ld\\+json[\"'][^>]*>(.*?)</script>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QList<Json> blocks;
    for (auto it = block.globalMatch(html); it.hasNext();) {
        const QString content = it.next().captured(1).trimmed();
        if (content.isEmpty())
            continue;
        if (std::optional<Json> value = json::parse(content.toUtf8()))
            blocks.append(std::move(*value));
    }
    return blocks;
}

bool isProductType(const Json& type)
{
    if (type.is_string())
        return type.get_ref<const std::string&>() == "Product";
    if (type.is_array()) {
        for (const Json& item : type) {
            if (item.is_string() && item.get_ref<const std::string&>() == "Product")
                return true;
        }
    }
    return false;
}

const Json* findProductNode(const Json& value, int depth = 0)
{
    if (depth > kMaxLdDepth)
        return nullptr;
    if (value.is_array()) {
        for (const Json& item : value) {
            if (const Json* node = findProductNode(item, depth + 1))
                return node;
        }
        return nullptr;
    }
    if (!value.is_object())
        return nullptr;
    if (isProductType(json::field(value, "@type")))
        return &value;
    if (value.contains("@graph"))
        return findProductNode(json::field(value, "@graph"), depth + 1);
    return nullptr;
}

QStringList ldImageUrls(const Json& image)
{
    QStringList candidates;
    const auto urlOf = [](const Json& object) { return import_json::text(import_json::firstOf(object, {"url", "contentUrl"})); };
    if (image.is_string()) {
        candidates << import_json::text(image);
    } else if (image.is_array()) {
        for (const Json& item : image) {
            if (item.is_string())
                candidates << import_json::text(item);
            else if (item.is_object())
                candidates << urlOf(item);
        }
    } else if (image.is_object()) {
        candidates << urlOf(image);
    }
    QStringList urls;
    for (const QString& candidate : std::as_const(candidates)) {
        const QString url = candidate.trimmed();
        if (url.startsWith(QLatin1String("http")) && !urls.contains(url))
            urls << url;
    }
    return urls;
}

struct LdOfferPrices
{
    QString currency = QStringLiteral("IRR");
    std::optional<qint64> lowest;
    std::optional<qint64> highest;

    // A currency one offer names holds for the later offers that name none.
    void ingest(const Json& offer, int depth)
    {
        if (!offer.is_object() || depth > kMaxLdDepth)
            return;
        const Json& currencyValue = json::field(offer, "priceCurrency");
        if (!currencyValue.is_null())
            currency = import_json::text(currencyValue);
        if (const auto price = import_json::number(import_json::firstOf(offer, {"price", "lowPrice"}))) {
            const qint64 toman = SiteJsonLdProductParser::currencyToToman(*price, currency);
            lowest = lowest ? std::min(*lowest, toman) : toman;
        }
        if (const auto high = import_json::number(json::field(offer, "highPrice"))) {
            const qint64 toman = SiteJsonLdProductParser::currencyToToman(*high, currency);
            highest = highest ? std::max(*highest, toman) : toman;
        }
        ingestAll(json::field(offer, "offers"), depth + 1);
    }

    void ingestAll(const Json& offers, int depth)
    {
        if (offers.is_object()) {
            ingest(offers, depth);
        } else if (offers.is_array()) {
            for (const Json& offer : offers)
                ingest(offer, depth);
        }
    }
};

std::optional<SiteHtmlProduct> productFromJsonLd(const QString& html)
{
    for (const Json& block : ldJsonBlocks(html)) {
        const Json* node = findProductNode(block);
        if (!node)
            continue;
        const QString name = import_json::text(json::field(*node, "name")).trimmed();
        if (name.isEmpty())
            continue;
        SiteHtmlProduct product;
        product.name = name;
        product.description = stripHtml(import_json::text(json::field(*node, "description")));
        const QString sku = import_json::text(import_json::firstOf(*node, {"sku", "productID", "mpn"})).trimmed();
        if (!sku.isEmpty())
            product.sku = sku;
        product.imageUrls = ldImageUrls(json::field(*node, "image"));
        const Json& offers = json::field(*node, "offers");
        if (!offers.is_null()) {
            LdOfferPrices prices;
            prices.ingestAll(offers, 0);
            if (prices.lowest)
                product.price = double(*prices.lowest);
            if (prices.lowest && prices.highest && *prices.lowest < *prices.highest)
                product.compareAtPrice = prices.highest;
        }
        return product;
    }
    return std::nullopt;
}

std::optional<SiteHtmlProduct> productFromMeta(const QString& html)
{
    const PageMetaTags tags(html);
    const auto first = [&](std::initializer_list<const char*> keys) -> std::optional<QString> {
        for (const char* key : keys) {
            if (auto content = tags.content(QLatin1String(key)))
                return content;
        }
        return std::nullopt;
    };
    const std::optional<QString> name = first({"og:title", "twitter:title", "product_name"});
    if (!name || name->trimmed().isEmpty())
        return std::nullopt;
    SiteHtmlProduct product;
    product.name = name->trimmed();
    product.description = stripHtml(first({"og:description", "description"}));
    if (const auto image = first({"og:image", "twitter:image"}); image && !image->isEmpty())
        product.imageUrls << *image;
    if (auto amount = first({"product:price:amount", "og:price:amount"})) {
        bool ok = false;
        const double value = amount->remove(QLatin1Char(',')).toDouble(&ok);
        if (ok && std::isfinite(value)) {
            const QString currency = first({"product:price:currency", "og:price:currency"}).value_or(QStringLiteral("IRR"));
            product.price = double(SiteJsonLdProductParser::currencyToToman(value, currency.toUpper()));
        }
    }
    product.sku = first({"product:retailer_item_id", "product_id"});
    return product;
}

} // namespace

std::optional<SiteHtmlProduct> SiteJsonLdProductParser::parse(const QString& html)
{
    if (auto product = productFromJsonLd(html))
        return product;
    return productFromMeta(html);
}

ProductImportDraft SiteJsonLdProductParser::toDraft(const SiteHtmlProduct& product, const QString& sourceLabel)
{
    ProductImportDraft draft;
    draft.name = product.name;
    draft.description = product.description;
    draft.type = QStringLiteral("simple");
    draft.price = product.price;
    draft.compareAtPrice = product.compareAtPrice;
    draft.sku = product.sku;
    draft.imageUrls = product.imageUrls;
    draft.sourceLabel = sourceLabel;
    return ImportAttributeLimits::sanitizeDraft(draft);
}

qint64 SiteJsonLdProductParser::currencyToToman(double amount, const QString& currency)
{
    const QString code = currency.toUpper();
    const double toman = code == QLatin1String("IRR") || code == QStringLiteral("ریال") ? amount / 10 : amount;
    // Nothing a shop asks comes near the bound; a page's nonsense is cut to it.
    return import_json::rounded(toman).value_or(toman < 0 ? -qint64(json::kMaxMagnitude) : qint64(json::kMaxMagnitude));
}

std::optional<QString> SiteJsonLdProductParser::metaContent(const QString& html, const QString& key)
{
    return PageMetaTags(html).content(key);
}

std::optional<double> SiteJsonLdProductParser::shopfaDomPriceToman(const QString& html)
{
    static const QRegularExpression idFirst(
        QStringLiteral("id=[\"']ProductPrice[\"'][^>]*data-price=[\"']([^\"']+)[\"']"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression priceFirst(
        QStringLiteral("data-price=[\"']([^\"']+)[\"'][^>]*id=[\"']ProductPrice[\"']"), QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpression* pattern : {&idFirst, &priceFirst}) {
        const QRegularExpressionMatch match = pattern->match(html);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const double value = match.captured(1).remove(QLatin1Char(',')).toDouble(&ok);
        return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace orvanta
