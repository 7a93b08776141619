// The Instagram inbox as the real service serves it: the conversation list
// with its filters and change cursor, one conversation's messages, sends of
// text and media (refused once the messaging window closed), the assistant's
// usage, drafts and pending replies, resuming the automation, a support
// ticket from a chat, and the inbox settings.
#include "inbox_data.h"
#include "seed_routes.h"
#include "web_store_data.h"

#include <algorithm>
#include <iterator>

namespace orvanta::devserver {

namespace {

using inbox::conversations;

// Numbers come back as their JSON text, 40 as "40", so a value sent as a number still compares as
// text. Other types, null and missing keys give an empty string. The result isn't trimmed; callers
// that need that do it themselves.
std::string textOf(const Json& object, const char* key)
{
    const Json& value = object.is_object() ? object.value(key, Json()) : Json();
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number())
        return value.dump();
    return {};
}

// Runs `work` on the caller's conversation of the path (its id in match[1]).
Reply listConversations(DevServer& server, const RecordedRequest& request)
{
    // The filters add up: a chat has to pass each one the request sets. The lock covers the whole
    // pass because the loop reads the stored chats by reference.
    std::lock_guard lock(server.mutex());
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    // Taken once, so the expiring filter and the records judge the chats by the same instant.
    const long long now = nowMillis();
    const auto channel = request.queryValue("channel");
    const bool needsReply = request.queryValue("needs_reply").value_or("") == "1";
    const bool expiring = request.queryValue("window").value_or("") == "expiring";
    const std::string after = request.queryValue("updated_after").value_or("");
    Json list = Json::array();
    for (const Json& conversation : conversations(server)) {
        if (!ofStore(conversation, caller))
            continue;
        if (channel && !channel->empty() && textOf(conversation, "channel") != *channel)
            continue;
        if (needsReply && !inbox::needsReply(conversation))
            continue;
        if (expiring && !inbox::expiring(conversation, now))
            continue;
        // Times are compared as text, which gives time order as long as the stamps share one
        // format and zone. The test is strict: a chat whose last message has the cursor's very
        // time isn't listed.
        if (!after.empty() && !(inbox::lastMessageAt(conversation) > after))
            continue;
        list.push_back(inbox::record(conversation, now));
    }
    // Newest first; chats of the same time keep their order.
    std::vector<std::pair<std::string, size_t>> order;
    // Sorts pairs of time and position rather than the records themselves. With times 10, 12 and
    // 10 at positions 0, 1 and 2, the order becomes 1, 0, 2. A record without a time gets an empty
    // string and comes last.
    for (size_t i = 0; i < list.size(); ++i)
        order.emplace_back(list[i].value("last_message_at", std::string()), i);
    // std::sort doesn't keep the order of equal elements, so equal times are settled by position.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    Json sorted = Json::array();
    // Each position occurs once in the order, so no record is read again after it was moved out.
    for (const auto& [time, index] : order)
        sorted.push_back(std::move(list[index]));
    return Reply::json(Json{{"data", sorted}});
}

// Removes the caller's chats, of one channel if the request names one, and keeps those of other
// stores. A role other than owner or admin is refused before anything is touched.
Reply clearConversations(DevServer& server, const RecordedRequest& request)
{
    std::lock_guard lock(server.mutex());
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    if (caller.role != "owner" && caller.role != "admin")
        return Reply::error(403, "فقط مالک یا مدیر فروشگاه می‌تواند تاریخچه را پاک کند.");
    const auto channel = request.queryValue("channel");
    Json& list = conversations(server);
    // Counted before the list is replaced: with 7 chats of which 4 are kept, deleted is 7 - 4 = 3.
    const auto before = list.size();
    Json kept = Json::array();
    for (Json& conversation : list) {
        if (ofStore(conversation, caller) && (!channel || channel->empty() || textOf(conversation, "channel") == *channel))
            continue;
        // Moving leaves an emptied element behind in the old list, which is replaced as a whole
        // right after the loop.
        kept.push_back(std::move(conversation));
    }
    list = std::move(kept);
    return Reply::json(Json{{"message", "تاریخچه پاک شد."}, {"data", Json{{"deleted", before - list.size()}}}});
}

// The messages after a cursor (all without one); reading marks the chat read.
Reply messagesOf(const RecordedRequest& request, Json& conversation)
{
    // Stays 0 without a cursor, and messages with an id above 0 then pass. A message without an id
    // counts as 0 and is left out.
    long long after = 0;
    if (const auto text = request.queryValue("after_id"); text && !text->empty()) {
        // Text that idOf can't read is refused only if it holds something besides digits and minus
        // signs: "abc" is an error, while "-5" goes on as 0 and lists from the start.
        const auto value = idOf(Json(*text));
        // An id the server never gave (zero, negative) is no cursor.
        if (!value && text->find_first_not_of("-0123456789") != std::string::npos)
            return Reply::validation("after_id", "شناسه پیام نامعتبر است.");
        after = value.value_or(0);
    }
    Json list = Json::array();
    for (const Json& message : conversation["messages"]) {
        if (message.value("id", 0LL) > after)
            list.push_back(message);
    }
    // Done even when the cursor yields nothing new, so a client that polls an open chat keeps its
    // unread count at 0.
    conversation["unread_count"] = 0;
    return Reply::json(Json{{"data", list}});
}

// The checks run in the order body, length, window, and the chat is changed after the last one, so
// a refused send leaves neither a message nor a pause behind.
Reply sendText(DevServer& server, const RecordedRequest& request, Json& conversation)
{
    const std::string body = trimmed(textOf(request.json(), "body"));
    if (body.empty())
        return Reply::validation("body", "متن پیام الزامی است.");
    // size() counts bytes and a UTF-8 character takes at most four, so no text within the
    // character limit is refused here.
    if (body.size() > inbox::maxTextLength * 4)
        return Reply::validation("body", "متن پیام حداکثر ۱۰۰۰ نویسه است.");
    if (!inbox::canReply(conversation, nowMillis()))
        return Reply::error(422, inbox::closedWindowText);
    // Staff answering from the inbox pauses the automatic replies of the chat.
    conversation["automation_paused"] = true;
    const Json message = inbox::append(server, conversation, "outbound", "text", body);
    return Reply::json(Json{{"message", "ارسال شد."}, {"data", message}}, 201);
}

Reply sendMedia(DevServer& server, const RecordedRequest& request, Json& conversation)
{
    const RecordedRequest::Part* file = nullptr;
    std::string caption;
    // The first part named file is used and later ones are ignored, while for caption the last one
    // wins. The pointer stays valid because request.parts isn't changed during the call.
    for (const RecordedRequest::Part& part : request.parts) {
        if (part.name == "file" && !file)
            file = &part;
        else if (part.name == "caption")
            caption = trimmed(part.content);
    }
    if (!file || file->content.empty())
        return Reply::validation("file", "فایلی فرستاده نشد.");
    if (file->content.size() > inbox::maxUploadBytes)
        return Reply::validation("file", "حجم فایل حداکثر ۲۵ مگابایت است.");
    // Checked before storeMedia, so a refused send leaves no stored file behind.
    if (!inbox::canReply(conversation, nowMillis()))
        return Reply::error(422, inbox::closedWindowText);
    const std::string type = inbox::typeOfUpload(file->contentType, file->filename);
    const std::string url = inbox::storeMedia(server, file->contentType, file->content);
    conversation["automation_paused"] = true;
    // Kept as a copy of its own, because a caption is appended to the same chat afterwards and the
    // reply still has to return the media message. The caption's message isn't part of that reply.
    const Json message = inbox::append(server, conversation, "outbound", type, inbox::wordFor(type),
                                       Json{{"url", url}, {"filename", file->filename}});
    // Instagram takes a caption as a message of its own after the media.
    if (!caption.empty())
        inbox::append(server, conversation, "outbound", "text", caption);
    return Reply::json(Json{{"message", "ارسال شد."}, {"data", message}}, 201);
}

// Adds up the messages whose meta names smart_assistant as the source. conversation is const, so
// operator[] can't add a missing key and messages has to exist.
Reply usageOf(const Json& conversation)
{
    long long replies = 0, input = 0, output = 0;
    double cost = 0;
    for (const Json& message : conversation["messages"]) {
        const Json& meta = message.value("meta", Json());
        if (!meta.is_object() || textOf(meta, "source") != "smart_assistant")
            continue;
        // Counted before the usage is looked at: two assistant replies, one with 740 input tokens
        // and one without ai_usage, give 2 replies and 740 tokens.
        ++replies;
        const Json& usage = meta.value("ai_usage", Json());
        if (!usage.is_object())
            continue;
        input += usage.value("input_tokens", 0LL);
        output += usage.value("output_tokens", 0LL);
        cost += usage.value("cost_toman", 0.0);
    }
    return Reply::json(Json{{"data", Json{{"replies", replies},
                                          {"total_input_tokens", input},
                                          {"total_output_tokens", output},
                                          {"total_cost_toman", cost}}}});
}

// Opens a ticket from the chat without changing the chat, which is const here and therefore must
// already have its messages key.
Reply supportTicket(DevServer& server, const Caller& caller, const Json& conversation)
{
    Json& tickets = listOf(server, "support_tickets");
    // Numbers go on from the highest ticket in the list, whatever its store, and from 5200 if none
    // is higher: the first is 5201, and after 5207 comes 5208. They are separate from the id that
    // nextId gives.
    long long number = 5200;
    for (const Json& ticket : tickets)
        number = std::max(number, ticket.value("number", 0LL));
    ++number;
    std::string subject = "گفتگوی اینستاگرام";
    const Json& messages = conversation["messages"];
    Json thread = Json::array();
    // Walks back from the end of the list and stops at the first inbound text; pictures and
    // outbound messages are passed over. If there is none, the default subject and an empty thread
    // remain.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (textOf(*it, "direction") == "inbound" && textOf(*it, "type") == "text") {
            subject = textOf(*it, "body").substr(0, 120);
            thread.push_back(Json{{"id", 1},
                                  {"author_type", "customer"},
                                  {"direction", "inbound"},
                                  {"user_name", nullptr},
                                  {"body", textOf(*it, "body")},
                                  {"created_at", textOf(*it, "sent_at")}});
            break;
        }
    }
    // customer may be stored as null, and value would throw on that, hence the is_object tests
    // below; name and phone then become null.
    const Json& customer = conversation.value("customer", Json::object());
    // One stamp serves both fields, so a new ticket's last_message_at equals its created_at.
    const std::string now = nowIso();
    const long long id = nextId(tickets);
    tickets.push_back(Json{{"id", id},
                           {"store_id", storeIdOf(caller)},
                           {"number", number},
                           {"status", "open"},
                           {"channel", "instagram"},
                           {"subject", subject},
                           {"customer", Json{{"name", customer.is_object() ? customer.value("name", Json()) : Json()},
                                             {"phone", customer.is_object() ? customer.value("phone", Json()) : Json()}}},
                           {"conversation_id", conversation.value("id", Json())},
                           {"assignee_user_id", nullptr},
                           {"assignee_name", nullptr},
                           {"last_message_at", now},
                           {"created_at", now},
                           {"messages", thread},
                           {"todos", Json::array()}});
    return Reply::json(Json{{"message", "تیکت ساخته شد."}, {"data", Json{{"id", id}, {"number", number}}}}, 201);
}

// Routes with a chat id go through withConversation, which passes the handler the caller and the
// chat; a change made through that reference is a change of the stored chat. The two list routes
// call functions that work out the store themselves.
void registerConversationRoutes(DevServer& server)
{
    server.route("GET", "/conversations", [&server](const RecordedRequest& r, const std::smatch&) { return listConversations(server, r); });
    server.route("DELETE", "/conversations", [&server](const RecordedRequest& r, const std::smatch&) { return clearConversations(server, r); });
    server.route("GET", R"(/conversations/(\d+))", [&server](const RecordedRequest& r, const std::smatch& m) {
        return inbox::withConversation(server, r, m, [](const Caller&, Json& conversation) {
            // Opening a chat marks it read. The reset precedes record, so the answer is built from
            // the changed chat.
            conversation["unread_count"] = 0;
            return Reply::json(Json{{"data", inbox::record(conversation, nowMillis())}});
        });
    });
    server.route("DELETE", R"(/conversations/(\d+))", [&server](const RecordedRequest& r, const std::smatch& m) {
        return inbox::withConversation(server, r, m, [&server](const Caller&, Json& conversation) {
            Json& list = conversations(server);
            // Copied before erase, because afterwards the reference conversation names the next
            // chat or none at all.
            const Json id = conversation.value("id", Json());
            // Comparing addresses works because conversation is an element of this list and not a
            // copy. remove_if tests each slot once, so a single chat goes even though later chats
            // move down into earlier slots.
            list.erase(std::remove_if(list.begin(), list.end(), [&](const Json& c) { return &c == &conversation; }), list.end());
            return Reply::json(Json{{"message", "گفتگو حذف شد."}, {"data", Json{{"id", id}}}});
        });
    });
    server.route("GET", R"(/conversations/(\d+)/messages)", [&server](const RecordedRequest& r, const std::smatch& m) {
        return inbox::withConversation(server, r, m, [&r](const Caller&, Json& conversation) { return messagesOf(r, conversation); });
    });
    server.route("POST", R"(/conversations/(\d+)/messages)", [&server](const RecordedRequest& r, const std::smatch& m) {
        return inbox::withConversation(server, r, m, [&](const Caller&, Json& conversation) { return sendText(server, r, conversation); });
    });
    server.route("POST", R"(/conversations/(\d+)/media)", [&server](const RecordedRequest& r, const std::smatch& m) {
        return inbox::withConversation(server, r, m, [&](const Caller&, Json& conversation) { return sendMedia(server, r, conversation); });
    });
    server.route("GET", R"(/conversations/(\d+)/ai-usage)", [&server](const RecordedRequest& r, const std::smatch& m) {
        return inbox::withConversation(server, r, m, [](const Caller&, Json& conversation) { return usageOf(conversation); });
    });
    // Undoes the pause that sendText and sendMedia set when staff answer by hand.
    server.route("POST", R"(/conversations/(\d+)/resume-automation)", [&server](const RecordedRequest& r, const std::smatch& m) {
        return inbox::withConversation(server, r, m, [](const Caller&, Json& conversation) {
            conversation["automation_paused"] = false;
            return Reply::json(Json{{"message", "اتوماسیون دوباره فعال شد."}, {"data", inbox::record(conversation, nowMillis())}});
        });
    });
    server.route("POST", R"(/conversations/(\d+)/support-ticket)", [&server](const RecordedRequest& r, const std::smatch& m) {
        return inbox::withConversation(server, r, m, [&server](const Caller& caller, Json& conversation) {
            return supportTicket(server, caller, conversation);
        });
    });
    // Uploaded media are public, as media links are.
    server.route("GET", R"(/media/inbox/(\d+))", [&server](const RecordedRequest&, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Json& media = server.data()["inbox_media"];
        // The contains test has to precede the const operator[] calls below, which may not meet a
        // missing key. The media are keyed by the id as text, so match[1] is used without
        // conversion.
        if (!media.is_object() || !media.contains(match[1].str()))
            return Reply::error(404, "پیدا نشد.");
        Reply reply;
        // The bytes are stored as base64 because a JSON string is meant for UTF-8 text and not for
        // arbitrary binary data.
        reply.body = unbase64(media[match[1].str()].value("bytes", std::string()));
        reply.contentType = media[match[1].str()].value("type", std::string("application/octet-stream"));
        return reply;
    });
}

// Creates and completes the store's record on the way, so callers can rely on quick_replies being
// an array and on links and product_links being objects; a wrong type is replaced by the default.
// Even a GET can therefore write to the data, and the caller must hold the mutex.
Json& settingsOf(DevServer& server, long long storeId)
{
    Json& all = server.data()["inbox_settings"];
    // operator[] with a text key throws on a value that is neither an object nor null, so the type
    // is settled first.
    if (!all.is_object())
        all = Json::object();
    Json& settings = all[std::to_string(storeId)];
    if (!settings.is_object())
        settings = Json::object();
    if (!settings["quick_replies"].is_array())
        settings["quick_replies"] = Json::array();
    if (!settings["links"].is_object())
        settings["links"] = Json::object();
    if (!settings["product_links"].is_object())
        settings["product_links"] = Json{{"telegram", false}, {"bale", false}};
    return settings;
}

// Takes over quick_replies and product_links if the body has them and leaves the rest as it is.
// Returns nullopt on success, otherwise the refusal. quick_replies may already be written when
// product_links is refused, which is why the PUT route passes a copy.
std::optional<Reply> applySettings(Json& settings, const Json& body)
{
    if (!body.is_object())
        return Reply::error(422, "بدنه درخواست نامعتبر است.");
    if (body.contains("quick_replies")) {
        const Json& replies = body["quick_replies"];
        if (!replies.is_array())
            return Reply::validation("quick_replies", "فهرست پاسخ‌های آماده نامعتبر است.");
        Json clean = Json::array();
        // One bad entry refuses the whole list. Label and body are tested trimmed but stored as
        // sent, and keys other than id, label and body are dropped.
        for (const Json& reply : replies) {
            if (!reply.is_object() || trimmed(textOf(reply, "label")).empty() || trimmed(textOf(reply, "body")).empty())
                return Reply::validation("quick_replies", "هر پاسخ آماده عنوان و متن لازم دارد.");
            clean.push_back(Json{{"id", textOf(reply, "id")}, {"label", textOf(reply, "label")}, {"body", textOf(reply, "body")}});
        }
        settings["quick_replies"] = clean;
    }
    if (body.contains("product_links")) {
        const Json& links = body["product_links"];
        if (!links.is_object())
            return Reply::validation("product_links", "تنظیم لینک محصولات نامعتبر است.");
        // Only a JSON true switches a link on; 1 and "true" compare unequal to it. The whole
        // object is replaced, so a body with telegram alone turns bale off.
        settings["product_links"] = Json{{"telegram", links.value("telegram", Json()) == true}, {"bale", links.value("bale", Json()) == true}};
    }
    return std::nullopt;
}

// What the assistant would answer, by what the customer asked about.
std::string draftFor(const std::string& text)
{
    const auto has = [&](const char* word) { return text.find(word) != std::string::npos; };
    if (has("قیمت") || has("چنده"))
        return "سلام، وقت بخیر 🌸 قیمت این محصول در پیج به‌روز است؛ اگر بفرمایید کدام مدل را می‌خواهید، قیمت دقیق و موجودی را می‌گوییم.";
    // The verb is listed with and without the zero-width non-joiner, because find compares bytes
    // and would miss the other spelling.
    if (has("ارسال") || has("می‌رسه") || has("میرسه"))
        return "سلام، سفارش‌ها تا ساعت ۱۴ همان روز تحویل پست می‌شوند و ارسال دو تا سه روز کاری طول می‌کشد.";
    if (has("سایز") || has("موجود"))
        return "سلام، بله این مدل موجود است. لطفاً سایز و رنگ مورد نظرتان را بفرمایید تا برایتان کنار بگذاریم.";
    return "سلام، ممنون از پیام‌تان 🌷 همکاران ما به‌زودی پاسخ کامل را برایتان می‌فرستند.";
}

// Looks through the store's chats for the waiting reply and also hands out its chat through owner,
// which stays untouched when nothing is found. Both pointers lead into the stored data and go
// stale once the lists they point into change.
Json* pendingReply(DevServer& server, long long storeId, long long replyId, Json** owner)
{
    for (Json& conversation : conversations(server)) {
        if (!ofStore(conversation, storeId))
            continue;
        // On a chat without the key, operator[] adds a null, and a loop over null runs zero times.
        for (Json& reply : conversation["pending_replies"]) {
            if (reply.value("id", 0LL) == replyId) {
                *owner = &conversation;
                return &reply;
            }
        }
    }
    return nullptr;
}

// Turns a waiting reply into a sent message. The refusals come before the first change, so a blank
// text or a closed window leaves the reply waiting. Unlike sendText, it doesn't set
// automation_paused.
Reply approvePending(DevServer& server, const Caller& caller, long long replyId, const Json& body)
{
    Json* conversation = nullptr;
    Json* reply = pendingReply(server, storeIdOf(caller), replyId, &conversation);
    if (!reply)
        return Reply::error(404, "پاسخ در انتظار پیدا نشد.");
    // Copied out now, because erasing from pending_replies below makes the reply pointer invalid.
    std::string text = textOf(*reply, "draft_text");
    // A text in the body replaces the draft, so staff can reword it. Without the key the draft is
    // sent as it stands; a blank text is refused and doesn't fall back to the draft.
    if (body.is_object() && body.contains("text")) {
        text = trimmed(textOf(body, "text"));
        if (text.empty())
            return Reply::validation("text", "متن پاسخ خالی است.");
    }
    if (!inbox::canReply(*conversation, nowMillis()))
        return Reply::error(422, inbox::closedWindowText);
    const long long id = replyId;
    Json& replies = (*conversation)["pending_replies"];
    replies.erase(std::remove_if(replies.begin(), replies.end(), [id](const Json& r) { return r.value("id", 0LL) == id; }), replies.end());
    // source and ai_usage are the keys that usageOf reads. The usage numbers are fixed, however
    // long the text is.
    const Json message = inbox::append(server, *conversation, "outbound", "text", text,
                                       Json{{"source", "smart_assistant"},
                                            {"ai_usage", Json{{"input_tokens", 740}, {"output_tokens", 58}, {"cost_toman", 380}}}});
    return Reply::json(Json{{"message", "پاسخ ارسال شد."}, {"data", message}});
}

void registerAssistantRoutes(DevServer& server)
{
    server.route("GET", "/channels/instagram/inbox-settings", [&server](const RecordedRequest& r, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, r);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"data", settingsOf(server, storeIdOf(caller))}});
    });
    server.route("PUT", "/channels/instagram/inbox-settings", [&server](const RecordedRequest& r, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, r);
        if (!caller)
            return *caller.denied;
        Json& settings = settingsOf(server, storeIdOf(caller));
        // applySettings works on this copy, which is stored only once it was accepted as a whole.
        // A request with valid quick_replies and refused product_links thus changes nothing.
        Json changed = settings;
        if (auto refused = applySettings(changed, r.json()))
            return *refused;
        settings = changed;
        return Reply::json(Json{{"message", "ذخیره شد."}, {"data", settings}});
    });
    server.route("GET", "/channels/instagram/smart-assistant/pending-replies", [&server](const RecordedRequest& r, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, r);
        if (!caller)
            return *caller.denied;
        // When idOf reads no id from the parameter, the list isn't narrowed and covers the store's
        // chats. Otherwise a chat without a readable id is skipped too, as its empty result
        // differs from the wanted one.
        const auto only = idOf(Json(r.queryValue("conversation_id").value_or("")));
        Json list = Json::array();
        for (const Json& conversation : conversations(server)) {
            if (!ofStore(conversation, caller) || (only && idOf(conversation.value("id", Json())) != only))
                continue;
            // Loops by value, so conversation_id is added to the copy in the answer and not to the
            // stored reply.
            for (Json reply : conversation["pending_replies"]) {
                reply["conversation_id"] = conversation.value("id", Json());
                list.push_back(std::move(reply));
            }
        }
        return Reply::json(Json{{"data", list}});
    });
    server.route("POST", R"(/channels/instagram/smart-assistant/pending-replies/(\d+)/approve)",
                 [&server](const RecordedRequest& r, const std::smatch& m) {
                     std::lock_guard lock(server.mutex());
                     const Caller caller = inStore(server, r);
                     if (!caller)
                         return *caller.denied;
                     return approvePending(server, caller, std::stoll(m[1].str()), r.json());
                 });
    server.route("POST", R"(/channels/instagram/smart-assistant/pending-replies/(\d+)/reject)",
                 [&server](const RecordedRequest& r, const std::smatch& m) {
                     std::lock_guard lock(server.mutex());
                     const Caller caller = inStore(server, r);
                     if (!caller)
                         return *caller.denied;
                     Json* conversation = nullptr;
                     // Called for two results: whether the reply exists in the caller's store, and
                     // which chat holds it. The messaging window isn't checked, as a rejected
                     // reply sends nothing.
                     if (!pendingReply(server, storeIdOf(caller), std::stoll(m[1].str()), &conversation))
                         return Reply::error(404, "پاسخ در انتظار پیدا نشد.");
                     const long long id = std::stoll(m[1].str());
                     Json& replies = (*conversation)["pending_replies"];
                     replies.erase(std::remove_if(replies.begin(), replies.end(), [id](const Json& x) { return x.value("id", 0LL) == id; }),
                                   replies.end());
                     return Reply::json(Json{{"message", "رد شد."}, {"data", Json{{"id", id}}}});
                 });
    server.route("POST", "/channels/instagram/smart-assistant/draft", [&server](const RecordedRequest& r, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, r);
        if (!caller)
            return *caller.denied;
        const Json body = r.json();
        const std::string text = trimmed(textOf(body, "text"));
        if (text.empty())
            return Reply::validation("text", "متن پیام مشتری الزامی است.");
        // The draft just goes back to the client; it is neither stored as a pending reply nor
        // sent, and its cost is a fixed number.
        return Reply::json(Json{{"data", Json{{"draft", draftFor(text)}, {"cost_toman", 420}}}});
    });
}

} // namespace

void registerInboxRoutes(DevServer& server)
{
    {
        // seed fills the shared data and so runs under the mutex; the block ends the lock before
        // the routes are registered.
        std::lock_guard lock(server.mutex());
        inbox::seed(server);
    }
    registerConversationRoutes(server);
    registerAssistantRoutes(server);
}

// Takes no lock, so the caller has to hold the mutex. The numbers overlap: one chat can count as
// open, as needing a reply and as expiring at once.
InboxCounts inboxCounts(DevServer& server, long long storeId)
{
    InboxCounts counts;
    const long long now = nowMillis();
    for (const Json& conversation : conversations(server)) {
        if (!ofStore(conversation, storeId))
            continue;
        ++counts.open;
        // Adds up messages, not chats, and takes a negative count as 0: chats with 3, 0 and -1
        // unread give 3.
        counts.unread += conversation.value("unread_count", 0LL) > 0 ? conversation.value("unread_count", 0LL) : 0;
        counts.needsReply += inbox::needsReply(conversation);
        counts.expiring += inbox::expiring(conversation, now);
    }
    return counts;
}

// Plays a customer writing to store 2. The chat is the given one, else one waiting for a receipt,
// else one of the recent ones, else a new one with a new customer. newCustomer skips the middle
// two, but a given id that is found wins over it. Unlike inboxCounts, it takes the mutex itself.
CustomerMessage addCustomerMessage(DevServer& server, std::optional<long long> conversationId, bool newCustomer)
{
    static const char* const texts[] = {"سلام، این مدل هنوز موجوده؟", "قیمتش با ارسال چند می‌شه؟", "سایز ۴۰ دارید؟",
                                        "می‌شه عکس از نزدیک بفرستید؟", "سفارشم کی ارسال می‌شه؟", "ممنون، همین رو برمی‌دارم 🙏"};
    std::lock_guard lock(server.mutex());
    // The counter lives in the server's data and picks both the recent chat and the text. It
    // starts at 0 when no integer is stored yet.
    Json& counter = server.data()["inbox_demo_messages"];
    const long long n = counter.is_number_integer() ? counter.get<long long>() : 0;
    counter = n + 1;
    // A chat that asked for a card payment gets its receipt photo next.
    if (!conversationId && !newCustomer)
        conversationId = receiptChat(server);
    // An id that isn't found for store 2 gives null, and the choice falls through to the recent
    // chats or to a new customer.
    Json* conversation = conversationId ? inbox::find(server, 2, *conversationId) : nullptr;
    if (!conversation && !newCustomer) {
        // One of the store's five most recent Instagram chats, in turn.
        std::vector<Json*> recent;
        for (Json& c : conversations(server))
            if (ofStore(c, 2) && textOf(c, "channel") == "instagram")
                recent.push_back(&c);
        // Equal times are settled by address. The chats lie in one array, so the lower address is
        // the earlier chat and the order is definite. The pointers hold because the list doesn't
        // change before one is picked.
        std::sort(recent.begin(), recent.end(), [](const Json* a, const Json* b) {
            const std::string x = inbox::lastMessageAt(*a), y = inbox::lastMessageAt(*b);
            return x != y ? x > y : a < b;
        });
        // The test prevents a remainder by zero. With 8 chats and n = 7, the index is 7 % min(5,
        // 8) = 2, the third most recent.
        if (!recent.empty())
            conversation = recent[size_t(n) % std::min<size_t>(5, recent.size())];
    }
    CustomerMessage result;
    if (!conversation) {
        Json& customers = listOf(server, "customers");
        // At least 3000, or the next free id if that is higher. username and external_id are built
        // from it, so they differ from one new customer to the next.
        const long long customerId = std::max<long long>(3000, nextId(customers));
        const std::string username = "new.customer." + std::to_string(customerId);
        customers.push_back(Json{{"id", customerId},
                                 {"store_id", 2},
                                 {"name", nullptr},
                                 {"phone", nullptr},
                                 {"channel", "instagram"},
                                 {"external_id", "178415" + std::to_string(customerId)},
                                 {"username", username},
                                 {"email", nullptr},
                                 {"orders_count", 0},
                                 {"total_spent", 0},
                                 {"created_at", nowIso()},
                                 {"updated_at", nowIso()},
                                 {"wallet_balance", 0},
                                 {"meta", Json::object()},
                                 {"admin_notes", nullptr},
                                 {"wallet_transactions", Json::array()},
                                 {"wallet_topups", Json::array()},
                                 {"person_id", nullptr}});
        Json& list = conversations(server);
        // messages and pending_replies start as empty arrays because usageOf, supportTicket and
        // the pending-replies list index them through const references, which can't add a missing
        // key. The customer's id is that of the record pushed above.
        list.push_back(Json{{"id", std::max<long long>(1000, nextId(list))},
                            {"store_id", 2},
                            {"channel", "instagram"},
                            {"customer", Json{{"id", customerId}, {"name", nullptr}, {"username", username}, {"profile_pic", nullptr}, {"phone", nullptr}}},
                            {"unread_count", 0},
                            {"automation_paused", false},
                            {"self_serve_checkout", nullptr},
                            {"messages", Json::array()},
                            {"pending_replies", Json::array()}});
        // Fetched after push_back, which may move the list's elements in memory.
        conversation = &list.back();
        // Also set when the caller asked for no new customer but store 2 had no Instagram chat to
        // use.
        result.newCustomer = true;
    }
    // A chat awaiting a receipt gets the picture once: receipt_sent is set here, so its next
    // message is a text again. The order's id names the picture, 41 giving 41.jpg.
    if (const auto order = idOf(conversation->value("awaiting_receipt", Json())); order && !conversation->value("receipt_sent", false)) {
        (*conversation)["receipt_sent"] = true;
        result.message = inbox::append(server, *conversation, "inbound", "image", inbox::wordFor("image"),
                                       Json{{"url", "/media/receipts/" + std::to_string(*order) + ".jpg"}});
    } else {
        // With n = 7 and six texts, the index is 7 % 6 = 1, the question about the price with
        // delivery.
        result.message = inbox::append(server, *conversation, "inbound", "text", texts[size_t(n) % std::size(texts)]);
    }
    // A receipt picture carries no question to draft an answer to, so it is passed over here.
    if (textOf(result.message, "type") == "text")
        queueApprovalReply(server, *conversation, textOf(result.message, "body"));
    (*conversation)["unread_count"] = conversation->value("unread_count", 0LL) + 1;
    result.conversationId = conversation->value("id", 0LL);
    return result;
}

} // namespace orvanta::devserver
