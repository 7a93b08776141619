// The hosted shop builders (mixin, shopfa, portal, sazito): a store connects
// one by its site address and admin token; syncs run in the background and
// advance with the clock (queued, running, then their result), and can be
// paused and resumed.
#include "seed_routes.h"
#include "web_store_data.h"

#include <algorithm>

namespace orvanta::devserver {

namespace {

// Paths capture the platform with [a-z]+, so an entry here can only be reached if it is made of
// lowercase letters. A name not in this table gets a 404 from platformRoute before its handler
// runs.
const char* const platforms[] = {"mixin", "shopfa", "portal", "sazito"};
// The size handed to addRun both for the first pull on connect and for a sync started by hand, so
// the two kinds of run have the same length.
constexpr int itemsPerSync = 40;

bool knownPlatform(const std::string& platform)
{
    return std::find(std::begin(platforms), std::end(platforms), platform) != std::end(platforms);
}

// Returns the stored list itself, so what callers write through it is kept. A missing key or a
// value of another type is replaced by an empty array first, which lets callers loop and append
// without checking.
Json& integrationsOf(DevServer& server)
{
    Json& list = server.data()["integrations"];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// The pointer leads into the stored array, and appending to that array may move its elements, so
// don't hold it across a push_back. A disconnected integration is still found, because
// disconnecting only clears its flag; callers that need a live one must test "connected" too.
Json* findIntegration(DevServer& server, long long storeId, const std::string& platform)
{
    for (Json& item : integrationsOf(server)) {
        if (item.is_object() && idOf(item.value("store_id", Json())) == storeId && item.value("platform", Json()) == platform)
            return &item;
    }
    return nullptr;
}

// The platform's latest run, brought up to now.
Json* latestRun(DevServer& server, long long storeId, const std::string& platform)
{
    // The loop has no break, so the last match in the list wins. That is the latest run only as
    // long as runs are stored oldest first.
    Json* latest = nullptr;
    for (Json& run : server.data()["sync_logs"]) {
        if (run.is_object() && idOf(run.value("store_id", Json())) == storeId && run.value("channel", Json()) == platform)
            latest = &run;
    }
    // Routes that go on to test "in_progress" or "status" rely on this step; without it they would
    // judge the run by the state it had when it was last read.
    if (latest)
        advanceRun(server, *latest);
    return latest;
}

// Builds the reply from chosen fields, which keeps "store_id" and the stored "outcome" out of it.
// Reading has a side effect: latestRun advances the stored run, so even a GET has to hold the
// server lock. "latest_sync" stays null until the platform has a run.
Json publicIntegration(DevServer& server, const Json& item)
{
    Json shown = Json{{"platform", item.value("platform", Json())},
                      {"connected", item.value("connected", false)},
                      {"site_url", item.value("site_url", Json())},
                      {"last_product_sync_at", item.value("last_product_sync_at", Json())},
                      {"last_order_sync_at", item.value("last_order_sync_at", Json())},
                      {"latest_sync", nullptr}};
    const long long storeId = idOf(item.value("store_id", Json())).value_or(0);
    if (Json* run = latestRun(server, storeId, item.value("platform", std::string())))
        shown["latest_sync"] = publicRun(*run);
    return shown;
}

bool validSite(const std::string& site)
{
    for (const std::string scheme : {"https://", "http://"}) {
        if (site.rfind(scheme, 0) == 0 && site.size() > scheme.size() + 3 && site.find('.', scheme.size()) != std::string::npos
            && site.find(' ') == std::string::npos)
            return true;
    }
    return false;
}

// The result the sample builder gives a token: tokens naming "fail" or
// "partial" show those outcomes.
std::string outcomeFor(const std::string& token)
{
    // Tested before "partial", so a token holding both words ends as failed. The match is
    // case-sensitive and may sit anywhere in the token.
    if (token.find("fail") != std::string::npos)
        return "failed";
    if (token.find("partial") != std::string::npos)
        return "partial";
    return "success";
}

// Every route below checks the caller and the platform the same way.
using PlatformHandler = std::function<Reply(const Caller&, const std::string& platform, const RecordedRequest&, const std::smatch&)>;

// Wraps a handler in the shared checks, in this order: lock, caller, role, platform. The pattern's
// first group must be the platform, since match[1] is read here; further groups are left to the
// handler, which gets the whole match. The handler is captured by copy because it outlives this
// call, while the server is held by reference and must outlive its routes.
void platformRoute(DevServer& server, const std::string& method, const std::string& pattern, bool write, PlatformHandler handler)
{
    server.route(method, pattern, [&server, write, handler](const RecordedRequest& request, const std::smatch& match) {
        // Held until the handler returns, so handlers read and change the shared data without
        // taking the lock themselves.
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        // Routes registered with write set to false skip this, so every role that inStore lets
        // through may use them.
        if (write && caller.role != "owner" && caller.role != "admin")
            return Reply::error(403, "فقط مالک یا ادمین فروشگاه می‌تواند فروشگاه‌ساز را مدیریت کند.");
        const std::string platform = match[1].str();
        if (!knownPlatform(platform))
            return Reply::error(404, "این فروشگاه‌ساز پشتیبانی نمی‌شود.");
        return handler(caller, platform, request, match);
    });
}

} // namespace

void registerIntegrationRoutes(DevServer& server)
{
    // Registered directly because its path names no platform. It takes the lock and checks the
    // caller itself, and it also lists integrations that were disconnected, with "connected"
    // false.
    server.route("GET", "/integrations", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        Json list = Json::array();
        for (const Json& item : integrationsOf(server)) {
            if (item.is_object() && idOf(item.value("store_id", Json())) == storeIdOf(caller))
                list.push_back(publicIntegration(server, item));
        }
        return Reply::json(Json{{"integrations", list}});
    });

    // Connecting again reuses the store's record for the platform and overwrites its address and
    // outcome. The token itself is not stored, only the outcome read from it. A body that isn't an
    // object gives two empty strings and so fails at the address check.
    platformRoute(server, "POST", R"(/integrations/([a-z]+)/connect)", true,
                  [&server](const Caller& caller, const std::string& platform, const RecordedRequest& request, const std::smatch&) {
                      const Json body = request.json();
                      const std::string site = trimmed(body.is_object() ? body.value("site_url", std::string()) : std::string());
                      const std::string token = trimmed(body.is_object() ? body.value("api_token", std::string()) : std::string());
                      if (!validSite(site))
                          return Reply::validation("site_url", "آدرس فروشگاه معتبر نیست؛ با https:// شروع کنید.");
                      // Comes before the prefix check, so a bare "Api-Key", 7 bytes long, is
                      // reported as too short, while "Api-Key abc" gets the message about the
                      // prefix.
                      if (token.size() < 8)
                          return Reply::validation("api_token", "توکن API کوتاه است.");
                      if (token.rfind("Api-Key", 0) == 0)
                          return Reply::validation("api_token", "توکن را بدون پیشوند Api-Key وارد کنید.");
                      const long long storeId = storeIdOf(caller);
                      Json* item = findIntegration(server, storeId, platform);
                      if (!item) {
                          // Only the two identifying fields are set here; the lines shared with a
                          // reconnect fill in the rest. The pointer is taken after the append,
                          // when the new element has its place.
                          integrationsOf(server).push_back(Json{{"store_id", storeId}, {"platform", platform}});
                          item = &integrationsOf(server).back();
                      }
                      (*item)["connected"] = true;
                      (*item)["site_url"] = site;
                      (*item)["outcome"] = outcomeFor(token);
                      // The first pull of products starts at once.
                      Json& run = addRun(server, storeId, platform, (*item)["outcome"], itemsPerSync);
                      return Reply::json(Json{{"message", "اتصال برقرار شد."},
                                              {"data", publicIntegration(server, *item)},
                                              {"sync_log", publicRun(run)}});
                  });

    platformRoute(server, "POST", R"(/integrations/([a-z]+)/sync)", true,
                  [&server](const Caller& caller, const std::string& platform, const RecordedRequest&, const std::smatch&) {
                      const long long storeId = storeIdOf(caller);
                      Json* item = findIntegration(server, storeId, platform);
                      // The record outlives a disconnect, so finding one is not enough and the
                      // flag has to be tested as well.
                      if (!item || !item->value("connected", false))
                          return Reply::error(422, "این فروشگاه‌ساز وصل نیست.");
                      // A run that is still going is the answer to a second start.
                      if (Json* latest = latestRun(server, storeId, platform);
                          latest && (latest->value("in_progress", false) || latest->value("status", Json()) == "paused"))
                          return Reply::json(Json{{"sync_log", publicRun(*latest)}});
                      // The outcome was fixed when the store connected, so each later sync is
                      // given the same one until a reconnect with another token. A record without
                      // an outcome counts as a success.
                      Json& run = addRun(server, storeId, platform, item->value("outcome", std::string("success")), itemsPerSync);
                      return Reply::json(Json{{"message", "همگام‌سازی در صف قرار گرفت."}, {"sync_log", publicRun(run)}});
                  });

    platformRoute(server, "POST", R"(/integrations/([a-z]+)/sync/pause)", true,
                  [&server](const Caller& caller, const std::string& platform, const RecordedRequest&, const std::smatch&) {
                      Json* run = latestRun(server, storeIdOf(caller), platform);
                      // latestRun has just advanced the run, so one that finished since the last
                      // request is refused here and not paused after its end.
                      if (!run || !run->value("in_progress", false))
                          return Reply::error(422, "همگام‌سازی در حال اجرایی نیست.");
                      pauseRun(*run);
                      return Reply::json(Json{{"message", "همگام‌سازی متوقف شد."}, {"sync_log", publicRun(*run)}});
                  });

    platformRoute(server, "POST", R"(/integrations/([a-z]+)/sync/resume)", true,
                  [&server](const Caller& caller, const std::string& platform, const RecordedRequest&, const std::smatch&) {
                      Json* run = latestRun(server, storeIdOf(caller), platform);
                      // There is no test for a live connection, because disconnecting turns the
                      // latest paused run into a cancelled one, which this condition refuses.
                      if (!run || run->value("status", Json()) != "paused")
                          return Reply::error(422, "همگام‌سازی متوقف‌شده‌ای وجود ندارد.");
                      resumeRun(*run);
                      return Reply::json(Json{{"message", "همگام‌سازی ادامه یافت."}, {"sync_log", publicRun(*run)}});
                  });

    // Clears the flag and keeps the record, so the address and the last sync times still show in
    // the list and a reconnect finds the same entry.
    platformRoute(server, "POST", R"(/integrations/([a-z]+)/disconnect)", true,
                  [&server](const Caller& caller, const std::string& platform, const RecordedRequest&, const std::smatch&) {
                      Json* item = findIntegration(server, storeIdOf(caller), platform);
                      if (!item || !item->value("connected", false))
                          return Reply::error(422, "این فروشگاه‌ساز وصل نیست.");
                      (*item)["connected"] = false;
                      // A run left going or paused would still count as active for the sync, pause
                      // and resume routes. Setting both "status" and "in_progress" closes it for
                      // all three; a run that has already ended keeps its result.
                      if (Json* run = latestRun(server, storeIdOf(caller), platform);
                          run && (run->value("in_progress", false) || run->value("status", Json()) == "paused")) {
                          (*run)["status"] = "cancelled";
                          (*run)["in_progress"] = false;
                          (*run)["finished_at"] = nowIso();
                          (*run)["message"] = "با قطع اتصال لغو شد.";
                      }
                      return Reply::json(Json{{"message", "اتصال قطع شد."}});
                  });

    platformRoute(server, "GET", R"(/integrations/([a-z]+)/sync-logs/(\d+))", false,
                  [&server](const Caller& caller, const std::string& platform, const RecordedRequest&, const std::smatch& match) {
                      // An id that can't be read ends in the same 404 as an unknown one.
                      const auto id = idOf(Json(match[2].str()));
                      Json* run = id ? findRun(server, storeIdOf(caller), *id) : nullptr;
                      // The lookup goes by store and id, so the channel is compared here to keep
                      // one platform's run from showing under another's path.
                      if (!run || run->value("channel", Json()) != platform)
                          return Reply::error(404, "این همگام‌سازی پیدا نشد.");
                      // The run was not fetched through latestRun, so it has to be brought up to
                      // now before it is shown.
                      advanceRun(server, *run);
                      return Reply::json(Json{{"sync_log", publicRun(*run)}});
                  });
}

} // namespace orvanta::devserver
