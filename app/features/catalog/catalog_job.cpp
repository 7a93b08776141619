/*
 * Takes a queued backend job from its id to the Persian text shown for it. A caller reads the id
 * out of the queueing answer, polls with it until the job ends, then asks whether it failed to
 * choose between the error message and one of the two reports. The functions keep no state; what
 * passes between them is the job's "data" object.
 */
#include "features/catalog/catalog_job.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/l10n/app_formatters.h"
#include "core/timings.h"

#include <QCoroTimer>
#include <QUrl>

namespace orvanta::catalog::catalog_job {

namespace {

constexpr int maxSampleErrors = 8;

// A count that is missing or does not read as a number becomes 0, which the "> 0" tests in the
// reports then leave out.
qint64 whole(const Json& object, const char* key)
{
    return json::wholePart(json::field(object, key)).value_or(0);
}

// Hands back the argument itself or one shared empty object, so fields can be read without a type
// check first; the reference must not outlive the argument.
const Json& objectOr(const Json& value)
{
    static const Json empty = Json::object();
    return value.is_object() ? value : empty;
}

} // namespace

qint64 idFrom(const Json& reply)
{
    // An id sent as text, such as "12", is refused like a missing one.
    const Json& id = json::field(json::field(json::field(reply, "data"), "job"), "id");
    const std::optional<qint64> read = id.is_number() ? json::wholePart(id) : std::nullopt;
    if (!read)
        throw ApiException(QStringLiteral("شناسه صف دریافت نشد."), 500);
    return *read;
}

OwnedTask<Json> poll(QObject* owner, ApiClient& api, qint64 id)
{
    Q_UNUSED(owner);
    const QString path = QStringLiteral("/catalog-jobs/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(id)));
    for (int attempt = 0; attempt < maxPolls; ++attempt) {
        // The first request goes out without a wait, so 180 polls hold at most 179 pauses.
        if (attempt > 0)
            co_await QCoro::sleepFor(AppTimings::current().catalogJobPoll);
        const Json reply = co_await api.get(path);
        // Copied out of the reply, which dies with this round. Without a "data" object neither
        // status matches and polling goes on.
        Json data = objectOr(json::field(reply, "data"));
        const QString status = json::text(data, "status");
        // A failed job is returned like a completed one, not thrown; the caller has to ask
        // failed().
        if (status == QLatin1String("completed") || status == QLatin1String("failed"))
            co_return data;
    }
    throw ApiException(QStringLiteral("زمان انتظار صف به پایان رسید."), 408);
}

bool failed(const Json& job)
{
    return json::text(job, "status") == QLatin1String("failed");
}

QString errorMessage(const Json& job, const QString& fallback)
{
    // Null brings the fallback; an empty message is passed on as it is.
    const Json& message = json::field(job, "error_message");
    return message.is_null() ? fallback : json::text(message);
}

QString priceChangeReport(const Json& job)
{
    const Json& result = objectOr(json::field(job, "result"));
    // The updated count stays even at 0, while the others need a positive count: updated 12,
    // skipped 2 and no pushes give two parts.
    QStringList parts{AppFormatters::integer(whole(result, "updated")) + QStringLiteral(" وریانت به\u200cروز شد")};
    if (const qint64 skipped = whole(result, "skipped"); skipped > 0)
        parts << AppFormatters::integer(skipped) + QStringLiteral(" بدون تغییر");
    if (const qint64 pushed = whole(result, "push_ok"); pushed > 0)
        parts << AppFormatters::integer(pushed) + QStringLiteral(" به وردپرس");
    if (const qint64 pushFailed = whole(result, "push_failed"); pushFailed > 0)
        parts << AppFormatters::integer(pushFailed) + QStringLiteral(" خطای وردپرس");
    QString text = AppFormatters::joined(parts);
    const Json& errors = json::field(result, "errors");
    // front() needs a non-empty array, so the emptiness test comes before it.
    if (errors.is_array() && !errors.empty() && errors.front().is_object())
        text += QLatin1Char('\n') + json::text(errors.front(), "message");
    return text;
}

ImportReport importReport(const Json& job)
{
    const Json& result = objectOr(json::field(job, "result"));
    ImportReport report;
    report.counts << QStringLiteral("به\u200cروز شد: ") + AppFormatters::integer(whole(result, "updated"))
                  << QStringLiteral("بدون تغییر: ") + AppFormatters::integer(whole(result, "unchanged"))
                  << QStringLiteral("ناموفق: ") + AppFormatters::integer(whole(result, "failed"));
    const qint64 pushed = whole(result, "push_ok");
    const qint64 pushFailed = whole(result, "push_failed");
    // With 0 pushed and 3 failed both lines appear; with both at 0 the group stays empty.
    if (pushed > 0 || pushFailed > 0) {
        report.wordpress << QStringLiteral("ارسال به وردپرس: ") + AppFormatters::integer(pushed) + QStringLiteral(" موفق");
        if (pushFailed > 0)
            report.wordpress << QStringLiteral("خطای وردپرس: ") + AppFormatters::integer(pushFailed);
    }
    const Json& errors = json::field(result, "errors");
    if (errors.is_array()) {
        for (const Json& error : errors) {
            if (!error.is_object())
                continue;
            // Counts the lines already written, so entries skipped above do not use up the eight.
            if (report.errors.size() >= maxSampleErrors)
                break;
            const Json& row = json::field(error, "row");
            QString line = QStringLiteral("ردیف ") + (row.is_null() ? QStringLiteral("—") : json::text(row));
            const Json& variant = json::field(error, "variant_id");
            if (!variant.is_null())
                line += QStringLiteral(" (وریانت ") + json::text(variant) + QLatin1Char(')');
            line += QStringLiteral(": ") + json::text(error, "message");
            report.errors << line;
        }
    }
    return report;
}

} // namespace orvanta::catalog::catalog_job
