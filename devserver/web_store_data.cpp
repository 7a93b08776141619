/*
 * Plays store synchronisation by the clock: a run's progress is worked out from elapsed time when
 * advanceRun is called on it. addRun queues a run whose result is already chosen, advanceRun takes
 * it through queued and running to finish, and pauseRun and resumeRun stop and restart its clock.
 * The bookkeeping sits in the run's "_book" object, which publicRun strips from the copy it
 * returns. The rest checks store settings and plays the WordPress plugin's handshake, which
 * unlocks the push settings. Nothing here takes the server's mutex, so callers must hold it.
 */
#include "web_store_data.h"

#include "seed_routes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace orvanta::devserver {

namespace {

// At least 1, because advanceRun divides by it.
long long runMillis(DevServer& server)
{
    return std::max(1, server.options().syncRunMillis);
}

// Elapsed time of a run, its pauses left out.
long long elapsed(const Json& run, long long now)
{
    // spent_ms holds the time up to the last pause, and resumed_ms marks the start of the current
    // stretch. A run that spent 400 ms, paused, and resumed 300 ms ago has an elapsed time of 700.
    const Json& book = run.at("_book");
    long long spent = book.value("spent_ms", 0LL);
    if (!book.value("paused", false))
        spent += now - book.value("resumed_ms", now);
    return spent;
}

std::string outcomeMessage(const std::string& outcome, int rejected)
{
    if (outcome == "failed")
        return "توکن API توسط سایت رد شد (401). توکن را از پنل فروشگاه دوباره بگیرید.";
    if (outcome == "partial")
        return std::to_string(rejected) + " محصول به دلیل نداشتن قیمت وارد نشد.";
    return "";
}

// Writes the final state from the outcome chosen in addRun. With 24 items, success gives 8
// imported and 16 updated; partial rejects 2 and splits the other 22 into 7 and 15, with the 2
// counted as deactivated. Clearing in_progress makes later advanceRun calls leave the run alone.
void finish(DevServer& server, Json& run, long long at)
{
    Json& book = run["_book"];
    const std::string outcome = book.value("outcome", std::string("success"));
    const int total = book.value("items", 0);
    const int rejected = outcome == "partial" ? std::max(1, total / 10) : 0;
    run["status"] = outcome;
    run["in_progress"] = false;
    run["finished_at"] = isoFromMillis(at);
    run["progress_current"] = outcome == "failed" ? 0 : total;
    run["progress_ratio"] = outcome == "failed" ? 0.0 : 1.0;
    run["imported"] = outcome == "failed" ? 0 : (total - rejected) / 3;
    run["updated"] = outcome == "failed" ? 0 : total - rejected - (total - rejected) / 3;
    run["deactivated"] = outcome == "failed" ? 0 : rejected;
    run["message"] = outcomeMessage(outcome, rejected);
    // The integration remembers when its products and orders last came in.
    if (outcome != "failed") {
        for (Json& integration : listOf(server, "integrations")) {
            // Both sides are compared as JSON values, so a store_id stored as the text "1" does
            // not match the number 1.
            if (integration.value("platform", Json()) == run["channel"] && integration.value("store_id", Json()) == run["store_id"]) {
                integration["last_product_sync_at"] = run["finished_at"];
                integration["last_order_sync_at"] = run["finished_at"];
            }
        }
    }
}

} // namespace

long long nowMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Milliseconds are dropped, not rounded: 1500 gives "1970-01-01T00:00:01Z".
std::string isoFromMillis(long long millis)
{
    const std::time_t seconds = millis / 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

// The outcome is fixed here but stays in "_book" until the run finishes. The returned reference
// points into the "sync_logs" array, so use it before another run is added, which may move the
// elements.
Json& addRun(DevServer& server, long long storeId, const std::string& channel, const std::string& outcome, int items)
{
    Json& runs = listOf(server, "sync_logs");
    const long long now = nowMillis();
    runs.push_back(Json{{"id", nextId(runs)},
                        {"store_id", storeId},
                        {"channel", channel},
                        {"status", "queued"},
                        {"imported", 0},
                        {"updated", 0},
                        {"deactivated", 0},
                        {"started_at", isoFromMillis(now)},
                        {"finished_at", nullptr},
                        {"in_progress", true},
                        {"message", "در صف همگام‌سازی…"},
                        {"progress_ratio", 0.0},
                        {"progress_current", 0},
                        {"progress_total", items},
                        {"_book", Json{{"outcome", outcome}, {"items", items}, {"spent_ms", 0}, {"resumed_ms", now}, {"paused", false}}}});
    return runs.back();
}

void advanceRun(DevServer& server, Json& run)
{
    // Records without "_book", such as runs loaded from the data folder without one, keep their
    // stored state. Paused and finished runs stop here too, as both have in_progress false.
    if (!run.is_object() || !run.contains("_book") || !run.value("in_progress", false))
        return;
    const long long now = nowMillis();
    const long long spent = elapsed(run, now);
    const long long length = runMillis(server);
    if (spent >= length) {
        // The finish time is the moment of this call, not the moment the length ran out.
        finish(server, run, now);
        return;
    }
    const int total = run["_book"].value("items", 0);
    // The first 15 percent counts as waiting. With a length of 4000 ms the run is queued below
    // 600, running from 600 and finished from 4000. At 1000 ms the ratio is 0.25, so 6 of 24 items
    // show as done.
    if (spent < length * 15 / 100) {
        run["status"] = "queued";
        run["message"] = "در صف همگام‌سازی…";
        return;
    }
    const double ratio = double(spent) / double(length);
    run["status"] = "running";
    run["progress_ratio"] = ratio;
    run["progress_current"] = static_cast<int>(total * ratio);
    run["message"] = "در حال دریافت محصولات و سفارش‌ها…";
}

Json publicRun(const Json& run)
{
    Json shown = run;
    shown.erase("_book");
    shown.erase("store_id");
    return shown;
}

void pauseRun(Json& run)
{
    Json& book = run["_book"];
    const long long now = nowMillis();
    // Must come before paused is set: elapsed leaves out the current stretch once the flag is
    // true, and that time would be lost. Pausing a run already paused adds nothing for the same
    // reason.
    book["spent_ms"] = elapsed(run, now);
    book["paused"] = true;
    run["status"] = "paused";
    run["in_progress"] = false;
    run["message"] = "همگام‌سازی به درخواست شما متوقف شد.";
}

// Meant for a paused run. Restarting resumed_ms keeps the paused gap out of the elapsed time,
// while spent_ms carries the earlier stretches; on a running one it would drop the time since its
// last start.
void resumeRun(Json& run)
{
    Json& book = run["_book"];
    book["resumed_ms"] = nowMillis();
    book["paused"] = false;
    run["status"] = "running";
    run["in_progress"] = true;
    run["message"] = "همگام‌سازی ادامه یافت…";
}

Json runsOf(DevServer& server, long long storeId)
{
    Json shown = Json::array();
    Json& runs = listOf(server, "sync_logs");
    // addRun appends, so walking backwards lists the newest run first. Each of the store's runs is
    // advanced in the stored list before it is copied, so reading the list is what moves it on.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        if (!it->is_object() || idOf(it->value("store_id", Json())) != storeId)
            continue;
        advanceRun(server, *it);
        shown.push_back(publicRun(*it));
    }
    return shown;
}

// Returns the run as last stored, without advancing it. The store must match as well, so an id
// from another store gives null.
Json* findRun(DevServer& server, long long storeId, long long id)
{
    for (Json& run : listOf(server, "sync_logs")) {
        if (run.is_object() && idOf(run.value("store_id", Json())) == storeId && idOf(run.value("id", Json())) == id)
            return &run;
    }
    return nullptr;
}

std::optional<Reply> applyStoreSettings(Json& store, const Json& settings)
{
    if (!settings.is_object())
        return Reply::validation("settings", "تنظیمات نامعتبر است.");
    Json& current = store["settings"];
    if (!current.is_object())
        current = Json::object();
    // This pass checks and the next one writes, so one bad key rejects the whole request and none
    // of its values is stored. Keys outside the three known ones are refused, which keeps a
    // request from setting wordpress_push_ready itself.
    for (const auto& [key, value] : settings.items()) {
        if (key == "inventory") {
            const Json hours = value.is_object() ? value.value("reservation_ttl_hours", Json()) : Json();
            // The object must hold this one key and nothing else. Whole numbers from 1 to 168
            // pass; 0, 169 and 24.0 are refused, the last because it is stored as a float.
            if (!value.is_object() || value.size() != 1 || !hours.is_number_integer() || hours.get<long long>() < 1
                || hours.get<long long>() > 168)
                return Reply::validation("settings.inventory.reservation_ttl_hours", "مدت رزرو باید بین ۱ تا ۱۶۸ ساعت باشد.");
            continue;
        }
        if (key != "push_prices_to_wordpress" && key != "push_stock_to_wordpress")
            return Reply::validation("settings." + key, "این تنظیم قابل تغییر نیست.");
        if (!value.is_boolean())
            return Reply::validation("settings." + key, "مقدار باید روشن یا خاموش باشد.");
        // Turning a push on needs the flag that wordpressHandshake sets. Turning it off passes
        // without it.
        if (value.get<bool>() && !current.value("wordpress_push_ready", false))
            return Reply::validation("settings." + key,
                                     "پلاگین وردپرس هنوز با هاب دست نداده است؛ اول اتصال را در پلاگین تست کنید.");
    }
    for (const auto& [key, value] : settings.items()) {
        if (key != "inventory") {
            current[key] = value;
            continue;
        }
        // Merged, so other inventory settings stay.
        if (!current["inventory"].is_object())
            current["inventory"] = Json::object();
        current["inventory"]["reservation_ttl_hours"] = value["reservation_ttl_hours"];
    }
    return std::nullopt;
}

// Returns nullopt on success and otherwise the reason. The key's record decides which store is
// linked.
std::optional<std::string> wordpressHandshake(DevServer& server, const std::string& key, const std::string& siteUrl)
{
    for (Json& record : listOf(server, "api_keys")) {
        if (!record.is_object() || record.value("secret", std::string()) != key)
            continue;
        const auto storeId = idOf(record.value("store_id", Json()));
        Json* store = storeId ? findStore(server, *storeId) : nullptr;
        if (!store)
            return "the key's store is gone";
        record["last_used_at"] = nowIso();
        Json& settings = (*store)["settings"];
        if (!settings.is_object())
            settings = Json::object();
        settings["wordpress_push_ready"] = true;
        settings["wordpress_site_url"] = siteUrl;
        // Both pushes start switched off, but a repeated handshake keeps what the store has
        // already chosen.
        if (!settings.contains("push_prices_to_wordpress"))
            settings["push_prices_to_wordpress"] = false;
        if (!settings.contains("push_stock_to_wordpress"))
            settings["push_stock_to_wordpress"] = false;
        // The plugin's first product pull, logged as WordPress runs are.
        Json& run = addRun(server, *storeId, "wordpress", "success", 24);
        // Finished at once, so this run skips the queue and is logged with 8 imported and 16
        // updated. The reference from addRun is still valid, as finish adds nothing to
        // "sync_logs".
        finish(server, run, nowMillis());
        return std::nullopt;
    }
    return "no store API key matches";
}

} // namespace orvanta::devserver
