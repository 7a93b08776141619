/*
 * Checks how raw order JSON is turned into values and actions. The order_record readers are given
 * small literal records, many of them malformed, and must answer with a fallback instead of
 * throwing. The tests build up from objects, lists and text to numbers, and then to fields derived
 * from both. The last one feeds a status and payment method to orderActionsFor and compares the
 * buttons it offers. No state is shared: each test parses its own input, and the tables print the
 * JSON of a failing case.
 */
#include "features/orders/order_actions.h"
#include "features/orders/order_record.h"

#include <gtest/gtest.h>

using namespace orvanta::orders;

using namespace orvanta;

namespace {

// Json::parse throws on malformed text, so a typing slip in a literal fails the test rather than
// reading as an empty record.
Json parse(const char* text)
{
    return Json::parse(text);
}

TEST(OrderRecordTest, MissingOrWrongObjectsAndListsReadEmpty)
{
    const Json order = parse(R"({"payment_meta": null, "sms": "yes", "messaging": [1], "customer": {"name": " مریم "},
                                 "items": null, "reservations": {"a": 1}})");
    // The four keys hold null, a string, an array and nothing at all, so the fallback has to test
    // the type and not just the presence of the key.
    for (const char* key : {"payment_meta", "sms", "messaging", "nothing"}) {
        EXPECT_TRUE(order_record::object(order, key).is_object()) << key;
        EXPECT_TRUE(order_record::object(order, key).empty()) << key;
    }
    // Here the wrong values are null, an object and an absent key. An object is a container too,
    // but it must not pass for a list.
    for (const char* key : {"items", "reservations", "staff_messages"}) {
        EXPECT_TRUE(order_record::list(order, key).is_array()) << key;
        EXPECT_TRUE(order_record::list(order, key).empty()) << key;
    }
    // The name is stored with a space on either side, so this also shows that text() trims.
    EXPECT_EQ(order_record::text(order_record::object(order, "customer"), "name"), QStringLiteral("مریم"));
    // Reading a record that is not even an object never throws.
    EXPECT_TRUE(order_record::object(Json(), "customer").empty());
    // The record is a JSON string here, which has no keys to look up.
    EXPECT_EQ(order_record::amount(Json("x"), "total"), 0.0);
}

TEST(OrderRecordTest, AmountsQuantitiesAndLineTotals)
{
    struct Case
    {
        const char* line;
        double total;
    };
    // A readable line_total wins over the product: the first line gives 1500 although 1000 x 2 is
    // 2000. When it is missing or unreadable, as with "x", unit price times quantity is used. A
    // quantity is cut to a whole number first, so 2.9 counts as 2 and gives 2000, not 2900.
    const Case cases[] = {
        {R"({"unit_price": 1000, "quantity": 2, "line_total": 1500})", 1500},
        {R"({"unit_price": 1000, "quantity": 2})", 2000},
        {R"({"unit_price": "1000", "quantity": "3"})", 3000},
        {R"({"unit_price": 1000, "quantity": "three"})", 0},
        {R"({"unit_price": 1000, "quantity": 2.9})", 2000},
        {R"({"unit_price": 1000, "quantity": 2, "line_total": "x"})", 2000},
        {R"({"unit_price": 1000, "quantity": 2, "line_total": " 2500.5 "})", 2500.5},
        {R"({"unit_price": null, "quantity": 2})", 0},
        {R"({})", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(order_record::lineTotal(parse(c.line)), c.total) << c.line;

    // Numeric text is read whole or not at all: "12a" gives 0, not 12, and true does not count as
    // 1.
    EXPECT_EQ(order_record::amount(parse(R"({"total": "125000"})"), "total"), 125000);
    EXPECT_EQ(order_record::amount(parse(R"({"total": "12a"})"), "total"), 0);
    EXPECT_EQ(order_record::amount(parse(R"({"total": true})"), "total"), 0);
    // Unlike amount(), which takes the record and a key, quantity() takes the value itself.
    EXPECT_EQ(order_record::quantity(Json(" 4 ")), 4);
    EXPECT_EQ(order_record::quantity(Json()), 0);
}

// A number out of range reads as absent: no id, an amount or quantity of 0.
TEST(OrderRecordTest, NumbersOutOfRangeReadAsAbsent)
{
    // 9223372036854775808 is 2^63, one more than a signed 64-bit integer can hold, so it has to be
    // refused before any conversion. The quoted "NaN" and "inf" are words that strtod would accept
    // as numbers.
    for (const char* wild : {"1e300", "-1e300", "-1", "\"NaN\"", "\"inf\"", "9223372036854775808", "1e19",
                             "\"9223372036854775808\""}) {
        SCOPED_TRACE(wild);
        const std::string text = wild;
        // The text is pasted in as it is, so the quoted forms arrive as JSON strings and the
        // others as JSON numbers.
        const Json order = parse(("{\"id\": " + text + ", \"total\": " + text + "}").c_str());
        const Json line = parse(("{\"unit_price\": " + text + ", \"quantity\": " + text + "}").c_str());
        EXPECT_FALSE(order_record::id(order).has_value());
        // For -1 just the id is absent. Amounts and quantities keep their sign, so the zero checks
        // below would not hold for it.
        if (text != "-1") {
            EXPECT_EQ(order_record::displayId(order), 0);
            EXPECT_EQ(order_record::amount(order, "total"), 0.0);
            EXPECT_EQ(order_record::quantity(line.at("quantity")), 0);
            EXPECT_EQ(order_record::lineTotal(line), 0.0);
        }
    }
    // -1 is a number like any other where a sign is allowed, but never an id.
    EXPECT_EQ(order_record::amount(parse(R"({"total": -1})"), "total"), -1.0);
    EXPECT_EQ(order_record::quantity(parse("-1")), -1);
}

TEST(OrderRecordTest, IdsAndDerivedFields)
{
    // The id comes back as an optional, so comparing it with a number also fails when it is empty.
    // Numeric text and a whole number written as 7.0 both count.
    EXPECT_EQ(order_record::id(parse(R"({"id": "1001"})")), 1001);
    EXPECT_EQ(order_record::id(parse(R"({"id": 7.0})")), 7);
    EXPECT_FALSE(order_record::id(parse(R"({"id": 7.8})")).has_value()); // a fraction is no id
    EXPECT_FALSE(order_record::id(parse(R"({"id": "x"})")).has_value());
    EXPECT_EQ(order_record::displayId(parse(R"({"id": "x"})")), 0);

    // A message without a kind reads as "custom".
    EXPECT_EQ(order_record::messageKind(parse(R"({"body": "x"})")), QStringLiteral("custom"));
    EXPECT_EQ(order_record::messageKind(parse(R"({"kind": "tracking"})")), QStringLiteral("tracking"));

    // The order's own receipt_url comes first and the one in payment_meta is the fallback. A null
    // at the top level counts as absent and does not hide the nested one.
    EXPECT_EQ(order_record::receiptUrl(parse(R"({"payment_meta": {"receipt_url": "/r.jpg"}})")), QStringLiteral("/r.jpg"));
    EXPECT_EQ(order_record::receiptUrl(parse(R"({"receipt_url": null, "payment_meta": {"receipt_url": "/r.jpg"}})")), QStringLiteral("/r.jpg"));
    EXPECT_EQ(order_record::receiptUrl(parse(R"({"receipt_url": "/a.jpg", "payment_meta": {"receipt_url": "/r.jpg"}})")), QStringLiteral("/a.jpg"));

    // The numeric 1502 comes back as text. A blank wc_order_number counts as absent, so
    // external_id 77 takes its place, and with neither the result is empty.
    EXPECT_EQ(order_record::wooCommerceNumber(parse(R"({"payment_meta": {"wc_order_number": 1502}, "external_id": 77})")), QStringLiteral("1502"));
    EXPECT_EQ(order_record::wooCommerceNumber(parse(R"({"payment_meta": {"wc_order_number": "  "}, "external_id": 77})")), QStringLiteral("77"));
    EXPECT_EQ(order_record::wooCommerceNumber(parse(R"({"payment_meta": null})")), QString());

    EXPECT_EQ(order_record::recipientPhone(parse(R"({"payment_meta": {"phone": "0912"}})")), QStringLiteral("0912"));
    EXPECT_EQ(order_record::recipientPhone(parse(R"({"payment_meta": {"recipient_phone": "0935", "phone": "0912"}})")), QStringLiteral("0935"));

    struct Cod
    {
        const char* order;
        bool cod;
    };
    // One sign is enough: the flag, the cost type or the word in the shipping method's name. The
    // name has to match both with and without the zero-width non-joiner, which is how the first
    // two cases differ.
    const Cod cods[] = {
        {R"({"shipping_method_name": "پست پسکرایه"})", true},
        {R"({"shipping_method_name": "پس‌کرایه"})", true},
        {R"({"is_cod": true})", true},
        {R"({"cost_type": "cod"})", true},
        {R"({"is_cod": false, "cost_type": "prepaid", "shipping_method_name": "پست پیشتاز"})", false},
    };
    for (const Cod& c : cods)
        EXPECT_EQ(order_record::isCashOnDelivery(parse(c.order)), c.cod) << c.order;
}

TEST(OrderActionsTest, ByStatusAndPaymentMethod)
{
    using Kind = OrderAction::Kind;
    struct Case
    {
        const char* order;
        // Kinds and labels run in parallel: index i of both describes the same button.
        std::vector<Kind> kinds;
        std::vector<QString> labels;
    };
    // A pending order without a payment method is treated like a cod one. With card_to_card, a
    // pending order gets the approve and reject pair, while a confirmed one goes on to
    // RecordPayment. Finished, cancelled, refunded and unknown states offer nothing.
    const Case cases[] = {
        {R"({"status": "pending", "payment_method": "card_to_card"})", {Kind::ApprovePayment, Kind::RejectPayment},
         {QStringLiteral("تأیید پرداخت"), QStringLiteral("رد رسید / لغو")}},
        {R"({"status": "pending", "payment_method": "cod"})", {Kind::Confirm, Kind::Cancel},
         {QStringLiteral("تأیید سفارش"), QStringLiteral("لغو سفارش")}},
        {R"({"status": "pending"})", {Kind::Confirm, Kind::Cancel}, {QStringLiteral("تأیید سفارش"), QStringLiteral("لغو سفارش")}},
        {R"({"status": "confirmed", "payment_method": "card_to_card"})", {Kind::RecordPayment, Kind::Cancel},
         {QStringLiteral("ثبت پرداخت"), QStringLiteral("لغو سفارش")}},
        {R"({"status": "paid"})", {Kind::Fulfill, Kind::Cancel}, {QStringLiteral("علامت به\u200Cعنوان ارسال\u200Cشده"), QStringLiteral("لغو سفارش")}},
        {R"({"status": "fulfilled"})", {}, {}},
        {R"({"status": "cancelled", "payment_method": "card_to_card"})", {}, {}},
        {R"({"status": "refunded"})", {}, {}},
        {R"({})", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        const QList<OrderAction> actions = orderActionsFor(parse(c.order));
        // This has to be an ASSERT: the loop below indexes actions by the expected count and would
        // read past the end of a shorter list.
        ASSERT_EQ(size_t(actions.size()), c.kinds.size());
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            EXPECT_EQ(actions[qsizetype(i)].kind, c.kinds[i]);
            EXPECT_EQ(actions[qsizetype(i)].label, c.labels[i]);
            // The first is the main step, the second the destructive one.
            EXPECT_EQ(actions[qsizetype(i)].primary, i == 0);
            EXPECT_EQ(actions[qsizetype(i)].destructive, i == 1);
        }
    }
}

} // namespace
