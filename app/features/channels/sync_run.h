#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Reading a sync run (a sync-log record) as the shop-builder cards show it.
namespace orvanta::channels::sync_run {

// A run polled this long after it started is given up.
inline constexpr int giveUpMinutes = 25;

bool inProgress(const Json& run);
bool isPaused(const Json& run);

// The bar's value from 0 to 1; none for a moving bar (a run in progress or
// paused without numbers). A run that is over without numbers is full.
std::optional<double> progress(const Json& run);
// The caption under the bar.
QString caption(const Json& run);
// The snack bar of a run that ended (any status but paused).
QString finishedMessage(const Json& run);

// "started_at" as a moment, when it reads as one.
std::optional<QDateTime> startedAt(const Json& run);
// Whether whole minutes from start to now (both in UTC) reach the limit.
bool tooLong(const QDateTime& start, const QDateTime& now);

// The documentation page of a platform, under the knowledge base's root.
QString docsUrl(const QString& platform);

} // namespace orvanta::channels::sync_run
