#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orvanta {

class ApiClient;

// The smart assistant's requests shared by the inbox, its pending-replies
// sheet and the comment tools: replies it holds for approval, and a draft of
// an answer to a customer's text.
namespace smart_assistant {

// The pending replies of an answer's "data": its objects in server order
// (null or another shape is none).
Json pendingRepliesOf(const Json& answer);
// One conversation's pending replies, or every one without an id.
QCoro::Task<Json> fetchPendingReplies(ApiClient& api, std::optional<qint64> conversationId);
// Sends the reply: {} sends the assistant's own draft, {"text"} the edited
// text (trimmed; an emptied field sends an empty text for the server to refuse).
QCoro::Task<Json> approve(ApiClient& api, qint64 replyId, std::optional<QString> editedText);
QCoro::Task<Json> reject(ApiClient& api, qint64 replyId);

struct Draft
{
    QString text;      // trimmed; empty when the assistant had nothing
    double costToman = 0;
};
Draft draftOf(const Json& answer);
// channel: "dm" with the conversation's id, "comment_public" or "comment_private" without.
QCoro::Task<Json> requestDraft(ApiClient& api, QString customerText, QString channel, std::optional<qint64> conversationId);

} // namespace smart_assistant

} // namespace orvanta
