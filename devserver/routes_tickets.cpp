// The store's own help desk: tickets its customers raised in its channels,
// with their threads, internal notes and follow-up tasks.
#include "seed_routes.h"

#include <algorithm>

namespace orvanta::devserver {

namespace {

// The comparison is exact, so "Open" is refused. The claim and reply handlers below write
// "in_progress" and "waiting_customer" as literals, so renaming an entry means changing those
// handlers too.
const char* const ticketStatuses[] = {"open", "in_progress", "waiting_customer", "closed"};
const char* const ticketChannels[] = {"telegram", "bale", "instagram"};

template<typename List>
bool oneOf(const List& list, const std::string& value)
{
    return std::any_of(std::begin(list), std::end(list), [&](const char* item) { return value == item; });
}

// Gives the live array inside the server's data, replacing a missing or non-array value with an
// empty one. Handlers call it with server.mutex() held, and a pointer into the array is good only
// until a ticket is added or removed.
Json& tickets(DevServer& server)
{
    Json& t = server.data()["support_tickets"];
    if (!t.is_array())
        t = Json::array();
    return t;
}

// Dereferences caller.store, so it may run only after the caller has tested true. A store without
// a readable id gives 0.
long long storeOf(const Caller& caller)
{
    return idOf(caller.store->value("id", Json())).value_or(0);
}

long long userOf(const Caller& caller)
{
    return idOf(caller.user->value("id", Json())).value_or(0);
}

// Matches on both id and store, so another store's ticket gives nullptr just like one that does
// not exist, and withTicket answers 404 for both.
Json* ticketOf(DevServer& server, long long storeId, long long id)
{
    for (Json& ticket : tickets(server)) {
        if (idOf(ticket.value("id", Json())) == id && idOf(ticket.value("store_id", Json())) == storeId)
            return &ticket;
    }
    return nullptr;
}

// Reads a field as text whatever its shape: a string comes back as it is, a number as its digits
// (12 becomes "12"), and a missing key, null, boolean or non-object parent gives an empty string.
std::string text(const Json& object, const char* key)
{
    const Json& value = object.is_object() ? object.value(key, Json()) : Json();
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number())
        return value.dump();
    return {};
}

// Case-insensitive for ASCII; Persian text matches as it is.
bool contains(std::string haystack, std::string needle)
{
    auto lower = [](std::string& s) {
        // The unsigned char parameter matters: std::tolower is undefined for most negative values,
        // which the bytes of UTF-8 Persian text would be where char is signed.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    };
    lower(haystack);
    lower(needle);
    return haystack.find(needle) != std::string::npos;
}

bool matches(const Json& ticket, const std::string& q)
{
    const Json& customer = ticket.value("customer", Json::object());
    return contains(text(ticket, "number"), q) || contains(text(ticket, "subject"), q) || contains(text(customer, "name"), q)
           || contains(text(customer, "phone"), q);
}

Json summaryOf(const Json& ticket)
{
    // Works on a copy, so the erases leave the stored ticket whole. The thread and the follow-up
    // tasks are sent by detailOf instead.
    Json record = ticket;
    record.erase("store_id");
    record.erase("messages");
    record.erase("todos");
    return record;
}

Json detailOf(const Json& ticket)
{
    Json record = ticket;
    record.erase("store_id");
    return record;
}

// Falls back to the creation time while a ticket has no last message. The keys are compared as
// plain strings, which follows time only as long as the timestamps share one format and zone.
std::string sortKey(const Json& ticket)
{
    const std::string last = text(ticket, "last_message_at");
    return last.empty() ? text(ticket, "created_at") : last;
}

std::string nameOfUser(DevServer& server, long long userId)
{
    const Json* user = findUser(server, userId);
    return user ? user->value("name", std::string()) : std::string();
}

// operator[] adds a null for a missing key, which then becomes an empty array, so a push_back
// through the returned reference changes the stored ticket.
Json& listOf(Json& ticket, const char* key)
{
    Json& list = ticket[key];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// Runs `change` on the caller's ticket of the path, or answers why not.
template<typename Change>
Reply withTicket(DevServer& server, const RecordedRequest& request, const std::smatch& match, Change change)
{
    // The lock is held until `change` returns, so the ticket pointer stays valid while a handler
    // edits through it, and handlers passed in here need no lock of their own.
    std::lock_guard lock(server.mutex());
    const Caller caller = inStore(server, request);
    if (!caller)
        return *caller.denied;
    Json* ticket = ticketOf(server, storeOf(caller), std::stoll(match[1].str()));
    if (!ticket)
        return Reply::error(404, "تیکت پیدا نشد.");
    return change(caller, *ticket);
}

} // namespace

void registerTicketRoutes(DevServer& server)
{
    server.route("GET", "/support/tickets", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const auto status = request.queryValue("status");
        const auto channel = request.queryValue("channel");
        const auto assignee = request.queryValue("assignee");
        const std::string q = trimmed(request.queryValue("q").value_or(""));
        // A filter that is present must name a known value: status=done gets a validation answer,
        // not an empty list.
        if (status && !oneOf(ticketStatuses, *status))
            return Reply::validation("status", "وضعیت معتبر نیست.");
        if (channel && !oneOf(ticketChannels, *channel))
            return Reply::validation("channel", "کانال معتبر نیست.");
        if (assignee && *assignee != "me" && *assignee != "unassigned")
            return Reply::validation("assignee", "مسئول معتبر نیست.");
        // Pointers are enough because the lock stays held and the ticket array is not changed
        // before the summaries are built.
        std::vector<const Json*> found;
        for (const Json& ticket : tickets(server)) {
            if (idOf(ticket.value("store_id", Json())) != storeOf(caller))
                continue;
            if (status && text(ticket, "status") != *status)
                continue;
            if (channel && text(ticket, "channel") != *channel)
                continue;
            // An empty optional differs from every id, so "me" skips tickets without an assignee,
            // while "unassigned" keeps just those.
            const std::optional<long long> assigned = idOf(ticket.value("assignee_user_id", Json()));
            if (assignee && *assignee == "me" && assigned != userOf(caller))
                continue;
            if (assignee && *assignee == "unassigned" && assigned)
                continue;
            if (!q.empty() && !matches(ticket, q))
                continue;
            found.push_back(&ticket);
        }
        // Newest activity first; ties by id, newest first.
        std::sort(found.begin(), found.end(), [](const Json* a, const Json* b) {
            const std::string ka = sortKey(*a), kb = sortKey(*b);
            if (ka != kb)
                return ka > kb;
            return idOf(a->value("id", Json())).value_or(0) > idOf(b->value("id", Json())).value_or(0);
        });
        Json data = Json::array();
        for (const Json* ticket : found)
            data.push_back(summaryOf(*ticket));
        return Reply::json(Json{{"data", data}, {"meta", Json{{"total", data.size()}}}});
    });

    server.route("GET", R"(/support/tickets/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        return withTicket(server, request, match, [](const Caller&, Json& ticket) { return Reply::json(Json{{"data", detailOf(ticket)}}); });
    });

    server.route("PATCH", R"(/support/tickets/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        return withTicket(server, request, match, [&](const Caller&, Json& ticket) {
            // A body without a status, or one that is not an object, becomes an empty string here,
            // which is not in the list and so is refused.
            const std::string status = text(request.json(), "status");
            if (!oneOf(ticketStatuses, status))
                return Reply::validation("status", "وضعیت معتبر نیست.");
            ticket["status"] = status;
            return Reply::json(Json{{"message", "وضعیت تیکت تغییر کرد."}, {"data", detailOf(ticket)}});
        });
    });

    server.route("POST", R"(/support/tickets/(\d+)/messages)", [&server](const RecordedRequest& request, const std::smatch& match) {
        return withTicket(server, request, match, [&](const Caller& caller, Json& ticket) {
            const Json body = request.json();
            const std::string message = trimmed(text(body, "body"));
            if (message.empty())
                return Reply::validation("body", "متن پیام را وارد کنید.");
            // Only JSON true marks an internal note; 1 or "true" makes an ordinary outbound reply.
            const bool internal = body.is_object() && body.value("is_internal", Json()) == Json(true);
            const Json status = body.is_object() ? body.value("status", Json()) : Json();
            // A missing or null status means none was given. The check comes before the message is
            // appended, so a refused request leaves the ticket untouched.
            if (!status.is_null() && !(status.is_string() && oneOf(ticketStatuses, status.get<std::string>())))
                return Reply::validation("status", "وضعیت معتبر نیست.");
            Json& messages = listOf(ticket, "messages");
            messages.push_back(Json{{"id", nextId(messages)},
                                    {"author_type", internal ? "staff_note" : "staff"},
                                    {"direction", internal ? "internal" : "outbound"},
                                    {"user_name", caller.user->value("name", Json())},
                                    {"body", message},
                                    {"created_at", nowIso()}});
            // An explicit status wins, for notes as well. Without one, a reply moves even a closed
            // ticket to "waiting_customer", and a note leaves the status alone.
            if (status.is_string())
                ticket["status"] = status;
            else if (!internal)
                ticket["status"] = "waiting_customer";
            // Internal notes count as activity too, so they also move the ticket up the list
            // through sortKey.
            ticket["last_message_at"] = nowIso();
            return Reply::json(Json{{"message", internal ? "یادداشت ثبت شد." : "پاسخ ارسال شد."}}, 201);
        });
    });

    server.route("POST", R"(/support/tickets/(\d+)/claim)", [&server](const RecordedRequest& request, const std::smatch& match) {
        return withTicket(server, request, match, [&](const Caller& caller, Json& ticket) {
            // Replaces an earlier assignee without asking. Id and name are stored side by side, so
            // code that changes one must change the other.
            ticket["assignee_user_id"] = userOf(caller);
            ticket["assignee_name"] = caller.user->value("name", Json());
            // Only an open ticket advances; claiming a waiting or closed one changes just the
            // assignee.
            if (text(ticket, "status") == "open")
                ticket["status"] = "in_progress";
            return Reply::json(Json{{"message", "تیکت به شما سپرده شد."}});
        });
    });

    server.route("POST", R"(/support/tickets/(\d+)/assign)", [&server](const RecordedRequest& request, const std::smatch& match) {
        return withTicket(server, request, match, [&](const Caller& caller, Json& ticket) {
            const Json body = request.json();
            // A missing key is an error, while an explicit null clears the assignee below. The
            // check also makes the lookup on the const body valid, since operator[] there needs an
            // existing key.
            if (!body.is_object() || !body.contains("assignee_user_id"))
                return Reply::validation("assignee_user_id", "مسئول را انتخاب کنید.");
            const Json& chosen = body["assignee_user_id"];
            if (chosen.is_null()) {
                ticket["assignee_user_id"] = nullptr;
                ticket["assignee_name"] = nullptr;
                return Reply::json(Json{{"message", "مسئول تیکت برداشته شد."}});
            }
            // Takes JSON integers only, so "7" as a string is refused, and the user must also
            // belong to the caller's store. Unlike a claim, assigning leaves the status as it is.
            const std::optional<long long> userId = chosen.is_number_integer() ? idOf(chosen) : std::nullopt;
            if (!userId || !memberRole(*caller.store, *userId))
                return Reply::validation("assignee_user_id", "این کاربر عضو تیم فروشگاه نیست.");
            ticket["assignee_user_id"] = *userId;
            ticket["assignee_name"] = nameOfUser(server, *userId);
            return Reply::json(Json{{"message", "مسئول تیکت تعیین شد."}});
        });
    });

    server.route("POST", R"(/support/tickets/(\d+)/todos)", [&server](const RecordedRequest& request, const std::smatch& match) {
        return withTicket(server, request, match, [&](const Caller&, Json& ticket) {
            const Json body = request.json();
            const std::string title = trimmed(text(body, "title"));
            if (title.empty())
                return Reply::validation("title", "عنوان کار را وارد کنید.");
            Json& todos = listOf(ticket, "todos");
            // The id is taken before the push, and the reply sends the same record that was
            // stored. A missing description is stored as an empty string, not null.
            Json todo{{"id", nextId(todos)}, {"title", title}, {"description", trimmed(text(body, "description"))}, {"status", "open"}};
            todos.push_back(todo);
            return Reply::json(Json{{"message", "کار ساخته شد."}, {"data", todo}}, 201);
        });
    });
}

} // namespace orvanta::devserver
