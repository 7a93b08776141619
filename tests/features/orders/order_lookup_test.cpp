// Which listed order is the manual order whose answer was lost: only what
// the order record carries (lines by SKU, customer, address, amounts, when
// it was made) and what the form sent.
#include "features/orders/order_lookup.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <optional>
#include <string>
#include <vector>

using namespace orvanta;
using namespace orvanta::orders;
using Kind = answer::Sighting::Kind;

namespace {

// Checks how order_lookup::sight picks, from one page of listed orders, the order that a send with
// a lost answer created. It reports found, unclear or absent. sentBody builds what the form posted
// and Order builds a listed record that matches it by default; the test then alters copies of that
// record and runs each set through the lookup. Times are judged against sentAt, which the default
// record follows by three seconds.
const QDateTime sentAt = QDateTime::fromString(QStringLiteral("2025-01-10T10:00:00Z"), Qt::ISODate);

Json sentBody(bool withCustomer = true)
{
    // Lines carry variant ids while listed items carry SKUs, so the two can only be compared
    // through the SKU list passed along with the body. The amounts agree with the record: 2 ×
    // 1850000 + 90000 = 3790000, and 50000 shipping makes 3840000.
    Json body{{"lines", Json::array({Json{{"variant_id", 5001}, {"quantity", 2}, {"unit_price", 1850000.0}},
                                     Json{{"variant_id", 5002}, {"quantity", 1}, {"unit_price", 90000.0}}})},
              {"status", "confirmed"},
              {"payment_method", "cod"},
              {"shipping_amount", 50000.0},
              {"discount_amount", 0.0}};
    if (withCustomer) {
        body["shipping_address"] = "اصفهان، خیابان چهارباغ";
        body["customer"] = Json{{"name", "مریم"}, {"phone", "09121234567"}};
    }
    return body;
}

// An order record as the list gives it (only what its record carries).
struct Order
{
    std::string createdAt = "2025-01-10T10:00:03Z";
    std::string name = "مریم";
    std::string phone = "09121234567";
    std::string address = "اصفهان، خیابان چهارباغ";
    std::string secondSku = "MIN-ESF-02";
    std::string channel = "manual";
    int lines = 2;
    // Leaves out both customer and address, the counterpart of a body built without a customer.
    bool bare = false;

    Json record() const
    {
        // The second quantity is the text "1" where the body sends the number 1, so matching has
        // to accept both forms.
        Json items = Json::array({Json{{"title", "تابلو"}, {"quantity", 2}, {"unit_price", 1850000}, {"variant", {{"sku", "MIN-ESF-01"}}}},
                                  Json{{"title", "قاب"}, {"quantity", "1"}, {"unit_price", 90000}, {"variant", {{"sku", secondSku}}}}});
        // The amounts below stay as they were, so a shorter order differs from the sent one in its
        // lines alone.
        if (lines == 1)
            items.erase(1);
        Json order{{"id", 120},
                   {"channel", channel},
                   {"status", "confirmed"},
                   {"payment_method", "cod"},
                   {"subtotal", 3790000},
                   {"discount_amount", 0},
                   {"shipping_amount", 50000},
                   {"total", 3840000},
                   {"items", items}};
        // An empty time drops the key altogether, which gives a record without a time, not one
        // with a blank time.
        if (!createdAt.empty())
            order["created_at"] = createdAt;
        if (!bare) {
            order["customer"] = Json{{"id", 7}, {"name", name}, {"phone", phone}};
            order["shipping_address"] = address;
        }
        return order;
    }
};

} // namespace

TEST(OrderLookupTest, TheOrderSentIsTheOneMadeSinceThatCarriesAllItSent)
{
    struct Case
    {
        const char* name;
        std::vector<Order> orders; // newest first
        Kind seen;
        bool bareSend = false;
        bool morePages = false;
        bool skuKnown = true;
    };
    Order ours;
    Order yesterday;
    yesterday.createdAt = "2025-01-09T18:00:00Z";
    Order otherCustomer;
    otherCustomer.name = "رضا";
    otherCustomer.phone = "09350000000";
    otherCustomer.address = "شیراز";
    Order knownName = ours;
    knownName.name = "مریم احمدی";
    Order otherWritten = ours;
    // The same number as 09121234567, with the country code in place of the leading zero and with
    // spaces.
    otherWritten.phone = "+98 912 123 4567";
    Order otherSku = ours;
    otherSku.secondSku = "MIN-ESF-09";
    Order shorter = ours;
    shorter.lines = 1;
    Order otherAddress = ours;
    otherAddress.address = "اصفهان، خیابان نظر";
    Order bare = ours;
    bare.bare = true;
    Order untimed = ours;
    untimed.createdAt.clear();
    Order fromBot = ours;
    fromBot.channel = "telegram";
    // Two hours before the send, while the next one is a second after it. When more pages exist, a
    // page that reaches back past the send must already list any order made since, so no match
    // means absent. If all its orders are newer, ours may be on the next page, so the answer is
    // unclear.
    Order before = otherCustomer;
    before.createdAt = "2025-01-10T08:00:00Z";
    Order meanwhile = otherCustomer;
    meanwhile.createdAt = "2025-01-10T10:00:01Z";

    // The trailing flags are bareSend, morePages and skuKnown, in that order. Two matches since
    // the send are unclear, but an older match beside a newer one does not compete with it. An
    // older match alone is unclear and not absent, since the clocks may disagree. A bare order has
    // nothing to tie it to this sender, so even a full match stays unclear.
    const std::vector<Case> cases = {
        {"ours, made since the send", {ours}, Kind::found},
        {"ours, beside an older order of the same customer and lines", {ours, yesterday}, Kind::found},
        {"another member's like order made meanwhile as well", {ours, ours}, Kind::unclear},
        {"only an older like order (the clock may run ahead)", {yesterday}, Kind::unclear},
        {"another member's order of the same lines for another customer", {otherCustomer}, Kind::absent},
        {"the backend kept the known customer's name for the phone", {knownName}, Kind::found},
        {"the phone written another way", {otherWritten}, Kind::found},
        {"another SKU on a line", {otherSku}, Kind::absent},
        {"a line short", {shorter}, Kind::absent},
        {"another address", {otherAddress}, Kind::absent},
        {"another channel", {fromBot}, Kind::absent},
        {"no time on it", {untimed}, Kind::found},
        {"a bare order like it: anyone's", {bare}, Kind::unclear, true},
        {"nothing like it on a full page, all made since the send", {otherCustomer, meanwhile}, Kind::unclear, false, true},
        {"nothing like it on a full page that reaches back past the send", {otherCustomer, before}, Kind::absent, false, true},
        {"nothing like it on the only page", {otherCustomer}, Kind::absent},
        {"a line whose SKU the form does not know", {otherSku}, Kind::found, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        order_lookup::SentOrder sent{sentBody(!c.bareSend), {QStringLiteral("MIN-ESF-01"), QStringLiteral("MIN-ESF-02")}, sentAt};
        // SKUs stand in the order of the sent lines. With the second one unknown, the differing
        // MIN-ESF-09 can't rule the order out, so the same record that was absent is now found.
        if (!c.skuKnown)
            sent.skus[1] = std::nullopt;
        Json orders = Json::array();
        for (const Order& order : c.orders)
            orders.push_back(order.record());
        const answer::Sighting seen = order_lookup::sight(orders, c.morePages, sent);
        EXPECT_EQ(int(seen.kind), int(c.seen));
        if (seen.kind == Kind::found)
            EXPECT_EQ(seen.record["id"], 120);
    }
}
