#pragma once

#include "core/json.h"
#include "core/widgets/routes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the Instagram home and its automation card read out of their records.
namespace orvanta::dashboard::instagram_home {

struct ChannelInfo
{
    bool connected = false;
    std::optional<QString> username;
    std::optional<Json> record;
};
// The store's Instagram channel in the "/channels" list: the last "instagram"
// item wins.
ChannelInfo instagramChannel(const Json& channels);

// The user id a tour is kept under: an integer id only.
std::optional<qint64> tourUserId(const Json& user);

// An entry of `features` that is a map whose "enabled" is exactly true.
bool featureEnabled(const Json& features, const char* key);

// Badges of the tool tiles; none when no badge is due. They read
// "rules_count", "story_reply" and "lead_form".
std::optional<QString> ruleBadge(const Json& features, const char* key);
std::optional<QString> featureBadge(const Json& features, const char* key);
std::optional<QString> engageBadge(const Json& features);

// The automation card reads "rule_count", "story_automation" and "forms".
std::optional<QString> ruleCount(bool fa, const Json& features, const char* key);
bool storyOrFormsActive(const Json& features);
std::optional<QString> engageDetail(bool fa, const Json& features);

struct FeatureRow
{
    QString key;
    QString label;
    bool on = false;
    std::optional<QString> detail;
    RouteId route;
};
// The seven rows of the automation card, in order.
QList<FeatureRow> automationRows(const Json& status, bool fa);
// One line per warning that is a map.
QStringList automationWarnings(const Json& status);

// The features map of an automation status (empty when it is not a map).
Json featuresOf(const Json& status);

} // namespace orvanta::dashboard::instagram_home
