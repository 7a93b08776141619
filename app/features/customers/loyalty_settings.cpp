/*
 * Turns the store's loyalty answer into a Settings value and a Settings value back into the body
 * of a save, and edits the tier table. Number fields stay text in between: read() fills them as
 * text, and body() parses them and gathers errors by key. For a tier, tierErrors() should pass
 * before makeTier(), whose result putTier() places and sorts. No state is kept between calls.
 */
#include "features/customers/loyalty_settings.h"

#include "features/customers/customer_record.h"

#include <cmath>

namespace orvanta::customers::loyalty {

namespace {

// A present key counts as on unless it is a boolean false, so null, 0 and the string "false" all
// give true. A missing key, or data that is no object, gives current.
bool onUnlessFalse(const Json& data, const char* key, bool current)
{
    const Json& value = json::field(data, key);
    if (!data.is_object() || !data.contains(key))
        return current;
    return !(value.is_boolean() && !value.get<bool>());
}

// The stricter counterpart: a present key is on only for a boolean true, so 1, "true" and null
// give false. Swapping the two readers would flip every switch stored as something other than a
// boolean.
bool onOnlyIfTrue(const Json& data, const char* key, bool current)
{
    if (!data.is_object() || !data.contains(key))
        return current;
    const Json& value = json::field(data, key);
    return value.is_boolean() && value.get<bool>();
}

// A null keeps the text already in field, as a missing key does; readText makes no such exception.
void readNumber(const Json& data, const char* key, QString& field)
{
    if (data.is_object() && data.contains(key) && !json::field(data, key).is_null())
        field = numberText(json::field(data, key));
}

void readText(const Json& data, const char* key, QString& field)
{
    if (data.is_object() && data.contains(key))
        field = json::text(data, key);
}

qint64 minSpendOf(const Json& tier)
{
    return customer_record::count(json::field(tier, "min_spend"));
}

} // namespace

// The initializer takes the place of the empty array in the struct, so a fresh Settings already
// has three tiers and read() has some to fall back on.
Settings::Settings()
    : tiers(defaultTiers())
{
}

Json defaultTiers()
{
    return Json::array({Json{{"key", "bronze"}, {"name", "برنزی"}, {"min_spend", 0}, {"percent", 3.0}},
                        Json{{"key", "silver"}, {"name", "نقره\u200Cای"}, {"min_spend", 3000000}, {"percent", 5.0}},
                        Json{{"key", "gold"}, {"name", "طلایی"}, {"min_spend", 10000000}, {"percent", 8.0}}});
}

QString numberText(const Json& value)
{
    if (value.is_number_float())
        return json::decimalText(value.get<double>());
    return json::text(value);
}

Settings read(const Json& data, Settings s)
{
    // The switches get fixed defaults, not the values in s: a missing wallet_enabled gives true
    // even when s had it off, while the number and text fields below keep what s holds.
    s.walletEnabled = onUnlessFalse(data, "wallet_enabled", true);
    s.smsNotifyEnabled = onUnlessFalse(data, "loyalty_sms_notify_enabled", true);
    s.loyaltyEnabled = onOnlyIfTrue(data, "loyalty_enabled", false);
    s.excludeDiscounted = onOnlyIfTrue(data, "loyalty_exclude_discounted", false);
    s.tiersEnabled = onOnlyIfTrue(data, "loyalty_tiers_enabled", false);
    s.expiryEnabled = onOnlyIfTrue(data, "loyalty_cashback_expiry_enabled", false);
    s.expiryNotifyEnabled = onOnlyIfTrue(data, "loyalty_cashback_expiry_notify_enabled", false);
    s.referralEnabled = onOnlyIfTrue(data, "referral_enabled", false);
    readNumber(data, "loyalty_cashback_percent", s.percent);
    readNumber(data, "loyalty_min_order_amount", s.minOrder);
    readNumber(data, "loyalty_max_cashback_per_order", s.maxCashback);
    readNumber(data, "loyalty_cashback_expiry_days", s.expiryDays);
    readNumber(data, "loyalty_cashback_expiry_notify_days_before", s.notifyDaysBefore);
    readNumber(data, "referral_reward_referrer", s.rewardReferrer);
    readNumber(data, "referral_reward_friend", s.rewardFriend);
    readText(data, "loyalty_cashback_expiry_notify_text", s.notifyText);
    readText(data, "loyalty_cashback_expired_text", s.expiredText);
    readText(data, "referral_invite_text", s.inviteText);
    const Json& tiers = json::field(data, "loyalty_tiers");
    // Entries that are no objects are dropped, and a list left empty by that, such as ["x", 5],
    // leaves s.tiers as it was. The stored order is kept, as sorting happens in putTier().
    if (tiers.is_array() && !tiers.empty()) {
        Json copy = Json::array();
        for (const Json& tier : tiers) {
            if (tier.is_object())
                copy.push_back(tier);
        }
        if (!copy.empty())
            s.tiers = std::move(copy);
    }
    return s;
}

QString notANumberMessage()
{
    return QStringLiteral("عدد معتبر وارد کنید.");
}

Body body(const Settings& s)
{
    Body out;
    // Blank text yields the fallback without an error. Text that customer_record::whole() refuses
    // yields the fallback too but records an error, so the body is complete either way and errors
    // must be checked before it is sent.
    auto whole = [&](const char* key, const QString& text, qint64 fallback) -> Json {
        if (text.trimmed().isEmpty())
            return fallback;
        if (const auto value = customer_record::whole(text))
            return *value;
        out.errors.insert(QString::fromLatin1(key), notANumberMessage());
        return fallback;
    };
    Json percent = 3.0;
    if (!s.percent.trimmed().isEmpty()) {
        if (const auto value = customer_record::decimal(s.percent))
            percent = *value;
        else
            out.errors.insert(QStringLiteral("loyalty_cashback_percent"), notANumberMessage());
    }
    Json& b = out.body;
    b = Json::object();
    b["wallet_enabled"] = s.walletEnabled;
    b["loyalty_enabled"] = s.loyaltyEnabled;
    b["loyalty_cashback_percent"] = percent;
    b["loyalty_min_order_amount"] = whole("loyalty_min_order_amount", s.minOrder, 0);
    b["loyalty_max_cashback_per_order"] = whole("loyalty_max_cashback_per_order", s.maxCashback, 0);
    b["loyalty_exclude_discounted"] = s.excludeDiscounted;
    b["loyalty_tiers_enabled"] = s.tiersEnabled;
    b["loyalty_tiers"] = s.tiers;
    b["loyalty_cashback_expiry_enabled"] = s.expiryEnabled;
    // The fallbacks here and below (30, 3, 50000, 30000) repeat the field defaults in Settings;
    // change them together, or a cleared field would save another number than a new form shows.
    b["loyalty_cashback_expiry_days"] = whole("loyalty_cashback_expiry_days", s.expiryDays, 30);
    b["loyalty_cashback_expiry_notify_enabled"] = s.expiryNotifyEnabled;
    b["loyalty_cashback_expiry_notify_days_before"] = whole("loyalty_cashback_expiry_notify_days_before", s.notifyDaysBefore, 3);
    b["loyalty_cashback_expiry_notify_text"] = s.notifyText.trimmed().toStdString();
    b["loyalty_cashback_expired_text"] = s.expiredText.trimmed().toStdString();
    b["referral_enabled"] = s.referralEnabled;
    b["referral_reward_referrer"] = whole("referral_reward_referrer", s.rewardReferrer, 50000);
    b["referral_reward_friend"] = whole("referral_reward_friend", s.rewardFriend, 30000);
    b["referral_invite_text"] = s.inviteText.trimmed().toStdString();
    b["loyalty_sms_notify_enabled"] = s.smsNotifyEnabled;
    return out;
}

QMap<QString, QString> tierErrors(const QString& name, const QString& minSpend, const QString& percent)
{
    QMap<QString, QString> errors;
    if (name.trimmed().isEmpty())
        errors.insert(QStringLiteral("name"), QStringLiteral("لطفاً نام سطح را وارد کنید"));
    if (minSpend.trimmed().isEmpty())
        errors.insert(QStringLiteral("min_spend"), QStringLiteral("لطفاً حداقل مبلغ خرید را وارد کنید"));
    else if (!customer_record::whole(minSpend))
        errors.insert(QStringLiteral("min_spend"), notANumberMessage());
    if (percent.trimmed().isEmpty()) {
        errors.insert(QStringLiteral("percent"), QStringLiteral("لطفاً درصد کشبک را وارد کنید"));
    } else {
        // Text that is no number gets the same message as a number out of range. Both ends are
        // allowed: 0 and 100 pass, 100.5 does not.
        const auto value = customer_record::decimal(percent);
        if (!value || *value < 0 || *value > 100)
            errors.insert(QStringLiteral("percent"), QStringLiteral("درصد باید بین ۰ تا ۱۰۰ باشد"));
    }
    return errors;
}

Json makeTier(const QString& name, const QString& minSpend, const QString& percent, const std::optional<QString>& key,
              qint64 nowMs)
{
    // A new tier's key comes from the clock: nowMs 1700000000000 gives tier_1700000000000. The
    // value_or zeros matter only when tierErrors() was not asked first.
    return Json{{"key", (key ? *key : QStringLiteral("tier_") + QString::number(nowMs)).toStdString()},
                {"name", name.trimmed().toStdString()},
                {"min_spend", customer_record::whole(minSpend).value_or(0)},
                {"percent", customer_record::decimal(percent).value_or(0.0)}};
}

Json putTier(Json tiers, std::optional<int> index, Json tier)
{
    if (!tiers.is_array())
        tiers = Json::array();
    if (index && *index >= 0 && *index < static_cast<int>(tiers.size()))
        tiers[static_cast<size_t>(*index)] = std::move(tier);
    else
        tiers.push_back(std::move(tier));
    // An insertion sort: stable, and a tier table is a handful of rows.
    Json sorted = Json::array();
    // Each tier walks back from the end past strictly greater thresholds. With 0, 3000000 and
    // 10000000 sorted, 5000000 steps over 10000000 and stops after 3000000. An equal threshold
    // stops the walk, so the later one lands behind it.
    for (Json& tier : tiers) {
        auto at = sorted.end();
        while (at != sorted.begin() && minSpendOf(*(at - 1)) > minSpendOf(tier))
            --at;
        sorted.insert(at, std::move(tier));
    }
    return sorted;
}

} // namespace orvanta::customers::loyalty
