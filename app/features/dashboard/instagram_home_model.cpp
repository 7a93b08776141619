/*
 * Turns the JSON records behind the Instagram home into plain values: the channel, badge texts,
 * card rows and warning lines. The functions hold no state and depend only on their arguments.
 * Flags and counts are type-checked before use, so a missing or mistyped flag reads as off and
 * such a count as absent. featureEnabled() is the shared test under the badges and the card rows;
 * automationRows() first takes the features map through featuresOf() and then asks the smaller
 * functions for each row's state and detail.
 */
#include "features/dashboard/instagram_home_model.h"
#include "features/dashboard/fa_text.h"

#include "core/l10n/instagram_copy.h"

#include <algorithm>
#include <cmath>

namespace orvanta::dashboard::instagram_home {

namespace {

QString active()
{
    return fa(u"فعال");
}

} // namespace

ChannelInfo instagramChannel(const Json& channels)
{
    ChannelInfo info;
    if (!channels.is_array())
        return info;
    for (const Json& item : channels) {
        if (!item.is_object() || json::text(item, "type") != u"instagram")
            continue;
        // The loop goes on after a match, and each match overwrites all three fields. A username
        // from an earlier item therefore never stays beside the record of a later one.
        info.record = item;
        const Json& activeFlag = json::field(item, "is_active");
        // Only a JSON true connects the channel; 1 or "true" does not.
        info.connected = activeFlag.is_boolean() && activeFlag.get<bool>();
        const Json& name = json::field(json::field(item, "config"), "instagram_username");
        info.username = name.is_string() ? std::optional<QString>(json::text(name)) : std::nullopt;
    }
    return info;
}

std::optional<qint64> tourUserId(const Json& user)
{
    const Json& id = json::field(user, "id");
    // An id such as 12 passes, while "12" or 12.0 gives no id.
    if (!id.is_number_integer() && !id.is_number_unsigned())
        return std::nullopt;
    return json::integer(id);
}

bool featureEnabled(const Json& features, const char* key)
{
    const Json& entry = json::field(features, key);
    const Json& on = json::field(entry, "enabled");
    // The entry itself must be a map and its flag a boolean, so a feature given as a bare true
    // counts as off.
    return entry.is_object() && on.is_boolean() && on.get<bool>();
}

std::optional<QString> ruleBadge(const Json& features, const char* key)
{
    if (!featureEnabled(features, key))
        return std::nullopt;
    const Json& count = json::field(json::field(features, key), "rules_count");
    const std::optional<qint64> n = count.is_number() ? json::wholePart(count) : std::nullopt;
    // A feature that is on but has no usable count, or a count below 1, still gets the plain
    // badge. A count of 3 gives the number followed by the suffix.
    if (!n || *n < 1)
        return active();
    return QString::number(*n) + fa(u" قانون");
}

std::optional<QString> featureBadge(const Json& features, const char* key)
{
    return featureEnabled(features, key) ? std::optional<QString>(active()) : std::nullopt;
}

std::optional<QString> engageBadge(const Json& features)
{
    return featureEnabled(features, "story_reply") || featureEnabled(features, "lead_form")
        ? std::optional<QString>(active())
        : std::nullopt;
}

std::optional<QString> ruleCount(bool isFa, const Json& features, const char* key)
{
    const Json& entry = json::field(features, key);
    const Json& count = json::field(entry, "rule_count");
    // Unlike ruleBadge(), this does not ask whether the feature is on and does not hide zero: 0
    // gives "0 keywords", 1 gives "1 keyword", and only an unusable count gives nothing.
    const std::optional<qint64> whole = entry.is_object() && count.is_number() ? json::wholePart(count) : std::nullopt;
    if (!whole)
        return std::nullopt;
    return QString::number(*whole) + (isFa ? fa(u" کلیدواژه") : *whole == 1 ? QStringLiteral(" keyword") : QStringLiteral(" keywords"));
}

namespace {

// A missing map or an unusable count becomes 0, so callers need only compare numbers.
qint64 activeForms(const Json& features)
{
    const Json& forms = json::field(features, "forms");
    const Json& count = json::field(forms, "active_count");
    if (!forms.is_object() || !count.is_number())
        return 0;
    return json::wholePart(count).value_or(0);
}

} // namespace

bool storyOrFormsActive(const Json& features)
{
    return featureEnabled(features, "story_automation") || activeForms(features) > 0;
}

std::optional<QString> engageDetail(bool isFa, const Json& features)
{
    // The detail speaks of forms alone. With story automation on and no active form, the row is on
    // but shows no detail.
    const qint64 forms = activeForms(features);
    if (forms < 1)
        return std::nullopt;
    return QString::number(forms) + (isFa ? fa(u" فرم فعال") : forms == 1 ? QStringLiteral(" active form") : QStringLiteral(" active forms"));
}

Json featuresOf(const Json& status)
{
    const Json& features = json::field(status, "features");
    // The result is a copy, and the empty map in place of a bad one lets automationRows() run
    // unchanged with its features off.
    return features.is_object() ? features : Json::object();
}

QList<FeatureRow> automationRows(const Json& status, bool isFa)
{
    const Json features = featuresOf(status);
    // The English text goes through fromLatin1, so it must stay within Latin-1; the Persian text
    // is UTF-16.
    auto pick = [isFa](const char16_t* f, const char* e) { return isFa ? fa(f) : QString::fromLatin1(e); };
    // The initialisers follow the field order of FeatureRow. "engage" is a row key only: its state
    // is put together from story automation and forms. Several rows share the selfServeCheckout
    // route, so a route does not identify a row; the key does.
    return {
        {"self_serve", InstagramCopy::checkout(), featureEnabled(features, "self_serve"), std::nullopt,
         RouteId::selfServeCheckout},
        {"welcome", pick(u"خوش\u200Cآمد اولین دایرکت", "First-DM welcome"), featureEnabled(features, "welcome"),
         std::nullopt, RouteId::selfServeCheckout},
        {"dm_automation", pick(u"پاسخ کلیدواژه دایرکت", "DM keyword replies"), featureEnabled(features, "dm_automation"),
         ruleCount(isFa, features, "dm_automation"), RouteId::dmAutomation},
        {"comment_automation", InstagramCopy::commentToDm(), featureEnabled(features, "comment_automation"),
         ruleCount(isFa, features, "comment_automation"), RouteId::commentToDm},
        {"fuzzy_search", pick(u"جستجوی خودکار محصول", "Auto product search"), featureEnabled(features, "fuzzy_search"),
         std::nullopt, RouteId::selfServeCheckout},
        {"engage", pick(u"استوری / فرم / ویترین", "Story / form / showcase"), storyOrFormsActive(features),
         engageDetail(isFa, features), RouteId::instagramEngage},
        {"smart_assistant", InstagramCopy::smartAssistant(), featureEnabled(features, "smart_assistant"), std::nullopt,
         RouteId::smartAssistant},
    };
}

QStringList automationWarnings(const Json& status)
{
    QStringList lines;
    const Json& warnings = json::field(status, "warnings");
    if (!warnings.is_array())
        return lines;
    for (const Json& w : warnings) {
        // Items that are not maps are skipped; a map adds its line without a check on what the
        // message holds.
        if (w.is_object())
            lines.append(json::text(w, "message"));
    }
    return lines;
}

} // namespace orvanta::dashboard::instagram_home
