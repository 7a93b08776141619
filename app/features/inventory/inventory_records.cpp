/*
 * Translates between the Json records of the inventory pages and the values they show, check and
 * send. For an adjustment, a stock or low-stock row becomes an AdjustInput, adjustPreview judges
 * the typed quantity against it, and movementBody builds the request; for a transfer,
 * transferChoices, transferCheck and transferBody follow the same path. Fields that are missing or
 * of the wrong type turn into defaults instead of errors. The body builders do not check
 * quantities, so the caller has to look at the valid flag first. The functions change no shared
 * state; their statics are constant tables and an empty object.
 */
#include "features/inventory/inventory_records.h"

#include "core/l10n/app_formatters.h"

#include <algorithm>
#include <limits>

namespace orvanta::inventory {

namespace {

// Gives an empty object for a missing or non-object value, so nested lookups can be chained
// without checks. The result refers into record or to the static object, so record has to outlive
// it; a temporary record would leave it dangling.
const Json& objectAt(const Json& record, const char* key)
{
    static const Json empty = Json::object();
    const Json& value = json::field(record, key);
    return value.is_object() ? value : empty;
}

QString firstImage(const Json& images)
{
    // The empty test must come before front(), which is undefined on an empty array. Just the
    // first image counts: if it has no url, later ones are not tried.
    if (!images.is_array() || images.empty() || !images.front().is_object())
        return {};
    return json::text(images.front(), "url");
}

std::optional<qint64> idOf(const Json& record, const char* key)
{
    return json::readId(json::field(record, key));
}

} // namespace

QueryList stockQuery(int page, const StockFilter& filter)
{
    // The page goes out every time, a filter only when it is set. Page 2 with the text " ۱۲ " and
    // the low stock switch on gives page=2, q=12, low_stock=true; with the switch off the key is
    // left out, not sent as false.
    QueryList query{{QStringLiteral("page"), QString::number(page)}};
    const QString q = AppFormatters::toEnDigits(filter.query).trimmed();
    if (!q.isEmpty())
        query.append({QStringLiteral("q"), q});
    if (filter.warehouseId)
        query.append({QStringLiteral("warehouse_id"), QString::number(*filter.warehouseId)});
    if (filter.lowStockOnly)
        query.append({QStringLiteral("low_stock"), QStringLiteral("true")});
    return query;
}

// Cuts 7.9 to 7 and gives 0 for a missing or unreadable number. The result can't tell that 0 from
// a stored one, so callers that need the difference, such as those for threshold and available,
// read the field themselves.
qint64 wholeOf(const Json& record, const char* key)
{
    const std::optional<double> value = json::number(json::field(record, key));
    return value ? json::truncated(*value).value_or(0) : 0;
}

// Falls back from the product's name to the variant's SKU and then to a generic word, so a row has
// a title even when its product is missing.
QString stockTitle(const Json& row)
{
    const Json& variant = objectAt(row, "variant");
    const QString name = json::text(objectAt(variant, "product"), "name");
    if (!name.isEmpty())
        return name;
    const QString sku = json::text(variant, "sku");
    return sku.isEmpty() ? QStringLiteral("وریانت") : sku;
}

StockCard stockCard(const Json& row)
{
    const Json& variant = objectAt(row, "variant");
    StockCard card;
    card.title = stockTitle(row);
    // The variant's own picture wins; the product's is the fallback.
    card.imageUrl = firstImage(json::field(variant, "images"));
    if (card.imageUrl.isEmpty())
        card.imageUrl = firstImage(json::field(objectAt(variant, "product"), "images"));
    card.warehouseName = json::text(objectAt(row, "warehouse"), "name");
    card.sku = json::text(variant, "sku");
    card.barcode = json::text(variant, "barcode");
    card.onHand = wholeOf(row, "on_hand");
    card.reserved = wholeOf(row, "reserved");
    card.available = availableOf(row);
    if (const std::optional<double> threshold = json::number(json::field(variant, "low_stock_threshold")))
        card.threshold = json::truncated(*threshold);
    // Without a threshold a card is not marked low, even at 0 on hand. The limit itself counts as
    // low: with a threshold of 5, 5 on hand is low and 6 is not. Reserved units play no part.
    card.low = card.threshold && card.onHand <= *card.threshold;
    return card;
}

QString roleOf(const Json& currentStore)
{
    const Json& role = json::field(currentStore, "role");
    // A role that is no string becomes an empty one, which none of the permission checks below
    // accept.
    return role.is_string() ? json::text(role) : QString();
}

// The match is exact and case-sensitive, so an unknown role gets no write access.
bool canWriteInventory(const QString& role)
{
    static const QStringList roles{QStringLiteral("owner"), QStringLiteral("admin"), QStringLiteral("warehouse_manager"),
                                   QStringLiteral("staff"), QStringLiteral("order_manager")};
    return roles.contains(role);
}

bool canManageWarehouse(const QString& role)
{
    static const QStringList roles{QStringLiteral("owner"), QStringLiteral("admin"), QStringLiteral("warehouse_manager")};
    return roles.contains(role);
}

// The narrowest of the three checks: the roles accepted here also pass canManageWarehouse, and
// those pass canWriteInventory. A new role has to be added to each list it should satisfy.
bool canManageStore(const QString& role)
{
    return role == QLatin1String("owner") || role == QLatin1String("admin");
}

int clampHours(qint64 hours)
{
    // Limits the value to 1 hour up to 168, one week: 0 becomes 1 and 500 becomes 168. Clamping
    // comes before the cast, so a huge value can't overflow the int.
    return static_cast<int>(std::clamp<qint64>(hours, 1, 168));
}

int reservationHours(const Json& storeRecord)
{
    // A missing settings or inventory level reads as an empty object and so ends in the default of
    // 8 hours.
    const Json& value = json::field(objectAt(objectAt(storeRecord, "settings"), "inventory"), "reservation_ttl_hours");
    // Only a whole number counts: 12.5 or "abc" leave the default.
    return clampHours(json::integer(value).value_or(8));
}

// Reads the nested form, where SKU and barcode sit in the variant. Unreadable ids become 0 and are
// not reported.
AdjustInput adjustInputOfStock(const Json& row)
{
    const Json& variant = objectAt(row, "variant");
    AdjustInput input;
    input.variantId = idOf(row, "variant_id").value_or(0);
    input.warehouseId = idOf(row, "warehouse_id").value_or(0);
    input.warehouseName = json::text(objectAt(row, "warehouse"), "name");
    input.title = stockTitle(row);
    input.sku = json::text(variant, "sku");
    // Set only for a string, so the optional keeps "no barcode" apart from a barcode that is
    // there.
    if (json::field(variant, "barcode").is_string())
        input.barcode = json::text(variant, "barcode");
    input.onHand = wholeOf(row, "on_hand");
    input.reserved = wholeOf(row, "reserved");
    return input;
}

// Reads the flat form, where name, SKU and barcode sit on the row itself, into the same
// AdjustInput, so the later steps need not know which list the row came from.
AdjustInput adjustInputOfLowStock(const Json& row)
{
    const Json& warehouse = objectAt(row, "warehouse");
    AdjustInput input;
    input.variantId = idOf(row, "variant_id").value_or(0);
    // The row's own warehouse id comes first, then the id inside its warehouse object, then 0.
    input.warehouseId = idOf(row, "warehouse_id").value_or(idOf(warehouse, "id").value_or(0));
    const QString name = json::text(warehouse, "name");
    input.warehouseName = name.isEmpty() ? QStringLiteral("-") : name;
    const QString title = json::text(row, "product_name");
    input.title = title.isEmpty() ? QStringLiteral("کالا") : title;
    input.sku = json::text(row, "sku");
    if (json::field(row, "barcode").is_string())
        input.barcode = json::text(row, "barcode");
    input.onHand = wholeOf(row, "on_hand");
    input.reserved = wholeOf(row, "reserved");
    return input;
}

std::optional<qint64> wholeQuantity(const QString& text)
{
    const QString digits = AppFormatters::toEnDigits(text).trimmed();
    // Up to 15 digits stay below 10^15, far inside a qint64, so the conversion can't overflow and
    // adding the result to an ordinary stock has room to spare.
    if (digits.isEmpty() || digits.size() > 15)
        return std::nullopt;
    // Digits alone are allowed: "007" gives 7, while "-5", "+5", "1.5" and "1,000" give no value.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return digits.toLongLong();
}

AdjustPreview adjustPreview(const QString& type, const AdjustInput& input, const QString& quantityText)
{
    const std::optional<qint64> quantity = wholeQuantity(quantityText);
    // Unreadable text counts as 0, so the preview line can still be drawn while the user types;
    // valid is what decides.
    const qint64 q = quantity.value_or(0);
    AdjustPreview preview;
    if (type == QLatin1String("set")) {
        preview.resulting = q;
        // With 10 on hand, a count of 7 shows a difference of -3 in the bad tone, 12 shows +2 and
        // 10 shows 0, both in the good one. has_value keeps an empty field from passing as a count
        // of 0, which is itself a permitted count.
        const qint64 difference = preview.resulting - input.onHand;
        const QString diff = difference > 0 ? QStringLiteral("+") + AppFormatters::plainNumber(difference) : AppFormatters::plainNumber(difference);
        preview.line = QStringLiteral("تنظیم قطعی روی ") + AppFormatters::plainNumber(preview.resulting) + QStringLiteral(" (اختلاف: ") + diff
                       + QStringLiteral(")");
        preview.tone = difference < 0 ? AdjustPreview::Tone::bad : AdjustPreview::Tone::good;
        // A count may not leave less than what orders hold.
        preview.valid = quantity.has_value() && preview.resulting >= input.reserved;
    } else if (type == QLatin1String("out")) {
        preview.resulting = input.onHand - q;
        preview.line = QStringLiteral("کاهش موجودی (-") + AppFormatters::plainNumber(q) + QStringLiteral(")");
        preview.tone = AdjustPreview::Tone::warn;
        // At least one unit must leave, and the reserved ones must stay: with 10 on hand and 4
        // reserved, taking 6 leaves 4 and is valid, taking 7 leaves 3 and is not.
        preview.valid = q >= 1 && preview.resulting >= 0 && preview.resulting >= input.reserved;
    } else {
        // Types other than "set" and "out" are treated as receiving.
        preview.resulting = input.onHand + q;
        preview.line = QStringLiteral("افزایش موجودی (+") + AppFormatters::plainNumber(q) + QStringLiteral(")");
        preview.tone = AdjustPreview::Tone::good;
        // Receiving is always allowed, also into a warehouse that sold more than it holds.
        preview.valid = q >= 1;
    }
    return preview;
}

Json movementBody(const AdjustInput& input, const QString& type, qint64 quantity, const QString& note)
{
    // A note of nothing but spaces is sent as null, not as blank text.
    const QString trimmedNote = note.trimmed();
    return Json{{"warehouse_id", input.warehouseId},
                {"variant_id", input.variantId},
                {"type", type.toStdString()},
                {"quantity", quantity},
                {"note", trimmedNote.isEmpty() ? Json() : Json(trimmedNote.toStdString())}};
}

Json sourceRow(const Json& stocks, qint64 warehouseId, qint64 variantId)
{
    if (stocks.is_array()) {
        for (const Json& row : stocks) {
            // A row whose id can't be read is an empty optional and matches no number. The first
            // match is returned as a copy; without one the empty object makes availableOf give 0.
            if (idOf(row, "warehouse_id") == warehouseId && idOf(row, "variant_id") == variantId)
                return row;
        }
    }
    return Json::object();
}

qint64 availableOf(const Json& row)
{
    // The record's own figure wins and is merely truncated. Without it the free stock is on hand
    // minus reserved, not below 0: 3 on hand with 5 reserved gives 0.
    if (const std::optional<double> available = json::number(json::field(row, "available")))
        return json::truncated(*available).value_or(0);
    return std::max<qint64>(0, wholeOf(row, "on_hand") - wholeOf(row, "reserved"));
}

TransferCheck transferCheck(const Json& stocks, qint64 from, qint64 to, qint64 variantId, const QString& quantityText)
{
    TransferCheck check;
    check.available = availableOf(sourceRow(stocks, from, variantId));
    check.quantity = wholeQuantity(quantityText);
    check.same = from == to;
    const qint64 q = check.quantity.value_or(0);
    // An available of 0, which also stands for a missing source row, sets no upper limit in this
    // line or the next. With 3 available, 3 is valid and 4 is over.
    check.overAvailable = check.available > 0 && q > check.available;
    check.valid = !check.same && q >= 1 && (check.available == 0 || q <= check.available);
    return check;
}

// Offers each variant once, in the order of the stocks, with the first row found for it. That row
// may belong to another warehouse than the chosen source, which is why transferCheck looks up its
// own row with sourceRow.
QList<std::pair<qint64, Json>> transferChoices(const Json& stocks)
{
    QList<std::pair<qint64, Json>> choices;
    if (!stocks.is_array())
        return choices;
    for (const Json& row : stocks) {
        const std::optional<qint64> id = idOf(row, "variant_id");
        if (!id)
            continue;
        const bool seen = std::any_of(choices.cbegin(), choices.cend(), [&](const auto& choice) { return choice.first == *id; });
        if (!seen)
            choices.append(std::pair<qint64, Json>(*id, row));
    }
    return choices;
}

Json transferBody(qint64 from, qint64 to, qint64 variantId, qint64 quantity, const QString& note)
{
    const QString trimmedNote = note.trimmed();
    return Json{{"from_warehouse_id", from},
                {"to_warehouse_id", to},
                {"variant_id", variantId},
                {"quantity", quantity},
                {"note", trimmedNote.isEmpty() ? Json() : Json(trimmedNote.toStdString())}};
}

Json warehouseBody(const QString& name, const QString& code, const QString& address, bool isDefault,
                   std::optional<bool> isActive)
{
    // Optional texts are trimmed and sent as null when nothing is left; the name is trimmed but
    // stays a string.
    const auto orNull = [](const QString& text) {
        const QString t = text.trimmed();
        return t.isEmpty() ? Json() : Json(t.toStdString());
    };
    Json body{{"name", name.trimmed().toStdString()}, {"code", orNull(code)}, {"address", orNull(address)}, {"is_default", isDefault}};
    // Tests whether a value was given, not whether it is true: false is sent, and an absent value
    // leaves the key out.
    if (isActive)
        body["is_active"] = *isActive;
    return body;
}

QString warehouseSubtitle(const Json& warehouse)
{
    const Json& code = json::field(warehouse, "code");
    // A null code shows as "-", while a null address drops its whole part of the line.
    QString subtitle = QStringLiteral("کد: ") + (code.is_null() ? QStringLiteral("-") : json::text(code));
    const Json& address = json::field(warehouse, "address");
    if (!address.is_null())
        subtitle += QStringLiteral(" · آدرس: ") + json::text(address);
    return subtitle;
}

// Pairs of type key and filter label. The first, with a blank key, stands for all movements;
// filterMovements takes an absent optional for that, so the blank key must not be passed on as a
// type.
const QList<std::pair<QString, QString>>& movementTypes()
{
    static const QList<std::pair<QString, QString>> types{
        {QString(), QStringLiteral("همه حرکات")},       {QStringLiteral("in"), QStringLiteral("ورود")},
        {QStringLiteral("out"), QStringLiteral("خروج")}, {QStringLiteral("adjust"), QStringLiteral("انبارگردانی")},
        {QStringLiteral("transfer"), QStringLiteral("انتقال")}, {QStringLiteral("sell"), QStringLiteral("فروش")},
        {QStringLiteral("reserve"), QStringLiteral("رزرو")},     {QStringLiteral("release"), QStringLiteral("آزادسازی")},
    };
    return types;
}

QString movementTypeLabel(const Json& type)
{
    // Null shows as "-" and another non-string value as its text. An unknown string is returned
    // unchanged at the end, so a new type stays visible before it has a label.
    if (!type.is_string())
        return type.is_null() ? QStringLiteral("-") : json::text(type);
    const QString t = json::text(type);
    if (t == QLatin1String("in"))
        return QStringLiteral("ورود کالا");
    if (t == QLatin1String("out"))
        return QStringLiteral("خروج کالا");
    if (t == QLatin1String("adjust"))
        return QStringLiteral("انبارگردانی / تعدیل");
    if (t == QLatin1String("transfer"))
        return QStringLiteral("انتقال انبار");
    if (t == QLatin1String("sell"))
        return QStringLiteral("فروش");
    if (t == QLatin1String("reserve"))
        return QStringLiteral("رزرو سفارش");
    if (t == QLatin1String("release"))
        return QStringLiteral("آزادسازی رزرو");
    return t;
}

MovementColour movementTypeColour(const Json& type)
{
    // Types that are unknown or no string end up grey. The keys are the same as in
    // movementTypeLabel and movementTypes, so a new type belongs in all three.
    const QString t = type.is_string() ? json::text(type) : QString();
    if (t == QLatin1String("in"))
        return MovementColour::green;
    if (t == QLatin1String("out"))
        return MovementColour::orange;
    if (t == QLatin1String("adjust"))
        return MovementColour::purple;
    if (t == QLatin1String("transfer"))
        return MovementColour::blue;
    if (t == QLatin1String("sell"))
        return MovementColour::primary;
    if (t == QLatin1String("reserve"))
        return MovementColour::amber;
    if (t == QLatin1String("release"))
        return MovementColour::teal;
    return MovementColour::grey;
}

QString movementQuantityText(const Json& movement)
{
    const qint64 q = wholeOf(movement, "quantity");
    // 5 becomes "+5" and 0 stays without a sign; for a negative number no sign is added here.
    return q > 0 ? QStringLiteral("+") + AppFormatters::plainNumber(q) : AppFormatters::plainNumber(q);
}

bool movementQuantityNegative(const Json& movement)
{
    // Judges the same truncated number as movementQuantityText, so -0.5 counts as 0 and not as
    // negative.
    return wholeOf(movement, "quantity") < 0;
}

// Follows the order of stockTitle, but ends in a different generic word.
QString movementTitle(const Json& movement)
{
    const Json& variant = objectAt(movement, "variant");
    const QString name = json::text(objectAt(variant, "product"), "name");
    if (!name.isEmpty())
        return name;
    const QString sku = json::text(variant, "sku");
    return sku.isEmpty() ? QStringLiteral("کالا") : sku;
}

Json filterMovements(const Json& movements, const std::optional<QString>& type)
{
    Json out = Json::array();
    if (!movements.is_array())
        return out;
    for (const Json& movement : movements) {
        // No type keeps every movement; otherwise the text must match exactly. Matches are copied
        // in their order, and input that is no array gives an empty one.
        if (!type || json::text(movement, "type") == *type)
            out.push_back(movement);
    }
    return out;
}

double revenueOf(const Json& row)
{
    // Keeps the fraction, unlike wholeOf; a missing or non-numeric revenue counts as 0.
    return json::number(json::field(row, "revenue")).value_or(0);
}

} // namespace orvanta::inventory
