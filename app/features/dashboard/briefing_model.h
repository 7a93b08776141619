#pragma once

#include "core/json.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// What the briefing sheet reads out of a briefing.
namespace orvanta::dashboard::briefing {

// The reply's "data" when it is there and not null, else the reply itself;
// none when the reply (or its record) is not a map.
std::optional<Json> record(const Json& reply);
QString title(const Json& record);
// "🔍 ممیزی انبار" for the Friday stock audit, the morning brief otherwise.
QString chipText(const Json& record);
// An ISO time as date, hour and minute (its first 16 characters).
QString createdAtText(const Json& record);
// Whole numbers with "," between groups of three, ASCII digits; text as it is.
QString formatNumber(const Json& value);

struct Metric
{
    QString key;
    QString label;
    QString value;
    QString icon;
    QColor color;
};
QList<Metric> metrics(const Json& metricsMap);

struct Action
{
    QString title;
    QString description;
    bool high = false;
};
QList<Action> actions(const Json& suggested);

} // namespace orvanta::dashboard::briefing
