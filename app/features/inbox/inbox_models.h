#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace orvanta {
class AppLocalizations;
}

// How the inbox reads its records. Conversations and messages stay the JSON
// objects the backend sent; these read them tolerantly and merge them.
namespace orvanta::inbox {

// --- A conversation ---

// The id, when it is an integer id; a conversation without one is left out.
std::optional<qint64> conversationId(const Json& conversation);
// The customer object, or null.
const Json& customerOf(const Json& conversation);
std::optional<qint64> customerId(const Json& conversation);
// The list's title: the trimmed name, else "@" and the trimmed username, else "مشتری" / "Customer".
QString listTitle(const Json& conversation, const AppLocalizations& l10n);
// The first user-perceived character of a title; empty for an empty title.
QString avatarLetter(const QString& title);
// The profile picture's reference, empty when none.
QString profilePicture(const Json& conversation);
// Unread inbound messages: null or missing is 0, a fraction is cut, never negative.
qint64 unreadCount(const Json& conversation);
bool isInstagram(const Json& conversation);
// Instagram lets the shop answer only while the 24-hour window is open; other channels always.
bool canReply(const Json& conversation);
bool automationPaused(const Json& conversation);
bool selfServeActive(const Json& conversation);
QString lastMessageAt(const Json& conversation);

// --- The list ---

qint64 unreadTotal(const Json& conversations);
// The first row's last message time: the poll's cursor.
QString newestMessageAt(const Json& conversations);
// A poll's changes laid over the rows: a known id replaced in place, a new
// one added, then newest first by last message time (as text); no row is
// ever removed. Items without an id are left out.
Json mergeConversations(const Json& current, const Json& delta);
// The rows whose customer name, username or preview holds the search
// (trimmed, case ignored); every row for an empty search.
Json searched(const Json& conversations, const QString& search);

// --- Messages ---

// Any integer id: the panel's temporary messages have negative ones.
std::optional<qint64> messageId(const Json& message);
bool isOutbound(const Json& message);
// meta.url, else the first attachment's payload.url or url; none when empty.
std::optional<QString> mediaUrl(const Json& message);
bool isMedia(const Json& message);
bool isVideo(const Json& message);
// Words that stand for media rather than a caption ("تصویر", "image" …; in
// English also "Photo", "Video", "Audio" and "File").
bool isPlaceholderWord(const QString& body, bool english);
bool showsCaption(const Json& message, bool english);
// "AI", the tokens and the cost of an assistant's reply; none for other messages.
std::optional<QString> aiUsageLine(const Json& message, const AppLocalizations& l10n);
// The id of the last message the server gave (a positive id): the poll asks after it.
std::optional<qint64> pollCursor(const Json& messages);
// The received messages whose ids are not among the current ones, in order.
Json unseenMessages(const Json& current, const Json& received);
// The trimmed body of the newest inbound message that has text (a voice
// note's "audio" does not count).
std::optional<QString> lastInboundText(const Json& messages);
// The messages with the temporary one replaced, and any other copy of the
// replacement's id (a poll may have brought it first) dropped.
Json withReplacement(const Json& messages, qint64 temporaryId, Json replacement);
Json withoutMessage(const Json& messages, qint64 id);
// A plain decimal count in the language's digits.
QString plainCount(qint64 value, const AppLocalizations& l10n);

} // namespace orvanta::inbox
