// The store's activity log: what members and the system did, newest first.
#include "seed_routes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace orvanta::devserver {

namespace {

// Broken down with gmtime_r, not local time, so the Z at the end is true whatever zone the host
// runs in.
std::string isoMinutesAgo(long long minutes)
{
    const auto at = std::chrono::system_clock::now() - std::chrono::minutes(minutes);
    const std::time_t t = std::chrono::system_clock::to_time_t(at);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

// Copies the name into the entry as it stands now. An id with no user gives null, the same value a
// system entry carries, so the listing treats both alike.
Json actorOf(DevServer& server, long long userId)
{
    const Json* user = findUser(server, userId);
    if (!user)
        return nullptr;
    return Json{{"id", userId}, {"name", user->value("name", Json())}};
}

// A few hundred entries for the sample stores, some by the system (no
// actor), spread over the past weeks; the newest first. Each sentence takes
// what it speaks of (an order's number, a stock count, a product's name), in
// Persian digits as the rest of the sentence.
Json sampleEntries(DevServer& server)
{
    // Says which value a pattern's %s receives. A pattern may hold at most one %s, because the
    // snprintf below passes exactly one argument; a pattern without it leaves the argument unused.
    enum class Fill { order, stock, none };
    struct Pattern
    {
        const char* text;
        Fill fill;
    };
    static const Pattern summaries[] = {
        {"سفارش #%s را تأیید کرد", Fill::order},
        {"وضعیت سفارش #%s را «ارسال شده» کرد", Fill::order},
        {"موجودی محصول «کاسه سفالی لعاب‌دار» را به %s عدد رساند", Fill::stock},
        {"قیمت محصول «بشقاب فیروزه‌کوب» را تغییر داد", Fill::none},
        {"رسید کارت‌به‌کارت سفارش #%s را تأیید کرد", Fill::order},
        {"کد رهگیری پستی سفارش #%s را ثبت کرد", Fill::order},
        {"کار «پیگیری فاکتور مشتری» را انجام‌شده علامت زد", Fill::none},
        {"به پیام مشتری در دایرکت پاسخ داد", Fill::none},
        {"محصول جدید «%s» را ساخت", Fill::none},
        {"اطلاعات فروشگاه را ویرایش کرد", Fill::none},
    };
    static const Pattern systemSummaries[] = {
        {"سفارش #%s از ربات تلگرام ثبت شد", Fill::order},
        {"همگام‌سازی فروشگاه وب انجام شد", Fill::none},
        {"پیامک وضعیت سفارش #%s ارسال شد", Fill::order},
    };
    static const char* const newProducts[] = {"گلدان سرامیکی آبی", "کاسه مسی قلم‌زنی", "رومیزی ترمه", "قندان فیروزه‌کوب",
                                              "سینی خاتم", "شمعدان برنجی"};
    // Each Persian digit is more than one byte in UTF-8, so strings are appended, not characters.
    // The value must not be negative: a minus sign would index outside the table.
    const auto persian = [](long long value) {
        static const char* const digits[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
        std::string out;
        for (const char c : std::to_string(value))
            out += digits[c - '0'];
        return out;
    };
    struct Store
    {
        long long id;
        int count;
        std::vector<long long> actors;
    };
    // Each store gets its own run of entries, newest first within the store. The array as a whole
    // is not in time order, which is enough since the listing picks out one store before it pages.
    const Store stores[] = {{1, 320, {1, 2, 3, 5}}, {2, 45, {1, 3, 5}}, {3, 30, {2, 5}}};
    Json entries = Json::array();
    long long id = 1;
    for (const Store& store : stores) {
        for (int i = 0; i < store.count; ++i) {
            const bool system = i % 7 == 3;
            const Pattern& pattern = system ? systemSummaries[i % 3] : summaries[i % 10];
            std::string value;
            // Order numbers fall as entries get older: in a store of 320 they start from 1320 at i
            // = 0 and go down to 1001. Stock counts stay within 5 to 44, for example i = 12 gives
            // 5 + 84 % 40 = 9.
            if (pattern.fill == Fill::order)
                value = persian(1000 + (store.count - i));
            else if (pattern.fill == Fill::stock)
                value = persian(5 + (i * 7) % 40);
            else
                value = newProducts[size_t(i / 10) % std::size(newProducts)];
            char summary[512];
            std::snprintf(summary, sizeof summary, pattern.text, value.c_str());
            entries.push_back(Json{{"id", id++},
                                   {"store_id", store.id},
                                   {"actor", system ? Json() : actorOf(server, store.actors[size_t(i) % store.actors.size()])},
                                   {"summary", summary},
                                   {"created_at", isoMinutesAgo(37LL * i + 5)}});
        }
    }
    return entries;
}

Json& entriesOf(DevServer& server)
{
    // The samples are made on first use and then kept, so ids and dates stay the same from one
    // request to the next. An empty array still counts as present and isn't filled again.
    Json& entries = server.data()["activity_logs"];
    if (!entries.is_array())
        entries = sampleEntries(server);
    return entries;
}

// A missing or unreadable value gives the fallback, while a number out of range is pulled to the
// nearest limit: per_page=500 becomes 100. Clamping comes before the cast to int, so a large
// number can't wrap.
int intParam(const RecordedRequest& request, const std::string& key, int fallback, int low, int high)
{
    const auto value = request.queryValue(key);
    const auto parsed = value ? idOf(Json(*value)) : std::nullopt;
    if (!parsed)
        return fallback;
    return int(std::clamp<long long>(*parsed, low, high));
}

} // namespace

// Changes the shared data without taking a lock, so the caller has to hold server.mutex(). Going
// through entriesOf puts the samples in place before the first real entry, and inserting at the
// front keeps the log newest first, as the listing doesn't sort.
void logActivity(DevServer& server, long long storeId, const Json* actor, const std::string& summary)
{
    Json& entries = entriesOf(server);
    Json who = actor ? Json{{"id", actor->value("id", Json())}, {"name", actor->value("name", Json())}} : Json();
    entries.insert(entries.begin(),
                   Json{{"id", nextId(entries)}, {"store_id", storeId}, {"actor", who}, {"summary", summary}, {"created_at", nowIso()}});
}

void registerActivityRoutes(DevServer& server)
{
    server.route("GET", "/activity-logs", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const auto actorParam = request.queryValue("actor_user_id");
        std::optional<long long> actor;
        if (actorParam) {
            actor = idOf(Json(*actorParam));
            if (!actor)
                return Reply::validation("actor_user_id", "شناسه کاربر معتبر نیست.");
        }
        const bool manager = caller.role == "owner" || caller.role == "admin";
        // Members other than managers see only their own actions.
        if (!manager && actor != idOf(caller.user->value("id", Json())))
            return Reply::error(403, "فقط مدیر فروشگاه می‌تواند فعالیت‌ها را ببیند.");
        const int page = intParam(request, "page", 1, 1, 100000);
        const int perPage = intParam(request, "per_page", 20, 1, 100);
        const long long storeId = idOf(caller.store->value("id", Json())).value_or(0);
        Json matching = Json::array();
        for (const Json& entry : entriesOf(server)) {
            if (idOf(entry.value("store_id", Json())) != storeId)
                continue;
            // System entries have a null actor and so drop out as soon as a person is asked for.
            if (actor && (!entry["actor"].is_object() || idOf(entry["actor"].value("id", Json())) != *actor))
                continue;
            matching.push_back(entry);
        }
        const long long total = static_cast<long long>(matching.size());
        // Rounds up, and is at least 1 when nothing matches: 45 entries at 20 a page give (45 +
        // 19) / 20 = 3. A page past the last is no error; the loop below starts beyond the total
        // and data stays empty.
        const long long lastPage = std::max<long long>(1, (total + perPage - 1) / perPage);
        Json data = Json::array();
        for (long long i = (page - 1LL) * perPage; i < std::min<long long>(total, 1LL * page * perPage); ++i) {
            Json entry = matching[size_t(i)];
            entry.erase("store_id");
            data.push_back(std::move(entry));
        }
        return Reply::json(Json{{"data", data}, {"current_page", page}, {"last_page", lastPage}, {"per_page", perPage}, {"total", total}});
    });
}

} // namespace orvanta::devserver
