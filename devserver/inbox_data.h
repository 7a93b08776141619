#pragma once

// The Instagram inbox of the sample backend: conversations with their
// messages, the assistant's pending replies, uploaded media and the inbox
// settings. Every function reads or changes server.data(): call it with
// server.mutex() held.

#include "dev_server.h"
#include "seed_routes.h"

#include <cstddef>
#include <regex>
#include <string>

namespace orvanta::devserver::inbox {

// Instagram lets a shop answer for 24 hours after the customer's last message;
// a chat whose window closes within the last 4 of them is "expiring".
inline constexpr long long windowMillis = 24LL * 3600 * 1000;
inline constexpr long long expiringAfterMillis = 20LL * 3600 * 1000;
inline constexpr std::size_t maxUploadBytes = 25u * 1024 * 1024;
inline constexpr std::size_t maxTextLength = 1000;
// The sample's long chat.
inline constexpr long long longChatId = 306;
inline constexpr int longChatMessages = 4000;

// Moves the sample's times to now and adds the generated chats, once per data set.
void seed(DevServer& server);

Json& conversations(DevServer& server);
Json* find(DevServer& server, long long storeId, long long id);

// Times of the inbox: ISO 8601 in UTC with milliseconds, so that texts sort
// as the times do.
std::string isoAt(long long millis);
long long millisOf(const std::string& iso);

// The conversation as the API lists it.
Json record(const Json& conversation, long long now);
bool canReply(const Json& conversation, long long now);
// The customer wrote last.
bool needsReply(const Json& conversation);
bool expiring(const Json& conversation, long long now);
std::string lastMessageAt(const Json& conversation);

// Appends a message with the next id; returns it.
Json& append(DevServer& server, Json& conversation, const std::string& direction, const std::string& type,
             const std::string& body, Json meta = nullptr);
// The word that stands for a kind of media in a chat ("تصویر" …).
std::string wordFor(const std::string& type);
// "image", "video", "audio" or "file" by a file's content type and name.
std::string typeOfUpload(const std::string& contentType, const std::string& filename);

// Keeps uploaded bytes and names the address they are served at.
std::string storeMedia(DevServer& server, const std::string& contentType, const std::string& bytes);

// What the service answers to a reply once the 24-hour window has closed.
inline constexpr const char* closedWindowText = "پنجره ۲۴ ساعته بسته است؛ تا مشتری دوباره پیام ندهد نمی‌توانید پاسخ دهید.";

// Runs `work(caller, conversation)` on the caller's conversation whose id is
// the path's first group, under the server's lock; 404 when the store has no
// such chat.
template<typename Work>
Reply withConversation(DevServer& server, const RecordedRequest& request, const std::smatch& match, Work work)
{
    std::lock_guard lock(server.mutex());
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    const auto id = idOf(Json(match[1].str()));
    Json* conversation = id ? find(server, storeIdOf(caller), *id) : nullptr;
    if (!conversation)
        return Reply::error(404, "گفتگو پیدا نشد.");
    return work(caller, *conversation);
}

} // namespace orvanta::devserver::inbox
