/*
 * Checks the functions that turn a customer's loosely typed JSON, and the text a user types, into
 * what the app shows or sends. No page or server takes part: each test feeds literals to free
 * functions and compares the results, mostly from tables of cases. The common rule is that a
 * missing, null or wrongly typed value gives a fallback, while typed input that cannot be read
 * gives no value at all.
 */
#include "features/customers/customer_detail_sections.h"
#include "features/customers/customer_record.h"
#include "features/customers/customer_row_delegate.h"

#include "core/l10n/app_formatters.h"

#include <gtest/gtest.h>

using namespace orvanta::customers;

using namespace orvanta;

namespace {

Json parse(const char* text)
{
    return Json::parse(text);
}

TEST(CustomerRecordTest, ChannelsFromTheListOrTheOneChannel)
{
    struct Case
    {
        const char* record;
        QStringList channels;
    };
    // The list wins as soon as one entry is not blank; the single channel is used only when
    // nothing is left of the list or it is not an array. So ["telegram", ""] gives telegram and
    // ignores bale, while ["", " "] falls back to instagram. A number in the list becomes its
    // text.
    const Case cases[] = {
        {R"({"channels": ["telegram", ""], "channel": "bale"})", {QStringLiteral("telegram")}},
        {R"({"channels": [], "channel": "bale"})", {QStringLiteral("bale")}},
        {R"({"channels": "telegram", "channel": "bale"})", {QStringLiteral("bale")}},
        {R"({"channels": ["", " "], "channel": "instagram"})", {QStringLiteral("instagram")}},
        {R"({"channel": ""})", {}},
        {R"({})", {}},
        {R"({"channels": ["mixin", 7]})", {QStringLiteral("mixin"), QStringLiteral("7")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(customer_record::channels(parse(c.record)), c.channels);
    }
}

TEST(CustomerRecordTest, RowTextsReadEveryShapeTheBackendSends)
{
    struct Case
    {
        const char* record;
        QString name;
        double balance;
        qint64 orders;
    };
    // Numbers may arrive as text, and text that is no number counts as zero. A fractional count is
    // cut, not rounded: 2.9 orders show as 2. A name that is a number is shown as its text, and
    // only a null or missing one gets the placeholder.
    const Case cases[] = {
        {R"({"name": "مریم", "wallet_balance": 12000, "orders_count": 3})", QStringLiteral("مریم"), 12000, 3},
        {R"({"name": null, "wallet_balance": "12000", "orders_count": 2.9})", QStringLiteral("بدون نام"), 12000, 2},
        {R"({"wallet_balance": "abc"})", QStringLiteral("بدون نام"), 0, 0},
        {R"({"name": 42, "wallet_balance": null})", QStringLiteral("42"), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const CustomerRowTexts t = customerRowTexts(parse(c.record));
        EXPECT_EQ(t.name, c.name);
        // The expected text comes from the same formatter, so the table tests how the value is
        // read and not how money is written.
        EXPECT_EQ(t.balance, AppFormatters::money(c.balance));
        EXPECT_EQ(t.orders, AppFormatters::integer(c.orders) + QStringLiteral(" سفارش"));
    }
    EXPECT_EQ(customerRowTexts(parse(R"({})")).phone, QStringLiteral("-"));
}

TEST(CustomerRecordTest, TelAddressHoldsOnlyDigitsAndALeadingPlus)
{
    // Everything but digits is dropped, and a plus counts only in front: "1+2" gives 12. From
    // "0912;ext=9,whatever" the digits 0912 and 9 remain, joined to 09129, so no separator or
    // parameter gets into the address. Without a single digit, as in a lone plus, the result is
    // empty and there is nothing to dial.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("0912 111 0001"), QStringLiteral("tel:09121110001")},
        {QStringLiteral("+98 (912) 111-0001"), QStringLiteral("tel:+989121110001")},
        {QStringLiteral("۰۹۱۲۱۱۱۰۰۰۱"), QStringLiteral("tel:09121110001")},
        {QStringLiteral("0912;ext=9,whatever"), QStringLiteral("tel:09129")},
        {QStringLiteral("1+2"), QStringLiteral("tel:12")},
        {QStringLiteral("call me"), QString()},
        {QStringLiteral("+"), QString()},
        {QString(), QString()},
    };
    for (const auto& [phone, uri] : cases) {
        SCOPED_TRACE(phone.toStdString());
        EXPECT_EQ(customer_record::telUri(phone), uri);
    }
}

TEST(CustomerRecordTest, WalletAmountIsWholeTomanInAnyDigits)
{
    // Spaces around the number are allowed, and Persian and Arabic digits read alike. Zero, signs,
    // fractions and grouping commas are refused rather than repaired. The last row has 16 digits
    // and would still fit a qint64, so it is refused by an upper limit of the function and not by
    // overflow.
    const std::pair<QString, std::optional<qint64>> cases[] = {
        {QStringLiteral("5000"), 5000},
        {QStringLiteral(" ۵۰۰۰ "), 5000},
        {QStringLiteral("٢٥٠"), 250},
        {QStringLiteral("12.5"), std::nullopt},
        {QStringLiteral("0"), std::nullopt},
        {QStringLiteral("-5"), std::nullopt},
        {QStringLiteral("1,000"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("9999999999999999"), std::nullopt},
    };
    for (const auto& [typed, amount] : cases) {
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(customer_record::wholeToman(typed), amount);
    }
}

TEST(CustomerRecordTest, DecimalAcceptsPersianDigitsAndRefusesText)
{
    EXPECT_EQ(customer_record::decimal(QStringLiteral("۳.۵")), 3.5);
    // A Latin digit beside the Persian decimal sign: the two may be mixed within one number.
    EXPECT_EQ(customer_record::decimal(QStringLiteral("3٫5")), 3.5);
    EXPECT_EQ(customer_record::decimal(QStringLiteral("100")), 100.0);
    // Negative numbers pass here, unlike in wholeToman, so a caller that needs a positive value
    // has to check for it.
    EXPECT_EQ(customer_record::decimal(QStringLiteral("-1")), -1.0);
    EXPECT_FALSE(customer_record::decimal(QStringLiteral("3%")));
    EXPECT_FALSE(customer_record::decimal(QStringLiteral("")));
    // Exponents are refused although Qt's own number parsing would read this as 1000.
    EXPECT_FALSE(customer_record::decimal(QStringLiteral("1e3")));
}

TEST(CustomerDetailReadingTest, MetaListsMemoryAndIdentities)
{
    const Json customer = parse(R"({"meta": {"phones": [" 0912 ", "", null, 98], "addresses": "x",
        "ai_shopping_memory": {"summary": "  ", "preferred_brands": ["نقش", "", "مینا"]}}})");
    // Entries are trimmed, the empty and null ones dropped, and the number 98 becomes text. A
    // value that is no array, or a missing key, gives an empty list.
    EXPECT_EQ(customer_detail::metaList(customer["meta"], "phones"), (QStringList{QStringLiteral("0912"), QStringLiteral("98")}));
    EXPECT_TRUE(customer_detail::metaList(customer["meta"], "addresses").isEmpty());
    EXPECT_TRUE(customer_detail::metaList(customer["meta"], "recipient_names").isEmpty());
    // No summary and two brands: one line of the brands.
    EXPECT_EQ(customer_detail::memoryLines(customer), QStringList{QStringLiteral("نقش، مینا")});
    // Here meta is an array where an object is expected; it has to read as no memory and not
    // throw.
    EXPECT_TRUE(customer_detail::memoryLines(parse(R"({"meta": []})")).isEmpty());
    EXPECT_EQ(customer_detail::memoryLines(parse(R"({"meta": {"ai_shopping_memory": {"summary": " قاب "}}})")),
              QStringList{QStringLiteral("قاب")});

    EXPECT_EQ(customer_detail::identityLine(parse(R"({"channel": "telegram"})")), QStringLiteral("تلگرام"));
    // The parts are joined in a fixed order: channel, name, id. Empty and null ones leave no
    // separator behind, and a dash stands in when none remain.
    EXPECT_EQ(customer_detail::identityLine(parse(R"({"channel": "bale", "name": "علی", "external_id": 55})")),
              QStringLiteral("بله · علی · 55"));
    EXPECT_EQ(customer_detail::identityLine(parse(R"({"name": "", "external_id": null})")), QStringLiteral("-"));
}

TEST(CustomerDetailReadingTest, SignedAmountsAndLabels)
{
    // The sign is put in front of the formatted absolute amount, as the real minus character
    // U+2212 and not a hyphen. Zero counts as positive and gets a plus.
    EXPECT_EQ(customer_detail::signedMoney(-20000), QStringLiteral("\u2212") + AppFormatters::money(20000.0));
    EXPECT_EQ(customer_detail::signedMoney(0), QStringLiteral("+") + AppFormatters::money(0.0));
    EXPECT_EQ(customer_detail::signedMoney(1500), QStringLiteral("+") + AppFormatters::money(1500.0));
    EXPECT_EQ(customer_detail::topupStatusLabel(Json("pending")), QStringLiteral("در انتظار تأیید"));
    EXPECT_EQ(customer_detail::topupStatusLabel(Json("approved")), QStringLiteral("تأیید شده"));
    EXPECT_EQ(customer_detail::topupStatusLabel(Json("rejected")), QStringLiteral("رد شده"));
    // A status without a translation is shown as the backend sent it, so a new one stays visible;
    // only null becomes a dash. Transaction types follow the same rule.
    EXPECT_EQ(customer_detail::topupStatusLabel(Json("on_hold")), QStringLiteral("on_hold"));
    EXPECT_EQ(customer_detail::topupStatusLabel(Json()), QStringLiteral("-"));
    EXPECT_EQ(customer_detail::transactionTypeLabel(Json("refund")), QStringLiteral("برگشت"));
    EXPECT_EQ(customer_detail::transactionTypeLabel(Json("cashback")), QStringLiteral("cashback"));
    EXPECT_EQ(customer_detail::transactionTypeLabel(Json()), QStringLiteral("-"));
}

} // namespace
