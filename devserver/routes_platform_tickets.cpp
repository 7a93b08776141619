// Tickets from a store to the service's own support staff.
#include "seed_routes.h"

#include <algorithm>

namespace orvanta::devserver {

namespace {

// Keeps support tickets as JSON records in the server's shared data and serves the routes through
// which a store lists, opens, reads and answers them. The route handlers take the server mutex
// first, then resolve the caller, and then reach the records through the unlocked helpers below. A
// ticket's status follows the conversation: a merchant message sets it to open, and a staff reply,
// added by addOperatorReply rather than by a route, sets it to waiting_merchant. New tickets go to
// the end of the array, so array order stands for age.
const char* const ticketStatuses[] = {"open", "in_progress", "waiting_merchant", "closed"};

// Returns a reference into the server's own data, so changes made through it persist. The caller
// must already hold the server mutex.
Json& tickets(DevServer& server)
{
    Json& t = server.data()["platform_tickets"];
    // A missing key comes back from operator[] as null, so the first use creates the list here.
    if (!t.is_array())
        t = Json::array();
    return t;
}

// Both the id and the store must match, so a ticket of another store looks the same as one that
// does not exist, and the routes answer 404 for either. The pointer aims into the shared array:
// use it under the lock and before anything is added to that array.
Json* ticketOf(DevServer& server, long long storeId, long long id)
{
    for (Json& ticket : tickets(server)) {
        if (idOf(ticket.value("id", Json())) == id && idOf(ticket.value("store_id", Json())) == storeId)
            return &ticket;
    }
    return nullptr;
}

Json summaryOf(const Json& ticket)
{
    // Works on a copy, so the erasures below leave the stored ticket whole.
    Json record = ticket;
    record.erase("store_id");
    record.erase("messages");
    return record;
}

// Reads the author from caller.user, so call it only after the caller has been checked. The id is
// passed in because it has to be worked out from the ticket's existing messages.
Json merchantMessage(const Caller& caller, const std::string& body, long long id)
{
    return Json{{"id", id},
                {"author_type", "merchant"},
                {"user", Json{{"id", caller.user->value("id", Json())}, {"name", caller.user->value("name", Json())}}},
                {"body", body},
                {"created_at", nowIso()}};
}

// A body that is not an object, a missing key and a value that is not a string all give an empty
// string, so callers need just one empty check.
std::string textField(const Json& body, const char* key)
{
    const Json& value = body.is_object() ? body.value(key, Json()) : Json();
    return value.is_string() ? trimmed(value.get<std::string>()) : std::string();
}

long long nextMessageId(const Json& ticket)
{
    return nextId(ticket.value("messages", Json::array()));
}

} // namespace

// With an id, picks the ticket by id or number, even a closed one, which thereby returns to
// waiting_merchant. Without one, picks the last ticket that is not closed and whose last message
// is not from the platform. Returns the ticket's id, or nothing if none fits. It takes the mutex
// itself, unlike the helpers above.
std::optional<long long> addOperatorReply(DevServer& server, std::optional<long long> ticketId)
{
    std::lock_guard lock(server.mutex());
    Json* chosen = nullptr;
    for (Json& ticket : tickets(server)) {
        // The one asked for by its id or by the number the app shows.
        const bool asked = ticketId && (idOf(ticket.value("id", Json())) == ticketId || idOf(ticket.value("number", Json())) == ticketId);
        if (ticketId ? !asked : ticket.value("status", std::string()) == "closed")
            continue;
        // An answered ticket ends with a platform message and is passed over, so repeated calls
        // without an id move on to the next waiting ticket.
        const Json& messages = ticket["messages"];
        const bool waitsForUs = messages.is_array() && !messages.empty() && messages.back().value("author_type", Json()) != "platform";
        if (ticketId || waitsForUs)
            chosen = &ticket; // the newest such ticket wins
    }
    if (!chosen)
        return std::nullopt;
    Json& messages = (*chosen)["messages"];
    if (!messages.is_array())
        messages = Json::array();
    // The new id is computed from the messages already there, before this one is appended.
    messages.push_back(Json{{"id", nextMessageId(*chosen)},
                            {"author_type", "platform"},
                            {"user", Json{{"id", 9001}, {"name", "نیلوفر از پشتیبانی"}}},
                            {"body", "سلام، درخواست شما بررسی شد. لطفاً اگر باز هم مشکلی بود همین‌جا بنویسید."},
                            {"created_at", nowIso()}});
    (*chosen)["status"] = "waiting_merchant";
    (*chosen)["updated_at"] = nowIso();
    return idOf(chosen->value("id", Json()));
}

void registerPlatformTicketRoutes(DevServer& server)
{
    server.route("GET", "/platform/tickets", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const auto status = request.queryValue("status");
        // An unknown status is refused rather than answered with an empty list; leaving the
        // parameter out lists every status.
        if (status && std::none_of(std::begin(ticketStatuses), std::end(ticketStatuses), [&](const char* s) { return *status == s; }))
            return Reply::validation("status", "وضعیت معتبر نیست.");
        Json data = Json::array();
        const Json& all = tickets(server);
        // Newest first.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (idOf(it->value("store_id", Json())) != storeIdOf(caller))
                continue;
            if (status && it->value("status", std::string()) != *status)
                continue;
            data.push_back(summaryOf(*it));
        }
        return Reply::json(Json{{"data", data}});
    });

    server.route("POST", "/platform/tickets", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const Json body = request.json();
        const std::string subject = textField(body, "subject");
        const std::string text = textField(body, "body");
        if (subject.empty())
            return Reply::validation("subject", "موضوع تیکت را وارد کنید.");
        if (text.empty())
            return Reply::validation("body", "متن پیام را وارد کنید.");
        Json& all = tickets(server);
        const long long id = nextId(all);
        // Numbers continue from the highest in use across all stores, with 4100 as the floor: an
        // empty list gives 4101, and a highest number of 4107 gives 4108. Tickets without a usable
        // number count as 0.
        long long number = 4100;
        for (const Json& t : all)
            number = std::max(number, idOf(t.value("number", Json())).value_or(0));
        Json ticket{{"id", id},
                    {"store_id", storeIdOf(caller)},
                    {"number", number + 1},
                    {"subject", subject},
                    {"status", "open"},
                    {"created_at", nowIso()},
                    {"messages", Json::array({merchantMessage(caller, text, 1)})}};
        all.push_back(ticket);
        // The reply keeps the messages, unlike the list route, and drops just the store id.
        Json data = ticket;
        data.erase("store_id");
        return Reply::json(Json{{"message", "تیکت ثبت شد."}, {"data", data}}, 201);
    });

    server.route("GET", R"(/platform/tickets/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const Json* ticket = ticketOf(server, storeIdOf(caller), std::stoll(match[1].str()));
        if (!ticket)
            return Reply::error(404, "تیکت پیدا نشد.");
        Json data = *ticket;
        data.erase("store_id");
        return Reply::json(Json{{"data", data}});
    });

    server.route("POST", R"(/platform/tickets/(\d+)/messages)", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        Json* ticket = ticketOf(server, storeIdOf(caller), std::stoll(match[1].str()));
        if (!ticket)
            return Reply::error(404, "تیکت پیدا نشد.");
        // Checked before the text, so a closed ticket answers 422 whatever the body holds.
        if (ticket->value("status", std::string()) == "closed")
            return Reply::error(422, "این تیکت بسته شده است.");
        const std::string text = textField(request.json(), "body");
        if (text.empty())
            return Reply::validation("body", "متن پیام را وارد کنید.");
        Json& messages = (*ticket)["messages"];
        if (!messages.is_array())
            messages = Json::array();
        // Ending the thread with a merchant message is what makes addOperatorReply see this ticket
        // as waiting again.
        messages.push_back(merchantMessage(caller, text, nextMessageId(*ticket)));
        (*ticket)["status"] = "open";
        (*ticket)["updated_at"] = nowIso();
        return Reply::json(Json{{"message", "پیام فرستاده شد."}}, 201);
    });
}

} // namespace orvanta::devserver
