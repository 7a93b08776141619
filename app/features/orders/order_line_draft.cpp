/*
 * Turns product and variant JSON into draft lines for the manual order form, with one path for a
 * picked variant and another for a scanned one. Both read the same id, SKU and price fields but
 * name the line differently. Prices, stock counts and ids that cannot be read count as 0.
 * mergeInto then adds the finished line to the form's list.
 */
#include "features/orders/order_line_draft.h"

#include "core/l10n/app_formatters.h"

#include <QStringList>

#include <QtNumeric>

#include <limits>

namespace orvanta::orders {

namespace {

using json::field;

// Null and blank text both give nothing, which lets the picture lookups below move on to their
// next source.
std::optional<QString> nonEmptyText(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    const QString text = json::text(value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<QString> urlOf(const Json& imageObject)
{
    return imageObject.is_object() ? nonEmptyText(field(imageObject, "url")) : std::nullopt;
}

qint64 idOf(const Json& variant)
{
    return json::readId(field(variant, "id")).value_or(0);
}

} // namespace

double asNumber(const Json& value)
{
    return json::number(value).value_or(0);
}

QString OrderLineDraft::joinParts(const QStringList& parts)
{
    QStringList isolated;
    for (const QString& part : parts)
        isolated << AppFormatters::isolated(part);
    // Starts with a right-to-left mark for Persian and a left-to-right mark otherwise. As the
    // first strong character it sets the direction of the whole text, even when the first part is
    // in the other script.
    return QChar(AppFormatters::isFa() ? 0x200F : 0x200E) + AppFormatters::joined(isolated);
}

QString OrderLineDraft::productName(const Json& product)
{
    const QString name = json::text(field(product, "name")).trimmed();
    return name.isEmpty() ? QStringLiteral("محصول") : name;
}

QString OrderLineDraft::stockLabel(const Json& variant)
{
    // Only an explicit false means unlimited stock; a null flag goes on to the count.
    if (field(variant, "track_inventory") == Json(false))
        return QStringLiteral("موجودی: نامحدود");
    qint64 sum = 0;
    const Json& stocks = field(variant, "stocks");
    if (stocks.is_array()) {
        for (const Json& row : stocks) {
            const qint64 available = json::truncated(asNumber(field(row, "available"))).value_or(0);
            // Saturates: a list of huge values must not wrap around to a small stock.
            if (qAddOverflow(sum, available, &sum))
                sum = available > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        }
    }
    // Covers a missing stock list and a negative sum too: rows of 2 and -5 give -3, which reads as
    // out of stock.
    if (sum <= 0)
        return QStringLiteral("ناموجود");
    // The sum in ASCII digits, ungrouped, on every screen.
    return QStringLiteral("موجودی: ") + QString::number(sum) + QStringLiteral(" عدد");
}

QString OrderLineDraft::variantLabel(const Json& product, const Json& variant)
{
    const QString name = productName(product);
    QStringList parts;
    const QString title = json::text(field(variant, "title")).trimmed();
    // A variant title equal to the product's name is treated like an empty one, so the name
    // appears once.
    parts << (!title.isEmpty() && title != name ? title : name);
    const QString sku = json::text(field(variant, "sku")).trimmed();
    if (!sku.isEmpty())
        parts << sku;
    parts << AppFormatters::money(asNumber(field(variant, "price")));
    // One unit on a narrow line: the count never parts from its word.
    parts << stockLabel(variant).replace(QLatin1Char(' '), QChar(0x00A0));
    return joinParts(parts);
}

QList<Json> OrderLineDraft::activeVariants(const Json& product)
{
    QList<Json> active;
    const Json& variants = field(product, "variants");
    if (!variants.is_array())
        return active;
    for (const Json& variant : variants) {
        // Entries that are not objects are skipped, so the callers' field lookups get real
        // variants.
        if (!variant.is_object())
            continue;
        const Json& status = field(variant, "status");
        if ((status.is_null() ? QStringLiteral("active") : json::text(status)) == QLatin1String("active"))
            active.append(variant);
    }
    return active;
}

// The quantity keeps its default of 1. The name holds the price as text while unitPrice holds the
// number, so changing unitPrice later does not change the name.
OrderLineDraft OrderLineDraft::fromVariant(const Json& product, const Json& variant)
{
    OrderLineDraft line;
    line.variantId = idOf(variant);
    line.sku = json::text(field(variant, "sku")).trimmed();
    line.name = variantLabel(product, variant);
    line.unitPrice = asNumber(field(variant, "price"));
    line.imageUrl = nonEmptyText(field(variant, "image_url"));
    // The picture comes from the first source that has one: the variant, the product's primary
    // image, then the first entry of its image list. Later entries of that list are not tried.
    if (!line.imageUrl)
        line.imageUrl = urlOf(field(product, "primary_image"));
    if (!line.imageUrl) {
        const Json& images = field(product, "images");
        if (images.is_array() && !images.empty())
            line.imageUrl = urlOf(images.front());
    }
    return line;
}

// Unlike fromVariant, leaves price and stock out of the name and looks no further than the primary
// image for a picture.
OrderLineDraft OrderLineDraft::fromScan(const Json& product, const Json& variant)
{
    OrderLineDraft line;
    line.variantId = idOf(variant);
    line.sku = json::text(field(variant, "sku")).trimmed();
    line.name = productName(product);
    const Json& attributes = field(variant, "attributes_json");
    if (attributes.is_object() && !attributes.empty()) {
        QStringList values;
        // Only the values are shown, not their keys: {"color": "Blue", "size": "M"} adds " (Blue /
        // M)" to the name.
        for (const auto& [key, value] : attributes.items())
            values << json::text(value);
        line.name += QStringLiteral(" (") + values.join(QStringLiteral(" / ")) + QLatin1Char(')');
    }
    line.unitPrice = asNumber(field(variant, "price"));
    line.imageUrl = nonEmptyText(field(variant, "image_url"));
    if (!line.imageUrl)
        line.imageUrl = urlOf(field(product, "primary_image"));
    return line;
}

int OrderLineDraft::mergeInto(QList<OrderLineDraft>& lines, const OrderLineDraft& line)
{
    for (int i = 0; i < lines.size(); ++i) {
        // Only the variant id is compared. Stopping at the first match is enough while the list
        // holds one line per variant; adding 3 to a line of 2 leaves one line of 5.
        if (lines[i].variantId == line.variantId) {
            lines[i].quantity += line.quantity;
            return i;
        }
    }
    lines.append(line);
    return int(lines.size()) - 1;
}

} // namespace orvanta::orders
