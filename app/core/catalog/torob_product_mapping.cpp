// What Torob's records mean as drafts and hits, and its picture addresses;
// the requests are in torob_import_client.cpp.
#include "core/catalog/torob_import_client.h"

#include "config/app_config.h"
#include "core/catalog/html_text.h"
#include "core/catalog/import_attribute_limits.h"
#include "core/catalog/import_json.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

namespace orvanta {

namespace {

// stringify begins at depth 0, so levels 0 to 8 are read and anything deeper becomes empty text.
// This bounds the recursion on outside data.
constexpr int kMaxSpecDepth = 8;

// Shared by drafts and search hits, so a record without a name looks the same in both.
const QString kTorobDefaultName = QStringLiteral("محصول");

// The label, value pairs of a product's specifications, the first pair of a
// label (in any case) winning.
class TorobSpecs final
{
public:
    // Kept in the order found, with the label's original spelling. Add through addPair only, or
    // m_seen no longer matches the list.
    QList<QPair<QString, QString>> pairs;

    // All the readers below end here, so the rules for blanks and repeats live in one place. Blank
    // labels and values are dropped before the label is marked as seen, which lets a later row
    // with the same label and a real value still get in.
    void addPair(const Json& label, const Json& value)
    {
        const QString name = import_json::text(label).trimmed();
        if (name.isEmpty())
            return;
        const QString text = stringify(value, 0);
        if (text.isEmpty())
            return;
        // "Color" and "color" count as one label; the lowered form serves the comparison only.
        const QString key = name.toLower();
        if (m_seen.contains(key))
            return;
        m_seen.insert(key);
        pairs.append({name, text});
    }

    // Reads either an object, whose keys are the labels, or a list of rows that name their label
    // and value under one of several keys. Rows that are not objects are skipped.
    void addSpecMap(const Json& value)
    {
        if (value.is_object()) {
            for (const auto& [key, item] : value.items())
                addPair(Json(key), item);
        } else if (value.is_array()) {
            for (const Json& row : value) {
                if (row.is_object())
                    addPair(import_json::firstOf(row, {"title", "name", "key", "header"}),
                            import_json::firstOf(row, {"value", "text", "specs"}));
            }
        }
    }

    void addHeaderBlocks(const Json& value)
    {
        if (!value.is_array())
            return;
        for (const Json& block : value) {
            if (!block.is_object())
                continue;
            // A block with either key is finished here, and its "rows" or "items" are not looked
            // at. Other blocks need a list of rows to give anything.
            if (block.contains("specs") || block.contains("attributes")) {
                addSpecMap(import_json::firstOf(block, {"specs", "attributes"}));
                continue;
            }
            const Json& rows = import_json::firstOf(block, {"rows", "items"});
            if (!rows.is_array())
                continue;
            for (const Json& row : rows) {
                if (row.is_object())
                    addPair(import_json::firstOf(row, {"title", "name", "key"}), import_json::firstOf(row, {"value", "text"}));
            }
        }
    }

    // A list of rows, the plain texts among them under "ویژگی"; or an object
    // of headers or of label, value pairs.
    void addKeyList(const Json& value)
    {
        if (value.is_array()) {
            for (const Json& item : value) {
                if (item.is_object()) {
                    addPair(import_json::firstOf(item, {"title", "name", "key"}), import_json::firstOf(item, {"value", "text"}));
                } else if (item.is_string() && !import_json::text(item).trimmed().isEmpty()) {
                    addPair(Json("ویژگی"), Json(import_json::text(item).trimmed().toStdString()));
                }
            }
        } else {
            // Null and plain values come here too; addObject ignores whatever is not an object.
            addObject(value);
        }
    }

    void addObject(const Json& value)
    {
        if (!value.is_object())
            return;
        // An object with "headers" is a wrapper, so its other keys are not taken as labels.
        if (value.contains("headers")) {
            addHeaderBlocks(json::field(value, "headers"));
            return;
        }
        for (const auto& [key, item] : value.items())
            addPair(Json(key), item);
    }

    // Flattens any JSON value into one line. For example {"a": "1", "b": ["x", "y"]} becomes "a:
    // 1، b: x، y". Parts that turn out empty are left out together with their key, so no stray
    // separators appear.
    static QString stringify(const Json& value, int depth)
    {
        if (value.is_null() || depth > kMaxSpecDepth)
            return {};
        if (value.is_string())
            return import_json::text(value).trimmed();
        if (value.is_array()) {
            QStringList parts;
            for (const Json& item : value) {
                const QString part = stringify(item, depth + 1);
                if (!part.isEmpty())
                    parts << part;
            }
            return parts.join(QStringLiteral("، "));
        }
        if (value.is_object()) {
            // An object with its own value or text stands for that alone: {"value": "5", "unit":
            // "kg"} gives "5", and the other keys are ignored.
            if (value.contains("value") || value.contains("text"))
                return stringify(import_json::firstOf(value, {"value", "text"}), depth + 1);
            QStringList parts;
            for (const auto& [key, item] : value.items()) {
                const QString part = stringify(item, depth + 1);
                if (!part.isEmpty())
                    parts << QString::fromStdString(key) + QStringLiteral(": ") + part;
            }
            return parts.join(QStringLiteral("، "));
        }
        // Only numbers and booleans are left at this point.
        return import_json::text(value).trimmed();
    }

private:
    // Lower-case labels of everything in `pairs`.
    QSet<QString> m_seen;
};

// The key specifications go in first, so when both sections have the same label their value wins
// and they head the list. The structural section may be a list of blocks or an object, and each
// shape has its own reader.
QList<QPair<QString, QString>> torobSpecEntries(const Json& product)
{
    TorobSpecs specs;
    specs.addKeyList(import_json::firstOf(product, {"key_specs", "key_specification"}));
    const Json& structural = import_json::firstOf(product, {"structural_specs", "specifications"});
    if (structural.is_array())
        specs.addHeaderBlocks(structural);
    else
        specs.addObject(structural);
    return specs.pairs;
}

// Keeps a missing field apart from an empty text, so callers can leave the optional unset.
std::optional<QString> torobText(const Json& value)
{
    return value.is_null() ? std::nullopt : std::optional<QString>(import_json::text(value));
}

// The single image fields come before the lists, so the main picture leads when the record has
// one.
QStringList torobImages(const Json& product)
{
    QList<std::optional<QString>> candidates{torobText(json::field(product, "image_url")),
                                             torobText(json::field(product, "image"))};
    for (const char* key : {"images", "media", "gallery"}) {
        const Json& list = json::field(product, key);
        if (!list.is_array())
            continue;
        for (const Json& item : list) {
            if (item.is_string())
                candidates << import_json::text(item);
            else if (item.is_object())
                candidates << torobText(import_json::firstOf(item, {"url", "image_url", "src"}));
        }
    }
    QStringList urls;
    for (const auto& candidate : std::as_const(candidates)) {
        const auto url = TorobImportClient::normalizeImageUrl(candidate);
        if (url && !urls.contains(*url))
            urls << *url;
    }
    return urls;
}

// Joins the available texts with a blank line between them, in the order of the keys. Values that
// are not strings, and texts left empty once the HTML is stripped, add nothing.
QString torobDescription(const Json& product)
{
    QStringList parts;
    for (const char* key : {"description", "short_description", "about"}) {
        const Json& value = json::field(product, key);
        if (!value.is_string())
            continue;
        const QString text = stripHtml(import_json::text(value));
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QStringLiteral("\n\n")).trimmed();
}

} // namespace

QString TorobImportClient::sourceLabel()
{
    return QStringLiteral("ترب");
}

std::optional<QString> TorobImportClient::normalizeImageUrl(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString s = text->trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // Must come before the test for a single "/", which would also match and put the web origin in
    // front of a foreign host.
    if (s.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + s;
    if (s.startsWith(QLatin1String("http://")) || s.startsWith(QLatin1String("https://")))
        return s;
    if (s.startsWith(QLatin1Char('/')))
        return AppConfig::torobWebOrigin() + s;
    return std::nullopt;
}

std::optional<QString> TorobImportClient::parseProductKey(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // A link pasted without a scheme gets one, since QUrl would otherwise read the host as part of
    // the path.
    const QUrl url(trimmed.startsWith(QLatin1String("http")) ? trimmed : QStringLiteral("https://") + trimmed);
    if (url.isValid() && url.host().contains(QLatin1String("torob"))) {
        const QUrlQuery query(url);
        // Query parameters are asked before the path because they name the key outright; the path
        // needs guessing.
        for (const QString& name : {QStringLiteral("prk"), QStringLiteral("random_key")}) {
            const QString value = query.queryItemValue(name, QUrl::FullyDecoded).trimmed();
            if (!value.isEmpty())
                return value;
        }
        QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'));
        // A leading, trailing or doubled slash leaves empty segments, which would break the
        // pairing of neighbours below.
        segments.removeAll(QString());
        // The bound keeps `i + 1` valid. The path "/p/abc12345/some-name" gives "abc12345", not
        // the name at its end.
        for (int i = 0; i + 1 < segments.size(); ++i) {
            if ((segments[i] == QLatin1String("p") || segments[i] == QLatin1String("product"))
                && !segments[i + 1].trimmed().isEmpty())
                return segments[i + 1].trimmed();
        }
        if (!segments.isEmpty()) {
            const QString last = segments.last().trimmed();
            // The length and the ban on dots keep short section names and file names such as
            // "index.html" from passing as keys.
            if (last.size() >= 8 && !last.contains(QLatin1Char('.')))
                return last;
        }
    }
    // The bare key. A text with "://" is a link in which no key was found, so it is never returned
    // whole.
    if (!trimmed.contains(QLatin1Char(' ')) && trimmed.size() >= 8 && !trimmed.contains(QLatin1String("://")))
        return trimmed;
    return std::nullopt;
}

std::optional<qint64> TorobImportClient::parsePrice(const Json& record)
{
    // A price of 0 or less counts as no price here, and the text is tried instead.
    if (const auto price = import_json::number(json::field(record, "price")); price && *price > 0)
        return import_json::rounded(*price);
    static const QRegularExpression notDigits(QStringLiteral("[^\\d]"));
    QString digits = import_json::text(json::field(record, "price_text"));
    // "1,250,000 Toman" becomes "1250000". A text without digits leaves nothing and gives no
    // price.
    digits.remove(notDigits);
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // toLongLong fails on more digits than 64 bits hold, and the bound drops numbers that fit but
    // exceed the range the JSON code allows. Neither is cut down to a limit.
    return ok && value <= qint64(json::kMaxMagnitude) ? std::optional<qint64>(value) : std::nullopt;
}

ProductImportDraft TorobImportClient::mapProductDetail(const Json& product)
{
    ProductImportDraft draft;
    const Json& name = import_json::firstOf(product, {"name1", "name2"});
    draft.name = name.is_null() ? kTorobDefaultName : import_json::text(name).trimmed();
    // A name made only of blanks is empty after trimming, so it needs the default as much as a
    // missing one.
    if (draft.name.isEmpty())
        draft.name = kTorobDefaultName;
    draft.description = torobDescription(product);
    draft.type = QStringLiteral("simple");
    if (const auto price = parsePrice(product))
        draft.price = double(*price);
    QList<ProductImportAttribute> attributes;
    // Each specification becomes an attribute with a single value; a list of values was already
    // joined into one text by stringify.
    for (const auto& [label, value] : torobSpecEntries(product))
        attributes.append({label, {value}, false});
    draft.attributes = ImportAttributeLimits::sanitize(attributes);
    draft.imageUrls = torobImages(product);
    draft.sourceLabel = sourceLabel();
    return draft;
}

// Uses the same name, image and price rules as mapProductDetail, so a hit and the draft fetched
// for it agree when their records do.
ProductImportSearchHit TorobImportClient::mapSearchHit(const Json& result)
{
    ProductImportSearchHit hit;
    hit.id = import_json::text(import_json::firstOf(result, {"random_key", "prk"}));
    const Json& title = import_json::firstOf(result, {"name1", "name2"});
    hit.title = title.is_null() ? kTorobDefaultName : import_json::text(title);
    hit.imageUrl = normalizeImageUrl(torobText(json::field(result, "image_url")));
    // Without a usable price the label stays unset; it does not show a zero.
    if (const auto price = parsePrice(result))
        hit.priceLabel = import_json::tomanLabel(double(*price));
    hit.subtitle = torobText(json::field(result, "shop_text"));
    return hit;
}

} // namespace orvanta
