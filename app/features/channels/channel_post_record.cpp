/*
 * Turns a post's JSON record into the values the list needs: a status, display texts, the
 * permitted actions and a request path. statusOf() is the entry point for the rest, since the
 * badge, the date line and the two permission checks all work from its Status. The functions keep
 * no state, and fields that can't be used lead to a fallback instead of an error.
 */
#include "features/channels/channel_post_record.h"

#include "core/l10n/app_formatters.h"

#include <QUrl>

namespace orvanta::channels::channel_post {

// Compares whole JSON values, so a status that isn't a string, such as a number, matches nothing
// and ends as draft.
Status statusOf(const Json& post)
{
    const Json& status = json::field(post, "status");
    if (status == Json("scheduled"))
        return Status::scheduled;
    if (status == Json("published"))
        return Status::published;
    if (status == Json("failed"))
        return Status::failed;
    return Status::draft;
}

// The reverse of statusOf() for the four statuses; the two spellings must stay in step.
QString statusCode(Status status)
{
    switch (status) {
    case Status::scheduled:
        return QStringLiteral("scheduled");
    case Status::published:
        return QStringLiteral("published");
    case Status::failed:
        return QStringLiteral("failed");
    case Status::draft:
        break;
    }
    return QStringLiteral("draft");
}

QString badgeLabel(Status status)
{
    switch (status) {
    case Status::published:
        return QStringLiteral("منتشرشده");
    case Status::scheduled:
        return QStringLiteral("زمان\u200Cبندی\u200Cشده");
    case Status::failed:
        return QStringLiteral("خطا در ارسال");
    case Status::draft:
        break;
    }
    return QStringLiteral("پیش\u200Cنویس");
}

// The date is read from the field that belongs to the status. A failed post, or a published or
// scheduled one whose date doesn't parse, drops through to the saved-draft line.
QString dateLine(const Json& post)
{
    const Status status = statusOf(post);
    if (status == Status::published) {
        if (const auto when = AppFormatters::tryParseDate(json::field(post, "published_at")))
            return QStringLiteral("منتشر شده در: ") + AppFormatters::jalaliDateTime(when);
    } else if (status == Status::scheduled) {
        if (const auto when = AppFormatters::tryParseDate(json::field(post, "scheduled_at")))
            return QStringLiteral("زمان ارسال: ") + AppFormatters::jalaliDateTime(when);
    }
    return QStringLiteral("پیش\u200Cنویس ذخیره\u200Cشده");
}

QString title(const Json& post)
{
    const Json& value = json::field(post, "title");
    return value.is_null() ? QStringLiteral("بدون عنوان") : json::text(value);
}

// Scheduled and failed posts qualify as well as drafts, so a failed one can be sent again.
bool canPublishNow(Status status)
{
    return status != Status::published;
}

bool canCancelSchedule(Status status)
{
    return status == Status::scheduled;
}

// The tail is appended as it stands, so it must bring its own slash: id 42 with "/publish" gives
// "/channel-posts/42/publish". Without a readable id the tail is dropped too, and callers have to
// check for an empty result.
QString path(const Json& post, const QString& tail)
{
    const std::optional<qint64> id = json::readId(json::field(post, "id"));
    if (!id)
        return {};
    return QStringLiteral("/channel-posts/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(*id))) + tail;
}

} // namespace orvanta::channels::channel_post
