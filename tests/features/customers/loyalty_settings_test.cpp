/*
 * Follows loyalty settings from stored JSON through loyalty::read into a Settings object, and from
 * there through loyalty::body into the JSON to send plus errors keyed by field name. The number
 * fields sit in Settings as text, so body is where typed input is parsed, blanks turn into
 * defaults and bad text becomes an error. Tiers stay JSON throughout and have helpers of their
 * own: tierErrors checks the dialog's three inputs, makeTier builds one tier and putTier places it
 * in the list. The tests call these functions directly, with no page or server.
 */
#include "features/customers/loyalty_settings.h"

#include <gtest/gtest.h>

using namespace orvanta::customers;

using namespace orvanta;

namespace {

// Lists the keys in the order the object yields them, so two bodies can be compared by key order
// and not just by content.
std::vector<std::string> keysOf(const Json& body)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items())
        keys.push_back(key);
    return keys;
}

TEST(LoyaltySettingsTest, AnswerWithoutDataSavesEveryDefault)
{
    const loyalty::Settings s = loyalty::read(Json::object());
    const loyalty::Body out = loyalty::body(s);
    ASSERT_TRUE(out.errors.isEmpty());
    const Json expected = Json::parse(R"({
        "wallet_enabled": true, "loyalty_enabled": false, "loyalty_cashback_percent": 3.0,
        "loyalty_min_order_amount": 0, "loyalty_max_cashback_per_order": 0, "loyalty_exclude_discounted": false,
        "loyalty_tiers_enabled": false, "loyalty_tiers": [], "loyalty_cashback_expiry_enabled": false,
        "loyalty_cashback_expiry_days": 30, "loyalty_cashback_expiry_notify_enabled": false,
        "loyalty_cashback_expiry_notify_days_before": 3, "loyalty_cashback_expiry_notify_text": "",
        "loyalty_cashback_expired_text": "", "referral_enabled": false, "referral_reward_referrer": 50000,
        "referral_reward_friend": 30000, "referral_invite_text": "", "loyalty_sms_notify_enabled": true})");
    // A copy is edited because out.body is needed untouched for the key order check. The tiers are
    // compared with defaultTiers() and then swapped for the empty array that the expected literal
    // carries.
    Json body = out.body;
    EXPECT_EQ(body["loyalty_tiers"], loyalty::defaultTiers());
    body["loyalty_tiers"] = Json::array();
    EXPECT_EQ(body, expected);
    // Always the nineteen keys, in this order.
    EXPECT_EQ(keysOf(out.body), keysOf(expected));
}

TEST(LoyaltySettingsTest, StoredValuesAreReadAsThePageShowsThem)
{
    const Json data = Json::parse(R"({
        "wallet_enabled": "no", "loyalty_enabled": 1, "loyalty_sms_notify_enabled": false, "referral_enabled": true,
        "loyalty_cashback_percent": 3.5, "loyalty_min_order_amount": 500000.0, "referral_reward_friend": null,
        "loyalty_cashback_expired_text": "  گذشت  ", "loyalty_tiers": "gold"})");
    const loyalty::Settings s = loyalty::read(data);
    EXPECT_TRUE(s.walletEnabled);     // anything but false
    EXPECT_FALSE(s.loyaltyEnabled);   // only true
    EXPECT_FALSE(s.smsNotifyEnabled);
    EXPECT_TRUE(s.referralEnabled);
    // Numbers become the text a field shows: 3.5 keeps its fraction, 500000.0 loses the empty one,
    // and the null reward falls back to 30000.
    EXPECT_EQ(s.percent, QStringLiteral("3.5"));
    EXPECT_EQ(s.minOrder, QStringLiteral("500000"));
    EXPECT_EQ(s.rewardFriend, QStringLiteral("30000"));
    EXPECT_EQ(s.tiers, loyalty::defaultTiers()); // not a list: the defaults stay
    EXPECT_EQ(loyalty::body(s).body["loyalty_cashback_expired_text"], "گذشت");
    // An empty stored list is treated like a missing one.
    EXPECT_EQ(loyalty::read(Json{{"loyalty_tiers", Json::array()}}).tiers, loyalty::defaultTiers());
    // A stored tier passes through whole, including keys such as "color" that makeTier does not
    // produce.
    const Json one = Json::array({Json{{"key", "vip"}, {"name", "VIP"}, {"min_spend", 9}, {"percent", 12}, {"color", "red"}}});
    EXPECT_EQ(loyalty::read(Json{{"loyalty_tiers", one}}).tiers, one);
}

TEST(LoyaltySettingsTest, NumberFieldsTable)
{
    struct Case
    {
        QString typed;
        Json sent;      // with no error
        bool error;
    };
    // Blank text means the default 30, and both Persian and Arabic digits are read. Days must be
    // whole, so "4.5" is an error. In the error rows the 30 is not compared.
    const Case cases[] = {
        {QStringLiteral(""), 30, false},
        {QStringLiteral("  "), 30, false},
        {QStringLiteral("۴۵"), 45, false},
        {QStringLiteral("٩٠"), 90, false},
        {QStringLiteral("45 days"), 30, true},
        {QStringLiteral("4.5"), 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        loyalty::Settings s;
        s.expiryDays = c.typed;
        const loyalty::Body out = loyalty::body(s);
        EXPECT_EQ(out.errors.contains(QStringLiteral("loyalty_cashback_expiry_days")), c.error);
        if (!c.error)
            EXPECT_EQ(out.body["loyalty_cashback_expiry_days"], c.sent);
    }
    loyalty::Settings s;
    // The percent, unlike the days, may have a fraction.
    s.percent = QStringLiteral("۲.۵");
    EXPECT_EQ(loyalty::body(s).body["loyalty_cashback_percent"], 2.5);
    s.percent = QStringLiteral("");
    EXPECT_EQ(loyalty::body(s).body["loyalty_cashback_percent"], 3.0);
    s.percent = QStringLiteral("سه");
    EXPECT_EQ(loyalty::body(s).errors.value(QStringLiteral("loyalty_cashback_percent")), loyalty::notANumberMessage());
    // The reset drops the bad percent left above. A null QString then counts as blank, like an
    // empty one.
    s = {};
    s.rewardReferrer = QString();
    EXPECT_EQ(loyalty::body(s).body["referral_reward_referrer"], 50000);
}

TEST(LoyaltySettingsTest, TierDialogChecks)
{
    struct Case
    {
        const char* name;
        const char* spend;
        const char* percent;
        // Listed in the order errors.keys() returns them, since the lists are compared element by
        // element.
        QStringList failing;
    };
    // Both ends of the percent range are allowed: "0" and "100" pass, "-1" and "100.5" fail. Blank
    // inputs are errors here, whereas a blank settings field takes its default.
    const Case cases[] = {
        {"VIP", "0", "0", {}},
        {"VIP", "۱۰۰۰", "100", {}},
        {"VIP", "5", "۷.۵", {}},
        {"  ", "", "", {"min_spend", "name", "percent"}},
        {"VIP", "5", "100.5", {"percent"}},
        {"VIP", "5", "-1", {"percent"}},
        {"VIP", "5", "x", {"percent"}},
        {"VIP", "پنج", "5", {"min_spend"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string("/") + c.spend + "/" + c.percent);
        const auto errors = loyalty::tierErrors(QString::fromUtf8(c.name), QString::fromUtf8(c.spend), QString::fromUtf8(c.percent));
        EXPECT_EQ(errors.keys(), c.failing);
    }
    EXPECT_EQ(loyalty::tierErrors({}, QStringLiteral("1"), QStringLiteral("1")).value(QStringLiteral("name")),
              QStringLiteral("لطفاً نام سطح را وارد کنید"));
    EXPECT_EQ(loyalty::tierErrors(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("101")).value(QStringLiteral("percent")),
              QStringLiteral("درصد باید بین ۰ تا ۱۰۰ باشد"));
}

TEST(LoyaltySettingsTest, TiersKeepTheirKeyAndSortByThreshold)
{
    // With no existing key, one is built from the last argument, so a fixed number gives a
    // predictable "tier_1700000000123".
    const Json added = loyalty::makeTier(QStringLiteral(" VIP "), QStringLiteral("۵۰۰"), QStringLiteral("12.5"), std::nullopt, 1700000000123);
    EXPECT_EQ(added, (Json{{"key", "tier_1700000000123"}, {"name", "VIP"}, {"min_spend", 500}, {"percent", 12.5}}));
    // A key passed in is kept and the last argument has no effect on it, so an edited tier stays
    // the same tier even when its name changes.
    const Json edited = loyalty::makeTier(QStringLiteral("نقره"), QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("silver"), 1);
    EXPECT_EQ(edited["key"], "silver");
    EXPECT_FALSE(edited.contains("color"));

    // Received order stands until a change; then the whole list is ordered,
    // equal thresholds keeping their order.
    const Json received = Json::parse(R"([{"key": "b", "min_spend": 900}, {"key": "a", "min_spend": "100"},
        {"key": "c", "min_spend": 100}, {"key": "d"}])");
    // With nullopt the tier is added. The text "100" sorts as 100 and the missing threshold of d
    // as 0, so 900, 100, 100, 0 plus the new 100 come out as d, a, c, e, b.
    const Json sorted = loyalty::putTier(received, std::nullopt, Json{{"key", "e"}, {"min_spend", 100}});
    std::vector<std::string> keys;
    for (const Json& t : sorted)
        keys.push_back(t["key"]);
    EXPECT_EQ(keys, (std::vector<std::string>{"d", "a", "c", "e", "b"}));
    // With an index the entry is replaced, so the size stays four. The new b has threshold 0, ties
    // with d and stays ahead of it because it came first.
    const Json replaced = loyalty::putTier(received, 0, Json{{"key", "b"}, {"min_spend", 0}});
    EXPECT_EQ(replaced[0]["key"], "b");
    EXPECT_EQ(replaced.size(), 4u);
}

} // namespace
