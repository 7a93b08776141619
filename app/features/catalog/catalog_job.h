#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanta {
class ApiClient;
} // namespace orvanta

namespace orvanta::catalog {

// A price change or a spreadsheet upload the backend queued: its id comes
// with the answer that queued it, and the list polls it until it ends.
namespace catalog_job {

inline constexpr int maxPolls = 180;

// "data" → "job" → "id" cut to a whole number; throws ApiException
// ("شناسه صف دریافت نشد.", 500) when it is missing.
qint64 idFrom(const Json& reply);

// Polls "/catalog-jobs/<id>" one request at a time, the first at once and
// the next one interval after each answer, until "status" is "completed"
// or "failed", and completes with that "data". A failed poll throws its
// ApiException; no end within maxPolls throws ApiException
// ("زمان انتظار صف به پایان رسید.", 408). The poll belongs to its owner:
// it stops when the owner goes (the job goes on on the backend).
OwnedTask<Json> poll(QObject* owner, ApiClient& api, qint64 id);

bool failed(const Json& job);
// The job's "error_message", or the fallback when it has none.
QString errorMessage(const Json& job, const QString& fallback);

// A finished price change: "۱۲ وریانت به‌روز شد · ۲ بدون تغییر …" and the
// first error's message on a line of its own.
QString priceChangeReport(const Json& job);

// The lines of an upload's result dialog, in order; an empty text stands
// for the gap before a group.
struct ImportReport
{
    QStringList counts;
    QStringList wordpress;
    QStringList errors; // at most eight
};
ImportReport importReport(const Json& job);

} // namespace catalog_job

} // namespace orvanta::catalog
