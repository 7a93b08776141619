/*
 * Turns the HTML of a shop page into one product and that product into an import draft. The page's
 * JSON-LD scripts are cut out and parsed, the first Product node of a block is looked for, and its
 * offers are folded into a lowest and a highest price. Only when no block gives a named product
 * are the meta tags read instead. Both ways convert amounts through currencyToToman, so prices
 * leave here in Toman. Nothing is kept between calls apart from compiled patterns.
 */
#include "core/catalog/site_product_parser.h"

#include "core/catalog/html_text.h"
#include "core/catalog/import_attribute_limits.h"
#include "core/catalog/import_json.h"
#include "core/catalog/meta_tag_scan.h"
#include "core/json.h"

#include <QLatin1StringView>
#include <QList>
#include <QRegularExpression>
#include <QStringView>

#include <cmath>
#include <limits>

namespace orvanta {

namespace {

// Product nodes and offers nest; past this an outside page is only noise.
constexpr int kMaxLdDepth = 32;

// The key before the content in a tag, else the content before the key, the
// first tag that has it winning; trimmed.
std::optional<QString> metaContentOf(const MetaTagScan& tags, const QString& key)
{
    const MetaTagScan::Attributes either = MetaTagScan::Attribute::property | MetaTagScan::Attribute::name;
    std::optional<QStringView> content = tags.keyThenContent(key, either, true);
    if (!content)
        content = tags.contentThenKey(key, either, true);
    if (!content)
        return std::nullopt;
    // The view points into the page's own text, so the content is copied out here and the result
    // may outlive the page.
    return content->trimmed().toString();
}

// Where `word` (letter case ignored) starts in [from, to), or -1.
qsizetype findIn(QStringView page, QLatin1StringView word, qsizetype from, qsizetype to)
{
    // Cutting the page at `to` keeps a whole match inside the range, while the result is still an
    // offset into the full page because the cut starts at 0. `to` must not exceed the page's
    // length.
    return page.first(to).indexOf(word, from, Qt::CaseInsensitive);
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// Whether [from, to) holds type=Q application/ld+json Q.
bool hasLdType(QStringView page, qsizetype from, qsizetype to)
{
    // The quotes are checked by position: with "type=" at 10, the opening quote must be at 15 and,
    // the type being 19 characters long, the closing one at 35. The two may be of different kinds.
    // A "type=" with another value moves the search on by one character, so a later one in the
    // same tag still counts.
    const QLatin1StringView type("type=");
    const QLatin1StringView ld("application/ld+json");
    for (qsizetype at = findIn(page, type, from, to); at >= 0; at = findIn(page, type, at + 1, to)) {
        const qsizetype open = at + type.size();
        const qsizetype close = open + 1 + ld.size();
        // The bound on `close` comes first: it also covers `open` and the slice between them, so
        // none of the reads after it can leave the page.
        if (close < to && isQuote(page[open]) && isQuote(page[close])
            && page.sliced(open + 1, ld.size()).compare(ld, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The contents of the page's script elements of type application/ld+json, as
// "<script[^>]*type=Q application/ld+json Q[^>]*>(.*?)</script>" finds them
// one after another, in one pass: a "<script" inside a tag that has no such
// type shares that tag's end and cannot have it either, and without a
// "</script>" after a tag no later one can close.
QList<QStringView> ldJsonContents(QStringView page)
{
    const QLatin1StringView script("<script");
    const QLatin1StringView end("</script>");
    QList<QStringView> contents;
    for (qsizetype at = indexOfTag(page, script); at >= 0;) {
        const qsizetype close = page.indexOf(u'>', at + script.size());
        if (close < 0)
            break;
        // A script of another type is left right after its own ">", so the next search begins
        // there.
        qsizetype next = close + 1;
        if (hasLdType(page, at + script.size(), close)) {
            const qsizetype stop = indexOfTag(page, end, close + 1);
            if (stop < 0)
                break;
            contents << page.sliced(close + 1, stop - close - 1);
            // The search goes on behind the closing tag, so a "<script" written inside the JSON
            // text is not taken for a new element.
            next = stop + end.size();
        }
        at = indexOfTag(page, script, next);
    }
    return contents;
}

// Blocks keep their page order, which decides the product chosen later. An empty or unparseable
// block is dropped by itself and the others still count.
QList<Json> ldJsonBlocks(const QString& html)
{
    QList<Json> blocks;
    for (const QStringView block : ldJsonContents(html)) {
        const QStringView content = block.trimmed();
        if (content.isEmpty())
            continue;
        if (std::optional<Json> value = json::parse(content.toUtf8()))
            blocks.append(std::move(*value));
    }
    return blocks;
}

// The type may be one text or a list: "Product" and ["Thing", "Product"] both pass. The comparison
// is exact, so "ProductGroup" or "product" does not.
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

// Depth first, in document order, through arrays and "@graph" only; a product under some other key
// is not found. An object that is itself a Product wins over its own "@graph". The result points
// into `value`, so the caller has to keep that alive while using the node.
const Json* findProductNode(const Json& value, int depth = 0)
{
    // Stops the recursion before an outside page with deep nesting can use up the stack.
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

// An image may be one address, one object or a list mixing both; all are gathered first so that a
// single loop trims, filters and removes duplicates. Addresses that do not begin with "http", such
// as relative paths, are dropped, and page order is kept.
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

// Running result over a tree of offers: each amount is converted to Toman before it is compared,
// so offers in different currencies can be ranked together. `highest` is fed by "highPrice" only,
// never by an ordinary price.
struct LdOfferPrices
{
    // Rial is assumed until an offer names a currency, so a bare price of 500000 counts as 50000
    // Toman.
    QString currency = QStringLiteral("IRR");
    std::optional<qint64> lowest;
    std::optional<qint64> highest;

    // A currency one offer names holds for the later offers that name none.
    void ingest(const Json& offer, int depth)
    {
        if (!offer.is_object() || depth > kMaxLdDepth)
            return;
        // The currency has to be read before the amounts, since it applies to this offer's own
        // prices as well as to what follows.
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
        // An aggregate offer can hold further offers; they are read after its own prices, with its
        // currency already in force. The depth grows here, and `ingest` stops once it passes
        // kMaxLdDepth.
        ingestAll(json::field(offer, "offers"), depth + 1);
    }

    // Takes one offer or a list of them at the same depth; anything else adds no price.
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

// Gives the product of the first block whose Product node has a name. A block without such a node,
// or with a nameless one, is passed over and the next is tried.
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
            // An offer with lowPrice 1000000 and highPrice 1500000 in IRR gives a price of 100000
            // and a compare-at price of 150000. When both are equal there is no discount to show
            // and the compare-at price stays empty.
            if (prices.lowest && prices.highest && *prices.lowest < *prices.highest)
                product.compareAtPrice = prices.highest;
        }
        return product;
    }
    return std::nullopt;
}

// A title is required; the other fields are filled as far as tags exist. One MetaTagScan serves
// all the keys, and within each group the keys are tried in the order listed.
std::optional<SiteHtmlProduct> productFromMeta(const QString& html)
{
    const MetaTagScan tags(html);
    const auto first = [&](std::initializer_list<const char*> keys) -> std::optional<QString> {
        for (const char* key : keys) {
            if (auto content = metaContentOf(tags, QLatin1String(key)))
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
        // Thousands separators are removed first, so "1,250,000" reads as 1250000.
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

// The two sources are not merged: a JSON-LD product without a price stays without one even when
// the meta tags hold an amount.
std::optional<SiteHtmlProduct> SiteJsonLdProductParser::parse(const QString& html)
{
    if (auto product = productFromJsonLd(html))
        return product;
    return productFromMeta(html);
}

// The fields are copied as they are; sanitizeDraft runs last so that it sees the complete draft.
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
    // 1250000 with "irr" becomes 125000, while the same amount with any other code stays 1250000.
    const double toman = code == QLatin1String("IRR") || code == QStringLiteral("ریال") ? amount / 10 : amount;
    // Nothing a shop asks comes near the bound; a page's nonsense is cut to it.
    return import_json::rounded(toman).value_or(toman < 0 ? -qint64(json::kMaxMagnitude) : qint64(json::kMaxMagnitude));
}

// Scans the page anew on each call; productFromMeta shares one scan because it asks for many keys.
std::optional<QString> SiteJsonLdProductParser::metaContent(const QString& html, const QString& key)
{
    return metaContentOf(MetaTagScan(html), key);
}

std::optional<double> SiteJsonLdProductParser::shopfaDomPriceToman(const QString& html)
{
    // Two patterns cover the two attribute orders, and "[^>]*" keeps both attributes within one
    // tag. They are static so that they are compiled once.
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
        // The first pattern that matches decides: if its text is no finite number the answer is
        // none, and the other order is not tried. The value is returned without a currency
        // conversion.
        return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace orvanta
