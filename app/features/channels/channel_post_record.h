#pragma once

#include "core/json.h"

#include <QString>

// Reading a channel post record as the posts list shows it.
namespace orvanta::channels::channel_post {

enum class Status { draft, scheduled, published, failed };

// "draft" for a missing or unknown status.
Status statusOf(const Json& post);
QString statusCode(Status status);
// The badge: "پیش‌نویس", "زمان‌بندی‌شده", "منتشرشده", "خطا در ارسال".
QString badgeLabel(Status status);
// "منتشر شده در: …", "زمان ارسال: …" or "پیش‌نویس ذخیره‌شده".
QString dateLine(const Json& post);
// The title, "بدون عنوان" when it is null (an empty title stays empty).
QString title(const Json& post);

// The menu entries a post's status allows.
bool canPublishNow(Status status);
bool canCancelSchedule(Status status);

// The post's own path, its id encoded as one segment; empty without an id.
QString path(const Json& post, const QString& tail = {});

} // namespace orvanta::channels::channel_post
