/*
 * Carries an import draft through JSON and back, so that it can travel as a plain argument. The
 * writer puts out every key, with null for an absent optional; the reader starts from a default
 * draft and fills in what it can use. Both sides share the key names, so a field added to one must
 * be added to the other. List items of the wrong kind are skipped one by one, without failing the
 * rest.
 */
#include "core/catalog/product_import_draft_json.h"

namespace orvanta {

namespace {

// Null stands for "no amount", which keeps it apart from a real amount of 0.
Json optionalNumber(const std::optional<double>& value)
{
    return value ? Json(*value) : Json();
}

Json optionalInteger(const std::optional<qint64>& value)
{
    return value ? Json(static_cast<long long>(*value)) : Json();
}

// Anything but a list gives an empty result, and items that are not strings drop out: ["S", 4,
// "M"] becomes S and M.
QStringList texts(const Json& list)
{
    QStringList values;
    if (list.is_array()) {
        for (const Json& item : list) {
            if (item.is_string())
                values << QString::fromStdString(item.get<std::string>());
        }
    }
    return values;
}

} // namespace

Json productImportDraftToJson(const ProductImportDraft& draft)
{
    Json attributes = Json::array();
    for (const ProductImportAttribute& attribute : draft.attributes) {
        Json options = Json::array();
        for (const QString& option : attribute.options)
            options.push_back(option.toStdString());
        attributes.push_back(Json{{"name", attribute.name.toStdString()}, {"options", options}, {"used_for_variations", attribute.usedForVariations}});
    }
    Json variants = Json::array();
    for (const ProductImportVariant& variant : draft.variants) {
        // The ordered pairs become an object, so a repeated attribute name keeps its last value,
        // and the order on reading back is the one the object iterates in.
        Json pairs = Json::object();
        for (const auto& [name, value] : variant.attributes)
            pairs[name.toStdString()] = value.toStdString();
        variants.push_back(Json{{"attributes", pairs},
                                {"price", optionalNumber(variant.price)},
                                {"compare_at_price", optionalInteger(variant.compareAtPrice)},
                                {"stock", static_cast<long long>(variant.stock)}});
    }
    Json images = Json::array();
    for (const QString& url : draft.imageUrls)
        images.push_back(url.toStdString());
    return Json{{"name", draft.name.toStdString()},
                {"description", draft.description.toStdString()},
                {"type", draft.type.toStdString()},
                {"price", optionalNumber(draft.price)},
                {"compare_at_price", optionalInteger(draft.compareAtPrice)},
                {"sku", draft.sku ? Json(draft.sku->toStdString()) : Json()},
                {"attributes", attributes},
                {"variants", variants},
                {"image_urls", images},
                {"source_label", draft.sourceLabel.toStdString()}};
}

ProductImportDraft productImportDraftFromJson(const Json& record)
{
    ProductImportDraft draft;
    draft.name = json::text(record, "name");
    draft.description = json::text(record, "description");
    // Exactly "variable" switches the type; any other text keeps the default "simple".
    if (json::text(record, "type") == QLatin1String("variable"))
        draft.type = QStringLiteral("variable");
    draft.price = json::number(json::field(record, "price"));
    draft.compareAtPrice = json::integer(json::field(record, "compare_at_price"));
    // The type is tested first so that null leaves the SKU unset instead of setting it to an empty
    // text.
    if (json::field(record, "sku").is_string())
        draft.sku = json::text(record, "sku");
    // Looping needs no list check: a null has no items, and a lone number or string comes up as
    // its own single item, which is_object() turns away.
    for (const Json& attribute : json::field(record, "attributes")) {
        if (attribute.is_object())
            draft.attributes.append({json::text(attribute, "name"), texts(json::field(attribute, "options")),
                                     json::field(attribute, "used_for_variations") == Json(true)});
    }
    for (const Json& variant : json::field(record, "variants")) {
        if (!variant.is_object())
            continue;
        // A variant object is kept even when its "attributes" is not an object; it then has no
        // pairs but still its amounts.
        ProductImportVariant value;
        const Json& pairs = json::field(variant, "attributes");
        if (pairs.is_object()) {
            for (const auto& [name, item] : pairs.items())
                value.attributes.append({QString::fromStdString(name), json::text(item)});
        }
        value.price = json::number(json::field(variant, "price"));
        value.compareAtPrice = json::integer(json::field(variant, "compare_at_price"));
        // Stock is not optional in the draft, so an unreadable one becomes 0, whereas unreadable
        // prices stay unset.
        value.stock = json::integer(json::field(variant, "stock")).value_or(0);
        draft.variants.append(value);
    }
    draft.imageUrls = texts(json::field(record, "image_urls"));
    draft.sourceLabel = json::text(record, "source_label");
    return draft;
}

} // namespace orvanta
