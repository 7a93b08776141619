/*
 * Turns the loose JSON of one sync run into what a card or a snack bar shows: a bar value, texts
 * and a time limit. The functions read the record they are given and keep nothing of it between
 * calls; progress fields of another type count as absent. The bar and the caption share counts(),
 * so both rest on the same two fields unless the backend sends a ratio, which the bar prefers.
 */
#include "features/channels/sync_run.h"

#include "config/app_config.h"
#include "core/l10n/app_formatters.h"

#include <QStringList>

#include <cmath>

namespace orvanta::channels::sync_run {

namespace {

// A number in its plain form (as the backend wrote it, whole numbers without
// a fraction), in the screen's digits.
QString shown(double value)
{
    const QString plain = json::decimalText(value);
    return AppFormatters::isFa() ? AppFormatters::toFaDigits(plain) : plain;
}

std::optional<double> realNumber(const Json& run, const char* key)
{
    const Json& value = json::field(run, key);
    if (!value.is_number())
        return std::nullopt;
    return json::number(value);
}

// The counts of a run, when its total is a number above 0 and its current a number.
std::optional<std::pair<double, double>> counts(const Json& run)
{
    const std::optional<double> total = realNumber(run, "progress_total");
    const std::optional<double> current = realNumber(run, "progress_current");
    if (!total || *total <= 0 || !current)
        return std::nullopt;
    return std::pair{*current, *total};
}

} // namespace

// Compares with the boolean itself, so a text such as "true" does not count as running.
bool inProgress(const Json& run)
{
    return json::field(run, "in_progress") == Json(true);
}

bool isPaused(const Json& run)
{
    return json::field(run, "status") == Json("paused");
}

std::optional<double> progress(const Json& run)
{
    if (const std::optional<double> ratio = realNumber(run, "progress_ratio"))
        return std::clamp(*ratio, 0.0, 1.0);
    // The total is above 0 here, so the division holds: 30 of 120 gives 0.25, and 130 of 120 is
    // clamped to 1.
    if (const auto c = counts(run))
        return std::clamp(c->first / c->second, 0.0, 1.0);
    if (inProgress(run) || isPaused(run))
        return std::nullopt;
    return 1.0;
}

QString caption(const Json& run)
{
    QString text;
    if (json::field(run, "status") == Json("queued")) {
        text = QStringLiteral("در نوبت همگام\u200Cسازی؛ به\u200Cزودی شروع می\u200Cشود. اگر چند دقیقه همین\u200Cطور ماند، سرویس "
                              "همگام\u200Cسازی کار نمی\u200Cکند و محصولی ذخیره نمی\u200Cشود؛ به پشتیبانی خبر دهید.");
    } else {
        text = json::text(run, "message");
        if (text.isEmpty())
            text = QStringLiteral("در حال همگام\u200Cسازی…");
    }
    if (const auto c = counts(run))
        text += QStringLiteral(" (") + shown(c->first) + QStringLiteral(" / ") + shown(c->second) + QStringLiteral(")");
    return text;
}

QString finishedMessage(const Json& run)
{
    const QString message = json::text(run, "message");
    if (json::field(run, "status") == Json("failed"))
        return message.isEmpty() ? QStringLiteral("همگام\u200Cسازی ناموفق بود.") : message;
    // A count that gives no number is shown as 0, so the sentence stays whole.
    auto count = [&](const char* key) { return shown(json::number(json::field(run, key)).value_or(0)); };
    QString text = QStringLiteral("همگام\u200Cسازی انجام شد — ") + count("imported") + QStringLiteral(" جدید، ")
        + count("updated") + QStringLiteral(" به\u200Cروز");
    if (!message.isEmpty())
        text += QLatin1Char('\n') + message;
    return text;
}

std::optional<QDateTime> startedAt(const Json& run)
{
    return AppFormatters::tryParseDate(json::field(run, "started_at"));
}

bool tooLong(const QDateTime& start, const QDateTime& now)
{
    const qint64 seconds = start.toUTC().secsTo(now.toUTC());
    // Integer division drops the seconds: 1499 s is 24 minutes and goes on, 1500 s is 25 and is
    // too long. A start later than now gives a negative number and does not reach the limit.
    return seconds / 60 >= giveUpMinutes;
}

QString docsUrl(const QString& platform)
{
    static const QStringList known{QStringLiteral("mixin"), QStringLiteral("shopfa"), QStringLiteral("portal"),
                                   QStringLiteral("sazito")};
    // All trailing slashes go, so the joined path has just one before "channels"; a platform not
    // in the list gets the bare root.
    QString root = AppConfig::knowledgeBaseUri().toString();
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return known.contains(platform) ? root + QStringLiteral("/channels/") + platform : root;
}

} // namespace orvanta::channels::sync_run
