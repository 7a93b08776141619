#include "features/orders/order_lookup.h"

#include "core/api/api_client.h"
#include "core/l10n/app_formatters.h"
#include "features/orders/order_record.h"

#include <cmath>
#include <vector>

namespace orvanta::orders::order_lookup {

namespace {

bool sameAmount(double a, double b)
{
    return std::abs(a - b) < 0.005;
}

// Texts as a person typed them compare without their spacing.
QString plain(const QString& text)
{
    return text.simplified();
}

// The last ten digits of a phone (ASCII): "+98912…", "0912…" and "912…" are one number.
QString phoneKey(const QString& phone)
{
    QString digits;
    for (const QChar c : AppFormatters::toEnDigits(phone)) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits.right(10);
}

std::optional<QDateTime> createdAt(const Json& order)
{
    const QDateTime at = QDateTime::fromString(order_record::text(order, "created_at"), Qt::ISODate);
    return at.isValid() ? std::optional<QDateTime>(at) : std::nullopt;
}

bool sameLines(const Json& order, const SentOrder& sent)
{
    const Json items = order_record::list(order, "items");
    const Json& lines = json::field(sent.body, "lines");
    if (!lines.is_array() || items.size() != lines.size())
        return false;
    std::vector<bool> taken(items.size(), false);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::optional<QString> sku = i < size_t(sent.skus.size()) ? sent.skus[qsizetype(i)] : std::nullopt;
        bool matched = false;
        for (size_t j = 0; j < items.size() && !matched; ++j) {
            const Json& item = items[j];
            if (taken[j] || order_record::quantity(json::field(item, "quantity")) != order_record::quantity(json::field(lines[i], "quantity"))
                || (!json::field(item, "unit_price").is_null()
                    && !sameAmount(order_record::amount(item, "unit_price"), order_record::amount(lines[i], "unit_price")))
                || (sku && order_record::text(order_record::object(item, "variant"), "sku") != *sku))
                continue;
            taken[j] = matched = true;
        }
        if (!matched)
            return false;
    }
    return true;
}

bool sameCustomer(const Json& order, const Json& body)
{
    const Json customer = order_record::object(order, "customer");
    if (const Json& id = json::field(body, "customer_id"); !id.is_null() && json::readId(json::field(customer, "id")) != json::readId(id))
        return false;
    const Json& typed = json::field(body, "customer");
    // The phone names the customer: the backend may take a known customer's
    // name for it, so the name counts only without one.
    if (const QString phone = json::text(typed, "phone"); !phone.isEmpty())
        return phoneKey(order_record::text(customer, "phone")) == phoneKey(phone);
    if (const QString name = json::text(typed, "name"); !name.isEmpty() && json::field(body, "customer_id").is_null())
        return plain(order_record::text(customer, "name")) == plain(name);
    return true;
}

// A text the form sent (none when it sent nothing there) against the record's.
bool sameText(const Json& order, const char* key, const Json& body, const char* sentKey)
{
    const QString typed = json::text(body, sentKey);
    return typed.isEmpty() || plain(order_record::text(order, key)) == plain(typed);
}

// Names a customer or an address: an order like it by someone else is then
// the same sale.
bool specific(const Json& body)
{
    return !json::field(body, "customer_id").is_null() || !json::field(body, "customer").is_null()
           || !json::text(body, "shipping_address").isEmpty();
}

} // namespace

bool carries(const Json& order, const SentOrder& sent)
{
    const Json& body = sent.body;
    if (!order.is_object() || order_record::channel(order) != QLatin1String("manual"))
        return false;
    const QString method = order_record::paymentMethod(order);
    return sameLines(order, sent) && sameCustomer(order, body) && sameText(order, "shipping_address", body, "shipping_address")
           && sameText(order, "postal_code", body, "postal_code") && sameText(order, "customer_note", body, "customer_note")
           && sameAmount(order_record::amount(order, "discount_amount"), order_record::amount(body, "discount_amount"))
           && sameAmount(order_record::amount(order, "shipping_amount"), order_record::amount(body, "shipping_amount"))
           && (method.isEmpty() || method == json::text(body, "payment_method"));
}

answer::Sighting sight(const Json& orders, bool morePages, const SentOrder& sent)
{
    const QDateTime since = sent.sentAt.addSecs(-std::chrono::duration_cast<std::chrono::seconds>(clockSlack).count());
    std::vector<Json> recent;
    bool older = false;
    for (const Json& order : orders.is_array() ? orders : Json::array()) {
        if (!carries(order, sent))
            continue;
        // Without a time it may be the one sent.
        const std::optional<QDateTime> at = createdAt(order);
        if (at && *at < since)
            older = true;
        else
            recent.push_back(order);
    }
    if (recent.empty() && !older) {
        // The page holds every order made since the send only when it ends
        // before it.
        const std::optional<QDateTime> oldest = orders.is_array() && !orders.empty() ? createdAt(orders.back()) : std::nullopt;
        if (!morePages || (oldest && *oldest < since))
            return {answer::Sighting::Kind::absent, {}};
        return {answer::Sighting::Kind::unclear, {}};
    }
    if (recent.size() == 1 && specific(sent.body))
        return {answer::Sighting::Kind::found, recent.front()};
    // Only an older one like it (the device's clock may run ahead), two made
    // since, or one that names no customer: it may be anyone's.
    return {answer::Sighting::Kind::unclear, {}};
}

QCoro::Task<std::optional<Json>> find(ApiClient& api, SentOrder sent)
{
    GetOptions options;
    options.query = Query{{QStringLiteral("page"), QStringLiteral("1")},
                          {QStringLiteral("per_page"), QString::number(pageSize)},
                          {QStringLiteral("sort"), QStringLiteral("newest")},
                          {QStringLiteral("channel"), QStringLiteral("manual")}};
    const answer::ListPage page = answer::listPage(co_await api.get(QStringLiteral("/orders"), std::move(options)));
    const bool morePages = (page.lastPage && page.currentPage.value_or(1) < *page.lastPage) || page.items.size() >= size_t(pageSize);
    co_return sight(page.items, morePages, sent).answer();
}

} // namespace orvanta::orders::order_lookup
