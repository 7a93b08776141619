/*
 * Builds the paths and bodies of the smart assistant's requests and reads the answers. The
 * coroutines hand back the answer of the ApiClient unread; pendingRepliesOf() and draftOf() then
 * turn it into usable values and accept an answer of another shape as empty. The client is held by
 * reference, so it must outlive a running task.
 */
#include "core/inbox/smart_assistant_requests.h"

#include "core/api/api_client.h"

#include <QUrl>

namespace orvanta::smart_assistant {

namespace {

const QString base = QStringLiteral("/channels/instagram/smart-assistant");

QString replyPath(qint64 replyId, const char* action)
{
    return base + QStringLiteral("/pending-replies/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(replyId)))
           + QLatin1Char('/') + QLatin1String(action);
}

} // namespace

Json pendingRepliesOf(const Json& answer)
{
    Json replies = Json::array();
    const Json& data = json::field(answer, "data");
    if (!data.is_array())
        return replies;
    for (const Json& item : data) {
        if (item.is_object())
            replies.push_back(item);
    }
    return replies;
}

QCoro::Task<Json> fetchPendingReplies(ApiClient& api, std::optional<qint64> conversationId)
{
    GetOptions options;
    if (conversationId)
        options.query = Query{{QStringLiteral("conversation_id"), QString::number(*conversationId)}};
    co_return co_await api.get(base + QStringLiteral("/pending-replies"), std::move(options));
}

QCoro::Task<Json> approve(ApiClient& api, qint64 replyId, std::optional<QString> editedText)
{
    // Starts as an object, because a default Json is null and approving without an edit must still
    // send {}.
    Json body = Json::object();
    if (editedText)
        body["text"] = editedText->trimmed().toStdString();
    co_return co_await api.post(replyPath(replyId, "approve"), std::move(body));
}

QCoro::Task<Json> reject(ApiClient& api, qint64 replyId)
{
    co_return co_await api.post(replyPath(replyId, "reject"));
}

Draft draftOf(const Json& answer)
{
    const Json& data = json::field(answer, "data");
    Draft draft;
    if (!data.is_object())
        return draft;
    draft.text = json::text(data, "draft").trimmed();
    // A missing or unreadable cost counts as 0; the text "12.5" reads as 12.5.
    draft.costToman = json::number(json::field(data, "cost_toman")).value_or(0);
    return draft;
}

// The texts are taken by value, so the coroutine owns them and does not depend on the caller's
// strings.
QCoro::Task<Json> requestDraft(ApiClient& api, QString customerText, QString channel, std::optional<qint64> conversationId)
{
    Json body{{"text", customerText.toStdString()}, {"channel", channel.toStdString()}};
    if (conversationId)
        body["conversation_id"] = *conversationId;
    co_return co_await api.post(base + QStringLiteral("/draft"), std::move(body));
}

} // namespace orvanta::smart_assistant
