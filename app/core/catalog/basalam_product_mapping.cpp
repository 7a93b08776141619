// What Basalam's records mean as drafts and hits; the requests are in
// basalam_import_client.cpp.
#include "core/catalog/basalam_import_client.h"

#include "core/catalog/html_text.h"
#include "core/catalog/import_attribute_limits.h"
#include "core/catalog/import_json.h"
#include "core/l10n/app_formatters.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace orvanta {

namespace {

const QString kBasalamDefaultName = QStringLiteral("محصول");

// A photo is either an address itself or an object of sizes, whose keys are tried in the order
// below until one holds text beginning with "http" (https passes too). Relative paths and blanks
// give none.
std::optional<QString> basalamPhotoUrl(const Json& value)
{
    if (value.is_string()) {
        const QString text = import_json::text(value).trimmed();
        return text.startsWith(QLatin1String("http")) ? std::optional<QString>(text) : std::nullopt;
    }
    if (!value.is_object())
        return std::nullopt;
    for (const char* key : {"original", "lg", "md", "sm"}) {
        const QString text = import_json::text(json::field(value, key)).trimmed();
        if (text.startsWith(QLatin1String("http")))
            return text;
    }
    return std::nullopt;
}

// The main photo is added before the gallery, so it leads the list. A gallery that repeats it adds
// nothing, as an address already present is skipped.
QStringList basalamImages(const Json& product)
{
    QStringList urls;
    const auto add = [&](const Json& value) {
        if (const auto url = basalamPhotoUrl(value); url && !urls.contains(*url))
            urls << *url;
    };
    add(json::field(product, "photo"));
    const Json& photos = json::field(product, "photos");
    if (photos.is_array()) {
        for (const Json& photo : photos)
            add(photo);
    }
    return urls;
}

// Reads the product's own attributes before those in its groups and keeps the first of each name,
// ignoring case. With "Weight: 200" at the top and "weight: 250" in a group, only 200 is kept. An
// entry lacking a name or a value is dropped before its name is noted, so a later complete one can
// still be used.
QList<ProductImportAttribute> basalamPropertyAttributes(const Json& product)
{
    QList<ProductImportAttribute> attributes;
    QSet<QString> seen;
    const auto add = [&](const Json& label, const Json& value) {
        const QString name = import_json::text(label).trimmed();
        const QString text = import_json::text(value).trimmed();
        if (name.isEmpty() || text.isEmpty() || seen.contains(name.toLower()))
            return;
        seen.insert(name.toLower());
        attributes.append({name, {text}, false});
    };
    const Json& top = json::field(product, "attributes");
    if (top.is_array()) {
        for (const Json& entry : top) {
            if (entry.is_object())
                add(import_json::firstOf(entry, {"key", "title"}), json::field(entry, "value"));
        }
    }
    const Json& groups = json::field(product, "attribute_groups");
    if (groups.is_array()) {
        for (const Json& group : groups) {
            const Json& entries = json::field(group, "attributes");
            if (!entries.is_array())
                continue;
            for (const Json& entry : entries) {
                if (entry.is_object())
                    add(import_json::firstOf(entry, {"title", "name"}), json::field(entry, "value"));
            }
        }
    }
    return attributes;
}

// Names already in the list win: a property called like a variation axis is left out, so the axis
// keeps its values and its place. The new ones follow in their own order.
void mergeBasalamProperties(QList<ProductImportAttribute>& attributes, const Json& product)
{
    QSet<QString> seen;
    for (const ProductImportAttribute& attribute : std::as_const(attributes))
        seen.insert(attribute.name.trimmed().toLower());
    for (const ProductImportAttribute& property : basalamPropertyAttributes(product)) {
        const QString key = property.name.trimmed().toLower();
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        attributes.append(property);
    }
}

// A variation's price: a number (zero and below too), or text that reads as one.
std::optional<qint64> basalamVariationPrice(const Json& value)
{
    if (value.is_number() || value.is_string())
        return import_json::rounded(import_json::number(value));
    return std::nullopt;
}

// Also the way out for basalamVariable when no variation was usable, so the attributes may arrive
// marked as variation axes. The marks are cleared because a simple product has no variants to
// span. The price is the product's own, unset when it is zero or below.
ProductImportDraft basalamSimple(const Json& product, ProductImportDraft draft, QList<ProductImportAttribute> attributes)
{
    draft.type = QStringLiteral("simple");
    if (const auto price = BasalamImportClient::parsePrice(product))
        draft.price = double(*price);
    draft.compareAtPrice = BasalamImportClient::parseComparePrice(product);
    for (ProductImportAttribute& attribute : attributes)
        attribute.usedForVariations = false;
    draft.attributes = ImportAttributeLimits::sanitize(attributes);
    return draft;
}

// Collects the variation axes and the variants in one pass. names and values run in parallel:
// values[i] holds the distinct values of names[i] in the order first seen. Variations red/M and
// blue/M give names [colour, size] and values [[red, blue], [M]]. Both lists must grow together,
// or the attributes built from them below would pair a name with another's values.
ProductImportDraft basalamVariable(const Json& product, ProductImportDraft draft)
{
    QStringList names;
    QList<QStringList> values;
    QList<ProductImportVariant> variants;
    for (const Json& variation : json::field(product, "variations")) {
        if (!variation.is_object())
            continue;
        ProductImportVariant variant;
        const Json& properties = json::field(variation, "properties");
        // Without a list the loop runs over a null value and so not at all; the variation then has
        // no attributes and is skipped.
        for (const Json& property : properties.is_array() ? properties : json::field(Json(), "")) {
            if (!property.is_object())
                continue;
            const Json& head = json::field(property, "property");
            const QString name = head.is_object() ? import_json::text(json::field(head, "title")).trimmed() : QString();
            const Json& raw = json::field(property, "value");
            const QString value = raw.is_object() ? import_json::text(import_json::firstOf(raw, {"title", "value"})).trimmed()
                                                  : import_json::text(raw).trimmed();
            if (name.isEmpty() || value.isEmpty())
                continue;
            qsizetype at = names.indexOf(name);
            if (at < 0) {
                names << name;
                values << QStringList();
                at = names.size() - 1;
            }
            if (!values[at].contains(value))
                values[at] << value;
            // A later property of the same name takes the earlier one's place.
            const auto same = std::find_if(variant.attributes.begin(), variant.attributes.end(),
                                           [&](const auto& pair) { return pair.first == name; });
            if (same != variant.attributes.end())
                same->second = value;
            else
                variant.attributes.append({name, value});
        }
        // Nothing would tell such a variation from the others, so it does not become a variant.
        if (variant.attributes.isEmpty())
            continue;
        const auto price = basalamVariationPrice(json::field(variation, "price"));
        if (price)
            variant.price = double(*price);
        const Json& primary = json::field(variation, "primary_price");
        // Compared with the rounded price: a price of 99.6 is stored as 100, so a primary price of
        // 100 is not higher and is left out, while 120 is kept.
        if (price && primary.is_number() && primary.get<double>() > double(*price))
            variant.compareAtPrice = import_json::rounded(primary.get<double>());
        // A stock given as text is read too; anything else counts as none.
        if (const auto stock = import_json::number(json::field(variation, "stock")))
            variant.stock = json::truncated(*stock).value_or(0);
        variants << variant;
    }

    QList<ProductImportAttribute> attributes;
    for (qsizetype i = 0; i < names.size(); ++i)
        attributes.append({names[i], values[i], true});
    // Merged after the axes are in the list, so that they take precedence over product properties
    // of the same name.
    mergeBasalamProperties(attributes, product);
    if (variants.isEmpty() || names.isEmpty())
        return basalamSimple(product, draft, attributes);
    draft.type = QStringLiteral("variable");
    draft.attributes = ImportAttributeLimits::sanitize(attributes);
    draft.variants = variants;
    return draft;
}

} // namespace

QString BasalamImportClient::sourceLabel()
{
    return QStringLiteral("باسلام");
}

// Digits are turned into Latin ones first, as \d matches only those here. A text of digits is the
// id itself; anything else is read as a link, and only its path is searched, so a number in the
// query part is ignored. The path /shop/product/456 gives 456. A number beyond qint64 fails
// toLongLong and gives none.
std::optional<qint64> BasalamImportClient::parseProductId(const QString& text)
{
    const QString trimmed = AppFormatters::toEnDigits(text.trimmed());
    if (trimmed.isEmpty())
        return std::nullopt;
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    static const QRegularExpression productPath(QStringLiteral("(?:/v)?/product(?:s)?/(\\d+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString number;
    if (digits.match(trimmed).hasMatch()) {
        number = trimmed;
    } else {
        // A link pasted without its scheme gets one, so that QUrl splits the host from the path.
        const QUrl url(trimmed.startsWith(QLatin1String("http")) ? trimmed : QStringLiteral("https://") + trimmed);
        if (!url.isValid())
            return std::nullopt;
        const QRegularExpressionMatch match = productPath.match(url.path(QUrl::FullyDecoded));
        if (!match.hasMatch())
            return std::nullopt;
        number = match.captured(1);
    }
    bool ok = false;
    const qint64 id = number.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Zero and below count as no price, which also leaves parseComparePrice without a result.
std::optional<qint64> BasalamImportClient::parsePrice(const Json& record)
{
    const auto price = import_json::number(json::field(record, "price"));
    return price && *price > 0 ? import_json::rounded(*price) : std::nullopt;
}

// Needs a usable price to compare with. The record's own "primary_price" is tried first, and the
// discount only when that one is not higher: price 80, primary price 80 and a discount's original
// price of 100 give 100. The higher amount must be a JSON number; as text it is ignored.
std::optional<qint64> BasalamImportClient::parseComparePrice(const Json& record)
{
    const auto price = parsePrice(record);
    if (!price)
        return std::nullopt;
    const auto higher = [&](const Json& value) -> std::optional<qint64> {
        if (value.is_number() && value.get<double>() > double(*price))
            return import_json::rounded(value.get<double>());
        return std::nullopt;
    };
    if (const auto primary = higher(json::field(record, "primary_price")))
        return primary;
    const Json& discount = json::field(record, "discount");
    if (discount.is_object())
        return higher(import_json::firstOf(discount, {"primary_price", "original_price"}));
    return std::nullopt;
}

// Two or more variations make a variable product. A single one offers no choice, so the product is
// mapped as simple, with the price of the product record and not of that variation.
ProductImportDraft BasalamImportClient::mapProductDetail(const Json& product)
{
    const Json& title = json::field(product, "title");
    ProductImportDraft draft;
    draft.name = title.is_null() ? kBasalamDefaultName : import_json::text(title).trimmed();
    draft.description = stripHtml(import_json::text(json::field(product, "description")));
    draft.imageUrls = basalamImages(product);
    draft.sourceLabel = sourceLabel();
    const Json& variations = json::field(product, "variations");
    if (variations.is_array() && variations.size() > 1)
        return basalamVariable(product, draft);
    // A title of spaces passed the null test above but is empty after trimming.
    if (draft.name.isEmpty())
        draft.name = kBasalamDefaultName;
    return basalamSimple(product, draft, basalamPropertyAttributes(product));
}

// Uses the same price rule as the full mapping, so a hit priced at zero gets no label. A missing
// photo or vendor title likewise leaves its field unset.
ProductImportSearchHit BasalamImportClient::mapSearchHit(const Json& result)
{
    ProductImportSearchHit hit;
    hit.id = import_json::text(json::field(result, "id"));
    const Json& title = json::field(result, "title");
    hit.title = title.is_null() ? kBasalamDefaultName : import_json::text(title);
    hit.imageUrl = basalamPhotoUrl(json::field(result, "photo"));
    if (const auto price = parsePrice(result))
        hit.priceLabel = import_json::tomanLabel(double(*price));
    const Json& vendor = json::field(result, "vendor");
    if (vendor.is_object() && !json::field(vendor, "title").is_null())
        hit.subtitle = import_json::text(json::field(vendor, "title"));
    return hit;
}

} // namespace orvanta
