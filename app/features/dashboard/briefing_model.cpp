/*
 * Turns the JSON reply for a briefing into the texts, metric cards and suggested actions the
 * dashboard shows. record() comes first and picks the object out of the reply; title(), chipText()
 * and createdAtText() then each read one field of it. metrics() and actions() take their own part
 * of the data, and metrics() formats the revenue with formatNumber(). The functions share no
 * state.
 */
#include "features/dashboard/briefing_model.h"
#include "features/dashboard/fa_text.h"

#include <cmath>

namespace orvanta::dashboard::briefing {

std::optional<Json> record(const Json& reply)
{
    if (!reply.is_object())
        return std::nullopt;
    const Json& data = json::field(reply, "data");
    // Without "data", or with a null one, the reply itself is the record. A "data" of another
    // type, such as a list, gives no record.
    const Json& chosen = data.is_null() ? reply : data;
    return chosen.is_object() ? std::optional<Json>(chosen) : std::nullopt;
}

QString title(const Json& record)
{
    const Json& value = json::field(record, "title");
    return value.is_null() ? fa(u"گزارش تحلیلی هوش مصنوعی") : json::text(value);
}

QString chipText(const Json& record)
{
    return json::field(record, "type") == "friday_inventory_audit" ? fa(u"🔍 ممیزی انبار") : fa(u"☀️ بریف صبحگاهی");
}

QString createdAtText(const Json& record)
{
    const QString text = json::text(record, "created_at");
    // Cuts after the minutes: "2030-01-02T08:30:45" becomes "2030-01-02T08:30". Shorter text stays
    // whole.
    return text.size() >= 16 ? text.left(16) : text;
}

QString formatNumber(const Json& value)
{
    const std::optional<qint64> whole = value.is_number() ? json::wholePart(value) : std::nullopt;
    if (!whole)
        return json::text(value);
    const qint64 i = *whole;
    QString digits = QString::number(i < 0 ? -i : i);
    // Works from the right, so earlier commas do not shift later places: 1234567 becomes 1234,567
    // and then 1,234,567. The sign is added last, or -123 would become -,123.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return i < 0 ? QLatin1Char('-') + digits : digits;
}

QList<Metric> metrics(const Json& m)
{
    QList<Metric> cards;
    const Json& yesterday = json::field(m, "yesterday");
    if (yesterday.is_object()) {
        const Json& revenue = json::field(yesterday, "revenue");
        if (!revenue.is_null())
            cards.append({"revenue", fa(u"فروش دیروز"), formatNumber(revenue) + fa(u" تومان"), "payments",
                          QColor::fromRgb(0x2E7D32)});
        const Json& orders = json::field(yesterday, "orders_count");
        if (!orders.is_null())
            cards.append({"orders", fa(u"سفارش\u200Cهای دیروز"), json::text(orders) + fa(u" سفارش"), "shopping_bag",
                          QColor::fromRgb(0x0078F5)});
    }
    const Json& alerts = json::field(m, "inventory_alerts");
    const Json& low = json::field(alerts, "low_stock_count");
    // A count of zero gives no card, unlike zero orders above, which are still shown.
    if (alerts.is_object() && low.is_number() && json::number(low).value_or(0) > 0)
        cards.append({"lowStock", fa(u"کالاهای کم\u200Cموجودی"), json::text(low) + fa(u" مورد"), "warning",
                      QColor::fromRgb(0xF57C00)});
    const Json& top = json::field(m, "top_seller");
    const Json& topTitle = json::field(top, "title");
    if (top.is_object() && !topTitle.is_null())
        cards.append({"topSeller", fa(u"پرفروش\u200Cترین کالا"), json::text(topTitle), "star", QColor::fromRgb(0x7B1FA2)});
    return cards;
}

QList<Action> actions(const Json& suggested)
{
    QList<Action> list;
    if (!suggested.is_array())
        return list;
    for (const Json& item : suggested) {
        if (item.is_object())
            list.append({json::text(item, "title"), json::text(item, "description"),
                         json::text(item, "priority") == u"high"});
        else
            list.append({json::text(item), {}, false});
    }
    return list;
}

} // namespace orvanta::dashboard::briefing
