// The staff's to-do lists and their tasks.
#include "seed_routes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <regex>
#include <sstream>

namespace orvanta::devserver {

namespace {

const char* const priorities[] = {"low", "normal", "high", "urgent"};
const char* const statuses[] = {"todo", "doing", "done", "cancelled"};

// Taking the array by reference keeps its length, which std::end needs. A value that is not a
// string, null included, is never one of the choices.
template<std::size_t N>
bool oneOf(const Json& value, const char* const (&values)[N])
{
    return value.is_string() && std::any_of(std::begin(values), std::end(values), [&](const char* v) { return value == v; });
}

// Gives whole seconds in UTC with a closing "Z", a form that epochOf reads back to the same
// second.
std::string isoAt(std::chrono::system_clock::time_point at)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(at);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

// Seconds since the epoch of an ISO-8601 date-time in UTC ("Z" or "+00:00")
// or with an offset; none when it does not read as one.
std::optional<long long> epochOf(const std::string& iso)
{
    std::tm tm{};
    std::istringstream in(iso);
    in >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%S");
    if (in.fail())
        return std::nullopt;
    // timegm takes the fields as UTC whatever the machine's time zone; an offset in the text is
    // applied at the end.
    long long seconds = static_cast<long long>(timegm(&tm));
    std::string rest;
    std::getline(in, rest);
    // Fractions of a second are skipped, not rounded, leaving only the zone part in `rest`.
    if (!rest.empty() && rest.front() == '.') {
        const auto end = rest.find_first_not_of("0123456789", 1);
        rest = end == std::string::npos ? std::string() : rest.substr(end);
    }
    // A time without a zone counts as UTC, just like one ending in "Z".
    if (rest.empty() || rest == "Z")
        return seconds;
    int hours = 0, minutes = 0;
    char sign = rest.front();
    if ((sign != '+' && sign != '-') || std::sscanf(rest.c_str() + 1, "%d:%d", &hours, &minutes) < 1)
        return std::nullopt;
    // For "12:00:00.250+03:30" the rest shrinks from ".250+03:30" to "+03:30", the offset is 3 *
    // 3600 + 30 * 60 = 12600 seconds, and subtracting it gives 08:30 UTC. A "-" offset is added
    // instead.
    const long long offset = hours * 3600LL + minutes * 60LL;
    return sign == '+' ? seconds - offset : seconds + offset;
}

// Gives the live to-do data, first making sure that "lists" and "items" are arrays, so callers can
// index and loop without checks. Handlers call it with server.mutex() held.
Json& todos(DevServer& server)
{
    Json& t = server.data()["todos"];
    if (!t.is_object())
        t = Json::object();
    for (const char* list : {"lists", "items"}) {
        if (!t[list].is_array())
            t[list] = Json::array();
    }
    // Sample deadlines are hours from the moment the server starts.
    const auto now = std::chrono::system_clock::now();
    for (Json& item : t["items"]) {
        // The relative key is erased once converted, so later calls leave the deadline fixed
        // instead of pushing it forward. A value of -2 becomes a time two hours ago, which makes
        // an unfinished task overdue.
        if (item.contains("due_in_hours")) {
            const long long hours = item["due_in_hours"].get<long long>();
            item["due_at"] = isoAt(now + std::chrono::hours(hours));
            item.erase("due_in_hours");
        }
    }
    return t;
}

// A task without a deadline, a finished one, or one whose deadline epochOf cannot read is not
// overdue. A deadline equal to the current second is not overdue yet either.
bool isOverdue(const Json& item)
{
    const Json& due = item.value("due_at", Json());
    if (!due.is_string())
        return false;
    const std::string status = item.value("status", std::string("todo"));
    if (status == "done" || status == "cancelled")
        return false;
    const auto at = epochOf(due.get<std::string>());
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return at && *at < now;
}

// Builds the task as clients see it. The assignee's name and the overdue flag are worked out on
// each read and not stored, so they follow the current user record and clock; the name is null
// when there is no such user.
Json itemRecord(DevServer& server, const Json& item)
{
    Json record = item;
    record.erase("store_id");
    const auto assignee = idOf(item.value("assignee_user_id", Json()));
    const Json* user = assignee ? findUser(server, *assignee) : nullptr;
    record["assignee_name"] = user ? user->value("name", Json()) : Json();
    record["is_overdue"] = isOverdue(item);
    return record;
}

// Case-sensitive, unlike the ticket search. A null description matches nothing.
bool contains(const Json& value, const std::string& needle)
{
    return value.is_string() && value.get<std::string>().find(needle) != std::string::npos;
}

bool matches(const Json& item, const RecordedRequest& request, long long storeId)
{
    if (idOf(item.value("store_id", Json())) != storeId)
        return false;
    // The ids are compared as optionals, and two empty ones are equal: a list_id that idOf cannot
    // read would select the tasks that have no list. The assignee filter below works the same way.
    if (const auto list = request.queryValue("list_id"); list && idOf(item.value("todo_list_id", Json())) != idOf(Json(*list)))
        return false;
    // The filter value is not checked against the known statuses, so an unknown one gives an empty
    // result, not an error.
    if (const auto status = request.queryValue("status"); status && item.value("status", std::string("todo")) != *status)
        return false;
    if (const auto assignee = request.queryValue("assignee"); assignee && idOf(item.value("assignee_user_id", Json())) != idOf(Json(*assignee)))
        return false;
    // Only the exact text "true" switches this filter on; overdue=false is the same as leaving it
    // out.
    if (request.queryValue("overdue") == "true" && !isOverdue(item))
        return false;
    if (const auto q = request.queryValue("q"); q && !q->empty() && !contains(item.value("title", Json()), *q)
        && !contains(item.value("description", Json()), *q))
        return false;
    return true;
}

// The pointer leads into the stored array, so changes through it are kept, and it must not be used
// after a task is added or removed. Another store's task gives nullptr.
Json* itemById(DevServer& server, long long storeId, long long id)
{
    for (Json& item : todos(server)["items"]) {
        if (idOf(item.value("id", Json())) == id && idOf(item.value("store_id", Json())) == storeId)
            return &item;
    }
    return nullptr;
}

// The first problem of a task body, as the field and its message; a PATCH
// (partial) checks only what it carries.
std::optional<std::pair<std::string, std::string>> problemOf(DevServer& server, const Caller& caller, const Json& body, bool partial)
{
    using Problem = std::pair<std::string, std::string>;
    // A PATCH of {"status": "done"} passes without a title, but one that carries a null or blank
    // title is refused, so an existing title cannot be emptied.
    if (!partial || body.contains("title")) {
        const Json& title = body.value("title", Json());
        if (!title.is_string() || trimmed(title.get<std::string>()).empty())
            return Problem{"title", "عنوان کار را وارد کنید."};
    }
    if (body.contains("priority") && !oneOf(body["priority"], priorities))
        return Problem{"priority", "اولویت معتبر نیست."};
    // Null is refused here, which keeps the stored status a string. isOverdue and matches rely on
    // that, because value() with a string default throws when the key holds null.
    if (body.contains("status") && !oneOf(body["status"], statuses))
        return Problem{"status", "وضعیت معتبر نیست."};
    // Null is allowed for the deadline, the assignee and the list, and clears them. A deadline
    // that is given must be readable by epochOf.
    if (body.contains("due_at") && !body["due_at"].is_null() && (!body["due_at"].is_string() || !epochOf(body["due_at"].get<std::string>())))
        return Problem{"due_at", "مهلت انجام معتبر نیست."};
    if (body.contains("assignee_user_id") && !body["assignee_user_id"].is_null()) {
        const auto user = idOf(body["assignee_user_id"]);
        if (!user || !memberRole(*caller.store, *user))
            return Problem{"assignee_user_id", "مسئول انتخاب‌شده عضو فروشگاه نیست."};
    }
    if (body.contains("todo_list_id") && !body["todo_list_id"].is_null()) {
        const auto list = idOf(body["todo_list_id"]);
        const Json& lists = todos(server)["lists"];
        // An unreadable id has to be ruled out first, since an empty optional would equal that of
        // a list without an id. The list must also belong to the caller's store.
        if (!list || std::none_of(lists.begin(), lists.end(), [&](const Json& l) {
                return idOf(l.value("id", Json())) == list && idOf(l.value("store_id", Json())) == storeIdOf(caller);
            }))
            return Problem{"todo_list_id", "لیست انتخاب‌شده پیدا نشد."};
    }
    return std::nullopt;
}

// Expects a body that problemOf has accepted: the title is read as a string, and get would throw
// on another type.
void apply(Json& item, const Json& body)
{
    // Only these keys are copied, so an id, store_id or created_at in the body is ignored. The
    // title is trimmed and the others are stored as sent. Comparing through std::string compares
    // the text, where two const char* would compare addresses.
    for (const char* key : {"title", "description", "priority", "status", "todo_list_id", "assignee_user_id", "due_at"}) {
        if (body.contains(key))
            item[key] = key == std::string("title") ? Json(trimmed(body[key].get<std::string>())) : body[key];
    }
    item["updated_at"] = nowIso();
}

void registerListRoutes(DevServer& server)
{
    server.route("GET", "/todos/lists", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        Json data = Json::array();
        for (const Json& list : todos(server)["lists"]) {
            if (idOf(list.value("store_id", Json())) == storeIdOf(caller)) {
                Json record = list;
                record.erase("store_id");
                data.push_back(std::move(record));
            }
        }
        return Reply::json(Json{{"data", data}});
    });

    server.route("POST", "/todos/lists", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const Json body = request.json();
        const Json name = body.is_object() ? body.value("name", Json()) : Json();
        if (!name.is_string() || trimmed(name.get<std::string>()).empty())
            return Reply::validation("name", "نام لیست را وارد کنید.");
        static const std::regex colour(R"(^#[0-9A-Fa-f]{6}$)");
        // Safe to call value() here because the name check has already turned away a body that is
        // not an object. A missing colour gets the default, but an explicit null is refused;
        // "#4A90A4" passes and "#FFF" does not.
        const Json color = body.value("color", Json("#4A90A4"));
        if (!color.is_string() || !std::regex_match(color.get<std::string>(), colour))
            return Reply::validation("color", "رنگ لیست معتبر نیست.");
        Json& lists = todos(server)["lists"];
        Json list{{"id", nextId(lists)}, {"store_id", storeIdOf(caller)}, {"name", trimmed(name.get<std::string>())}, {"color", color}};
        lists.push_back(list);
        // The stored list is a separate copy made by push_back, so this removes the store id from
        // the reply only.
        list.erase("store_id");
        return Reply::json(Json{{"message", "لیست ساخته شد."}, {"data", list}}, 201);
    });
}

void registerItemRoutes(DevServer& server)
{
    server.route("GET", "/todos/items", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        Json data = Json::array();
        for (const Json& item : todos(server)["items"]) {
            if (matches(item, request, storeIdOf(caller)))
                data.push_back(itemRecord(server, item));
        }
        return Reply::json(Json{{"data", data}});
    });

    server.route("POST", "/todos/items", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const Json body = request.json();
        if (!body.is_object())
            return Reply::error(422, "درخواست نامعتبر است.");
        if (const auto problem = problemOf(server, caller, body, false))
            return Reply::validation(problem->first, problem->second);
        Json& items = todos(server)["items"];
        Json item{{"id", nextId(items)},
                  {"store_id", storeIdOf(caller)},
                  {"description", nullptr},
                  {"priority", "normal"},
                  {"status", "todo"},
                  {"todo_list_id", nullptr},
                  {"assignee_user_id", nullptr},
                  {"due_at", nullptr},
                  {"support_ticket_number", nullptr},
                  {"created_at", nowIso()}};
        apply(item, body);
        items.push_back(item);
        // Reading the title as a string cannot fail here, since problemOf insisted on one and
        // apply has copied it.
        logActivity(server, storeIdOf(caller), caller.user, "کار «" + item["title"].get<std::string>() + "» را ساخت");
        return Reply::json(Json{{"message", "کار ساخته شد."}, {"data", itemRecord(server, item)}}, 201);
    });

    server.route("PATCH", R"(/todos/items/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        // The pointer stays good down to apply, because neither problemOf nor itemRecord adds or
        // removes tasks.
        Json* item = itemById(server, storeIdOf(caller), std::stoll(match[1].str()));
        if (!item)
            return Reply::error(404, "کار پیدا نشد.");
        const Json body = request.json();
        if (!body.is_object())
            return Reply::error(422, "درخواست نامعتبر است.");
        // The whole body is checked before anything is written, so one bad field leaves the task
        // unchanged.
        if (const auto problem = problemOf(server, caller, body, true))
            return Reply::validation(problem->first, problem->second);
        apply(*item, body);
        return Reply::json(Json{{"message", "کار به‌روز شد."}, {"data", itemRecord(server, *item)}});
    });

    server.route("DELETE", R"(/todos/items/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        Json& items = todos(server)["items"];
        const long long id = std::stoll(match[1].str());
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (idOf(it->value("id", Json())) == id && idOf(it->value("store_id", Json())) == storeIdOf(caller)) {
                // Erasing invalidates the iterator, so the handler returns at once and does not
                // continue the loop.
                items.erase(it);
                return Reply::json(Json{{"message", "کار حذف شد."}});
            }
        }
        return Reply::error(404, "کار پیدا نشد.");
    });
}

} // namespace

void registerTodoRoutes(DevServer& server)
{
    {
        std::lock_guard lock(server.mutex());
        // Called for its side effect: it turns the sample deadlines into fixed times now. Without
        // it they would count from the first request that touches the to-do data.
        todos(server);
    }
    registerListRoutes(server);
    registerItemRoutes(server);
}

} // namespace orvanta::devserver
