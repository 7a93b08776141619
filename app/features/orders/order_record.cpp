/*
 * Turns the loosely typed order record into plain values. at() is the single lookup: a missing
 * key, or a record that is not an object, comes back as null, so the readers above it handle
 * absence in one way and then convert or fall back. Nothing is cached or changed; each call reads
 * the record again.
 */
#include "features/orders/order_record.h"

namespace orvanta::orders::order_record {

namespace {

// The reference points into the record or at the shared null, so the record must outlive it.
const Json& at(const Json& record, const char* key)
{
    // Static because a reference to it is returned and has to stay valid after the call.
    static const Json null;
    if (!record.is_object())
        return null;
    const auto it = record.find(key);
    return it == record.end() ? null : *it;
}

} // namespace

Json object(const Json& record, const char* key)
{
    const Json& value = at(record, key);
    return value.is_object() ? value : Json::object();
}

Json list(const Json& record, const char* key)
{
    const Json& value = at(record, key);
    return value.is_array() ? value : Json::array();
}

QString text(const Json& record, const char* key)
{
    return json::text(at(record, key)).trimmed();
}

double amount(const Json& value)
{
    return json::number(value).value_or(0.0);
}

double amount(const Json& record, const char* key)
{
    return amount(at(record, key));
}

qint64 quantity(const Json& value)
{
    // A number is cut; a text must be a whole number.
    return json::wholePart(value).value_or(0);
}

double lineTotal(const Json& line)
{
    // The test is on the optional, not on the number, so a line_total of 0 stands. Without one, a
    // unit_price of 1500 and a quantity of "3" give 4500.
    if (const auto total = json::number(at(line, "line_total")))
        return *total;
    return amount(line, "unit_price") * double(quantity(at(line, "quantity")));
}

std::optional<qint64> id(const Json& order)
{
    return json::readId(at(order, "id"));
}

qint64 displayId(const Json& order)
{
    return json::truncated(amount(order, "id")).value_or(0);
}

QString status(const Json& order)
{
    return json::text(at(order, "status"));
}

QString channel(const Json& order)
{
    return json::text(at(order, "channel"));
}

QString paymentMethod(const Json& order)
{
    return json::text(at(order, "payment_method"));
}

bool canMessageCustomer(const Json& order)
{
    const QString c = channel(order);
    return c == QLatin1String("telegram") || c == QLatin1String("bale") || c == QLatin1String("instagram");
}

bool isCashOnDelivery(const Json& order)
{
    // Names typed with or without the zero-width joiner mean the same method.
    return text(order, "shipping_method_name").remove(QChar(0x200C)).contains(QStringLiteral("پسکرایه"))
        || at(order, "is_cod") == Json(true) || json::text(at(order, "cost_type")) == QLatin1String("cod");
}

QString receiptUrl(const Json& order)
{
    // Just null falls through to payment_meta: an empty text here counts as the order's own answer
    // and is returned as "".
    const Json& own = at(order, "receipt_url");
    if (!own.is_null())
        return json::text(own).trimmed();
    return text(object(order, "payment_meta"), "receipt_url");
}

QString wooCommerceNumber(const Json& order)
{
    // Unlike receiptUrl(), an empty or blank text falls back here as well.
    const QString number = text(object(order, "payment_meta"), "wc_order_number");
    return number.isEmpty() ? text(order, "external_id") : number;
}

QString recipientPhone(const Json& order)
{
    // Kept in a local because object() returns by value and phone below refers into it.
    const Json meta = object(order, "payment_meta");
    const Json& phone = at(meta, "recipient_phone");
    return phone.is_null() ? text(meta, "phone") : json::text(phone).trimmed();
}

QString messageKind(const Json& message)
{
    const QString kind = json::text(at(message, "kind"));
    return kind.isEmpty() ? QStringLiteral("custom") : kind;
}

} // namespace orvanta::orders::order_record
