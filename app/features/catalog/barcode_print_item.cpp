/*
 * Turns a product's detail into label lines, one for each variant that is not inactive, and
 * converts such lines to and from JSON. barcodeItemsToJson and barcodeItemsFromJson use the same
 * eight keys, so a new field has to be added to both. barcodePrintBody builds the much smaller
 * print request from the lines and the chosen options. Input of the wrong type gives an empty list
 * or a fallback value instead of an error.
 */
#include "features/catalog/barcode_print_item.h"

namespace orvanta::catalog {

namespace {

qint64 wholeOr(const Json& value, qint64 fallback)
{
    return json::wholePart(value).value_or(fallback);
}

} // namespace

QList<BarcodePrintItem> barcodeItemsFromProduct(const Json& detail)
{
    QList<BarcodePrintItem> items;
    if (!detail.is_object())
        return items;
    // Only a null name is replaced by the general word; an empty string stays empty.
    const Json& nameValue = json::field(detail, "name");
    const QString name = nameValue.is_null() ? QStringLiteral("کالا") : json::text(nameValue);
    const Json& variants = json::field(detail, "variants");
    if (!variants.is_array())
        return items;
    for (const Json& variant : variants) {
        // A variant without a status is kept, since only the exact text "inactive" excludes it.
        if (!variant.is_object() || json::text(variant, "status") == QLatin1String("inactive"))
            continue;
        BarcodePrintItem item;
        item.variantId = wholeOr(json::field(variant, "id"), 0);
        item.productName = name;
        const Json& attributes = json::field(variant, "attributes_json");
        // Joins the values and drops the attribute names: a colour "red" and a size "L" become
        // "red - L", in the order the object yields them. Without attributes the label is left
        // unset.
        if (attributes.is_object() && !attributes.empty()) {
            QStringList values;
            for (const auto& [key, value] : attributes.items())
                values << json::text(value);
            item.variantLabel = values.join(QStringLiteral(" - "));
        }
        item.barcode = json::text(variant, "barcode");
        item.sku = json::text(variant, "sku");
        item.price = json::number(json::field(variant, "price")).value_or(0);
        const Json& stocks = json::field(variant, "stocks");
        // Adds up the stock of all entries: 3 and 4 on hand add 7. An entry that is not an object,
        // or has no usable number, adds nothing.
        if (stocks.is_array()) {
            for (const Json& stock : stocks) {
                if (stock.is_object())
                    item.stock += wholeOr(json::field(stock, "on_hand"), 0);
            }
        }
        // After the loop, because the starting number of copies is derived from the total stock.
        item.copies = BarcodePrintItem::startingCopies(item.stock);
        items.append(item);
    }
    return items;
}

// Each pair holds the preset's id and the text to show for it. The list is built on the first
// call, and the returned reference stays valid for later ones.
const QList<QPair<QString, QString>>& labelPresets()
{
    static const QList<QPair<QString, QString>> presets{
        {QStringLiteral("50x30"), QStringLiteral("حرارتی ۵۰×۳۰ میلی\u200cمتر (رول تک\u200cستونه)")},
        {QStringLiteral("40x25"), QStringLiteral("حرارتی ۴۰×۲۵ میلی\u200cمتر (رول کوچک)")},
        {QStringLiteral("a4_24"), QStringLiteral("کاغذ A4 — ۲۴ لیبل (۳ در ۸)")},
        {QStringLiteral("a4_40"), QStringLiteral("کاغذ A4 — ۴۰ لیبل (۴ در ۱۰)")},
    };
    return presets;
}

Json barcodePrintBody(const QString& preset, bool showPrice, bool showStoreName, bool showSku,
                      const QList<BarcodePrintItem>& items)
{
    Json lines = Json::array();
    // Only the variant's id and the copies go out; names, barcodes and prices in the items are not
    // part of the request. No items give an empty array.
    for (const BarcodePrintItem& item : items)
        lines.push_back(Json{{"variant_id", item.variantId}, {"copies", item.copies}});
    return Json{{"preset", preset.toStdString()},
                {"show_price", showPrice},
                {"show_store_name", showStoreName},
                {"show_sku", showSku},
                {"items", lines}};
}

Json barcodeItemsToJson(const QList<BarcodePrintItem>& items)
{
    Json list = Json::array();
    for (const BarcodePrintItem& item : items) {
        list.push_back(Json{{"variant_id", item.variantId},
                            {"product_name", item.productName.toStdString()},
                            {"variant_label", item.variantLabel.toStdString()},
                            {"barcode", item.barcode.toStdString()},
                            {"sku", item.sku.toStdString()},
                            {"price", item.price},
                            {"stock", item.stock},
                            {"copies", item.copies}});
    }
    return list;
}

// Skips entries that are not objects, so the result can be shorter than the input.
QList<BarcodePrintItem> barcodeItemsFromJson(const Json& list)
{
    QList<BarcodePrintItem> items;
    if (!list.is_array())
        return items;
    for (const Json& line : list) {
        if (!line.is_object())
            continue;
        BarcodePrintItem item;
        item.variantId = wholeOr(json::field(line, "variant_id"), 0);
        item.productName = json::text(line, "product_name");
        item.variantLabel = json::text(line, "variant_label");
        item.barcode = json::text(line, "barcode");
        item.sku = json::text(line, "sku");
        item.price = json::number(json::field(line, "price")).value_or(0);
        item.stock = wholeOr(json::field(line, "stock"), 0);
        // Needs item.stock read first, as the fallback for missing copies is derived from it. The
        // result is at least 1: a stored 0 or -3 becomes 1, while 5 stays 5.
        item.copies = qMax<qint64>(1, wholeOr(json::field(line, "copies"), BarcodePrintItem::startingCopies(item.stock)));
        items.append(item);
    }
    return items;
}

} // namespace orvanta::catalog
