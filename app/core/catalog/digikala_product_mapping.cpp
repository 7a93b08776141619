// What Digikala's records mean as drafts and hits; the requests are in
// digikala_import_client.cpp.
#include "core/catalog/digikala_import_client.h"

#include "core/catalog/html_text.h"
#include "core/catalog/import_attribute_limits.h"
#include "core/catalog/import_json.h"
#include "core/l10n/app_formatters.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace orvanta {

namespace {

const QString kDigikalaDefaultName = QStringLiteral("محصول");
// These two names label the values in each variant and also the attributes listing the choices, so
// both places must use the same constants. A specification with the same name is left out by
// dkMergeProperties.
const QString kDkColour = QStringLiteral("رنگ");
const QString kDkSize = QStringLiteral("سایز");

bool dkStartsWithHttp(const QString& text)
{
    return text.startsWith(QLatin1String("http"));
}

// The best address an image value holds: a text, or the first of "url",
// "webp_url" and "src" that holds one (a list read from its end).
std::optional<QString> dkImageUrl(const Json& value)
{
    if (value.is_string()) {
        const QString text = import_json::text(value).trimmed();
        return dkStartsWithHttp(text) ? std::optional<QString>(text) : std::nullopt;
    }
    if (!value.is_object())
        return std::nullopt;
    // A key that holds no usable address does not end the search: with an empty list under "url"
    // and a text under "src", the text is taken. Reading from the end means that of two usable
    // addresses in a list the second is returned.
    for (const char* key : {"url", "webp_url", "src"}) {
        const Json& candidate = json::field(value, key);
        if (candidate.is_string()) {
            const QString text = import_json::text(candidate);
            if (dkStartsWithHttp(text))
                return text;
        } else if (candidate.is_array()) {
            for (auto it = candidate.rbegin(); it != candidate.rend(); ++it) {
                const QString text = import_json::text(*it);
                if (dkStartsWithHttp(text))
                    return text;
            }
        } else if (candidate.is_object()) {
            for (const Json& item : candidate) {
                const QString text = import_json::text(item);
                if (dkStartsWithHttp(text))
                    return text;
            }
        }
    }
    return std::nullopt;
}

// The main image is added before the list, so it comes first, and an address found again is
// skipped. Without an "images" object there are none.
QStringList dkImages(const Json& product)
{
    const Json& images = json::field(product, "images");
    if (!images.is_object())
        return {};
    QStringList urls;
    const auto add = [&](const Json& value) {
        if (const auto url = dkImageUrl(value); url && !urls.contains(*url))
            urls << *url;
    };
    add(json::field(images, "main"));
    const Json& list = json::field(images, "list");
    if (list.is_array()) {
        for (const Json& item : list)
            add(item);
    }
    return urls;
}

// The expert review comes before the general one, with a blank line between. Each text is stripped
// of HTML before the test for emptiness, so one that strips to nothing leaves no empty paragraph.
QString dkDescription(const Json& product)
{
    QStringList parts;
    const auto add = [&](const Json& value) {
        if (value.is_null())
            return;
        const QString text = stripHtml(import_json::text(value));
        if (!text.isEmpty())
            parts << text;
    };
    const Json& expert = json::field(product, "expert_reviews");
    if (expert.is_object())
        add(json::field(expert, "description"));
    const Json& review = json::field(product, "review");
    if (review.is_object())
        add(json::field(review, "description"));
    else if (review.is_string())
        add(review);
    return parts.join(QStringLiteral("\n\n")).trimmed();
}

std::optional<QString> dkNonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Takes a plain text or an object with a title. A blank title gives none, so it can neither become
// a choice nor count as a colour when mapProductDetail decides between simple and variable.
std::optional<QString> dkColourTitle(const Json& value)
{
    if (value.is_string())
        return dkNonEmpty(import_json::text(value).trimmed());
    if (value.is_object())
        return dkNonEmpty(import_json::text(import_json::firstOf(value, {"title", "name", "title_fa"})).trimmed());
    return std::nullopt;
}

std::optional<QString> dkSizeTitle(const Json& value)
{
    if (value.is_object())
        return dkNonEmpty(import_json::text(import_json::firstOf(value, {"title", "name"})).trimmed());
    if (value.is_string())
        return dkNonEmpty(import_json::text(value).trimmed());
    return std::nullopt;
}

// Each title is listed once, in the order first seen. The size of this list matters to
// mapProductDetail: red, red and blue count as two colours, red and red as one.
QStringList dkColourTitles(const Json& product)
{
    QStringList titles;
    const Json& colors = json::field(product, "colors");
    if (!colors.is_array())
        return titles;
    for (const Json& entry : colors) {
        if (const auto title = dkColourTitle(entry); title && !titles.contains(*title))
            titles << *title;
    }
    return titles;
}

// Returns a reference, so the fallback may not be a Json made in this function. It relies on
// json::field answering a missing key with a null value that outlives the call.
const Json& dkPriceMap(const Json& variant)
{
    const Json& price = json::field(variant, "price");
    return price.is_object() ? price : json::field(Json(), "");
}

// The selling price goes before the plain one, and the amount is turned from rial to Toman:
// 1,250,000 becomes 125,000. Without a price object there is none, which lets callers try another
// variant.
std::optional<qint64> dkPriceFromVariant(const Json& variant)
{
    const Json& map = dkPriceMap(variant);
    if (map.is_null())
        return std::nullopt;
    return DigikalaImportClient::digikalaRialToToman(import_json::number(import_json::firstOf(map, {"selling_price", "price"})));
}

// A list price of zero or below counts as not given, so no compare price of 0 reaches the draft.
std::optional<qint64> dkCompareFromVariant(const Json& variant)
{
    const auto rrp = import_json::number(json::field(dkPriceMap(variant), "rrp_price"));
    if (!rrp || *rrp <= 0)
        return std::nullopt;
    return DigikalaImportClient::digikalaRialToToman(rrp);
}

// Flattens the specification groups into one list. An entry's value may be a list or a single
// item; blanks are dropped, and an entry left with no value is skipped, so each attribute here has
// a name and at least one value. Names may repeat across groups: dkMergeProperties sorts that out.
QList<ProductImportAttribute> dkPropertyAttributes(const Json& product)
{
    QList<ProductImportAttribute> attributes;
    const Json& groups = json::field(product, "specifications");
    if (!groups.is_array())
        return attributes;
    for (const Json& group : groups) {
        const Json& entries = json::field(group, "attributes");
        if (!entries.is_array())
            continue;
        for (const Json& entry : entries) {
            if (!entry.is_object())
                continue;
            const QString label = import_json::text(import_json::firstOf(entry, {"title", "name"})).trimmed();
            if (label.isEmpty())
                continue;
            QStringList values;
            const Json& raw = import_json::firstOf(entry, {"values", "value"});
            if (raw.is_array()) {
                for (const Json& item : raw) {
                    const QString value = item.is_null() ? QString() : import_json::text(item).trimmed();
                    if (!value.isEmpty())
                        values << value;
                }
            } else if (!raw.is_null()) {
                const QString value = import_json::text(raw).trimmed();
                if (!value.isEmpty())
                    values << value;
            }
            if (!values.isEmpty())
                attributes.append({label, values, false});
        }
    }
    return attributes;
}

// Product properties after the attributes, each name once (the first, in any case).
void dkMergeProperties(QList<ProductImportAttribute>& attributes, const Json& product)
{
    // Starts with the names already in the list, so a colour or size attribute keeps its values
    // against a specification of the same name.
    QSet<QString> seen;
    for (const ProductImportAttribute& attribute : std::as_const(attributes))
        seen.insert(attribute.name.trimmed().toLower());
    for (const ProductImportAttribute& property : dkPropertyAttributes(product)) {
        const QString key = property.name.trimmed().toLower();
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        attributes.append(property);
    }
}

// Identifies a variant by its choices. The pairs are sorted by name on a copy, so their order does
// not matter: size=M, colour=red and colour=red, size=M both give "colour=red|size=M".
QString dkVariantKey(const QList<QPair<QString, QString>>& attributes)
{
    QList<QPair<QString, QString>> sorted = attributes;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList parts;
    for (const auto& [name, value] : sorted)
        parts << name + QLatin1Char('=') + value;
    return parts.join(QLatin1Char('|'));
}

ProductImportDraft dkDraft(const QString& name, const QString& description, const QStringList& images)
{
    ProductImportDraft draft;
    draft.name = name;
    draft.description = description;
    draft.imageUrls = images;
    draft.sourceLabel = DigikalaImportClient::sourceLabel();
    return draft;
}

// Builds variants by colour and size, and falls back to a simple draft when none is usable. The
// colour choices start from the product's own list, so a colour without a variant is still
// offered, and colours found only on variants follow it. keys and stored run in parallel: keys[i]
// is the key of stored[i], so both must be appended together.
ProductImportDraft dkMapVariable(const Json& product, ProductImportDraft draft, const QStringList& colours)
{
    QStringList colourSet = colours;
    QStringList sizeSet;
    QStringList keys;
    QList<ProductImportVariant> stored;
    const Json& variants = json::field(product, "variants");
    for (const Json& variant : variants.is_array() ? variants : json::field(Json(), "")) {
        if (!variant.is_object())
            continue;
        const auto colour = dkColourTitle(import_json::firstOf(variant, {"color", "color_title"}));
        const auto size = dkSizeTitle(json::field(variant, "size"));
        // With neither colour nor size there is nothing to choose the variant by.
        if (!colour && !size)
            continue;
        ProductImportVariant item;
        if (colour) {
            item.attributes.append({kDkColour, *colour});
            if (!colourSet.contains(*colour))
                colourSet << *colour;
        }
        if (size) {
            item.attributes.append({kDkSize, *size});
            if (!sizeSet.contains(*size))
                sizeSet << *size;
        }
        if (const auto price = dkPriceFromVariant(variant))
            item.price = double(*price);
        item.compareAtPrice = dkCompareFromVariant(variant);
        const QString key = dkVariantKey(item.attributes);
        const qsizetype at = keys.indexOf(key);
        if (at < 0) {
            keys << key;
            stored << item;
            continue;
        }
        // The cheaper of two alike stays, in the place of the first.
        const ProductImportVariant& kept = stored[at];
        // The whole variant is replaced, compare price included. Red/M at 120 followed by red/M at
        // 100 leaves the one at 100; an equal price keeps the first. A variant without a price
        // never replaces another, but gives way to one that has a price.
        if (item.price && (!kept.price || *item.price < *kept.price))
            stored[at] = item;
    }

    QList<ProductImportAttribute> attributes;
    if (!colourSet.isEmpty())
        attributes.append({kDkColour, colourSet, true});
    if (!sizeSet.isEmpty())
        attributes.append({kDkSize, sizeSet, true});
    dkMergeProperties(attributes, product);
    const bool spansVariants =
        std::any_of(attributes.cbegin(), attributes.cend(), [](const ProductImportAttribute& a) { return a.usedForVariations; });
    if (!stored.isEmpty() && spansVariants) {
        draft.type = QStringLiteral("variable");
        draft.attributes = ImportAttributeLimits::sanitize(attributes);
        draft.variants = stored;
        return draft;
    }
    // Nothing to span: a simple product at the default variant's price only.
    const Json& defaultVariant = json::field(product, "default_variant");
    if (const auto price = dkPriceFromVariant(defaultVariant))
        draft.price = double(*price);
    draft.compareAtPrice = dkCompareFromVariant(defaultVariant);
    // Colour and size were marked as variation axes above. Two product colours without any variant
    // end up here, as one plain attribute that lists both.
    for (ProductImportAttribute& attribute : attributes)
        attribute.usedForVariations = false;
    draft.attributes = ImportAttributeLimits::sanitize(attributes);
    return draft;
}

} // namespace
QString DigikalaImportClient::sourceLabel()
{
    return QStringLiteral("دیجی‌کالا");
}

// Looks for "dkp" and a number anywhere in the text, so a whole link works as well as the bare
// code; failing that, the text must be nothing but digits. Persian digits are converted
// beforehand, since \d matches only Latin ones here. A number beyond qint64 gives none.
std::optional<qint64> DigikalaImportClient::parseProductId(const QString& text)
{
    const QString trimmed = AppFormatters::toEnDigits(text.trimmed());
    if (trimmed.isEmpty())
        return std::nullopt;
    static const QRegularExpression dkp(QStringLiteral("dkp[-_/]?(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    QString number;
    if (const QRegularExpressionMatch match = dkp.match(trimmed); match.hasMatch())
        number = match.captured(1);
    else if (digits.match(trimmed).hasMatch())
        number = trimmed;
    else
        return std::nullopt;
    bool ok = false;
    const qint64 id = number.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// 12,345 rial is 1,234.5 and becomes 1,235 Toman. No amount stays no amount, so callers can pass
// on an unread number untested.
std::optional<qint64> DigikalaImportClient::digikalaRialToToman(std::optional<double> rial)
{
    return rial ? import_json::rounded(*rial / 10) : std::nullopt;
}

// Two distinct colours or more than one variant lead to dkMapVariable. The colours count even with
// no variant list, since that function can still fall back to a simple draft. What remains here
// has at most one colour and one variant.
ProductImportDraft DigikalaImportClient::mapProductDetail(const Json& product)
{
    const Json& title = import_json::firstOf(product, {"title_fa", "title_en"});
    const QString name = title.is_null() ? kDigikalaDefaultName : import_json::text(title).trimmed();
    ProductImportDraft draft = dkDraft(name, dkDescription(product), dkImages(product));
    const QStringList colours = dkColourTitles(product);
    const Json& variants = json::field(product, "variants");
    const qsizetype variantCount = variants.is_array() ? qsizetype(variants.size()) : 0;
    if (colours.size() >= 2 || variantCount > 1)
        return dkMapVariable(product, draft, colours);

    const Json& defaultVariant = json::field(product, "default_variant");
    // Null stands in for a missing variant; the price readers then give none, so the fallbacks
    // below need no check of their own.
    const Json& firstVariant = variantCount > 0 ? variants.front() : json::field(Json(), "");
    draft.type = QStringLiteral("simple");
    auto price = dkPriceFromVariant(defaultVariant);
    if (!price)
        price = dkPriceFromVariant(firstVariant);
    if (price)
        draft.price = double(*price);
    draft.compareAtPrice = dkCompareFromVariant(defaultVariant);
    // The compare price falls back on its own: a default variant with a selling price but no list
    // price keeps its price and takes the first variant's list price.
    if (!draft.compareAtPrice)
        draft.compareAtPrice = dkCompareFromVariant(firstVariant);
    QList<ProductImportAttribute> attributes;
    // A single colour is no choice, so it becomes a plain attribute. It is added before the
    // specifications so that it wins over one of the same name.
    if (colours.size() == 1)
        attributes.append({kDkColour, {colours.first()}, false});
    dkMergeProperties(attributes, product);
    draft.attributes = ImportAttributeLimits::sanitize(attributes);
    return draft;
}

// Takes the Persian title before the English one and only the main image. Without a readable price
// the label stays unset, so the hit is still listed.
ProductImportSearchHit DigikalaImportClient::hitFromSearch(const Json& product)
{
    ProductImportSearchHit hit;
    hit.id = import_json::text(json::field(product, "id"));
    const Json& title = import_json::firstOf(product, {"title_fa", "title_en"});
    hit.title = title.is_null() ? kDigikalaDefaultName : import_json::text(title);
    const Json& images = json::field(product, "images");
    if (images.is_object())
        hit.imageUrl = dkImageUrl(json::field(images, "main"));
    auto price = dkPriceFromVariant(json::field(product, "default_variant"));
    if (!price)
        price = dkPriceFromVariant(json::field(product, "price"));
    if (price)
        hit.priceLabel = import_json::tomanLabel(double(*price));
    return hit;
}

} // namespace orvanta
