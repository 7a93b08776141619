// The store's sales channels as the hub, the shell and the quick setup read
// them: the channel list with its health (the bots' locks and Bale section
// modes are in routes_bots.cpp), the store API keys the WordPress plugin uses, and the sync log.
#include "seed_routes.h"
#include "web_store_data.h"

#include <iomanip>
#include <random>
#include <sstream>

namespace orvanta::devserver {

namespace {

// Registers the store's channel list, API key creation and deletion, and the sync log on the
// development server. Each handler follows the same path: take the server's lock, resolve the
// caller with inStore, and return the caller's own denied reply when that fails. The channel and
// key handlers then work on the shared document behind server.data(), so their references into it
// are good only while the lock is held. The two key writes additionally demand an owner or admin
// role before they look at the body or the stored keys.
const char* const channelTypes[] = {"telegram", "bale", "instagram"};

// A type the store never connected is listed as inactive.
Json notConnected(const std::string& type)
{
    return Json{{"id", nullptr},
                {"type", type},
                {"is_active", false},
                {"config", Json::object()},
                {"health", Json{{"status", "not_connected"}, {"message", nullptr}}}};
}

bool canManage(const Caller& caller)
{
    return caller.role == "owner" || caller.role == "admin";
}

// Eight random words, each padded to eight hex digits, follow the four-character mark, so a key is
// 68 characters long. The width applies to one output only and must be set again for every word;
// without the zero fill a small word such as 1a2b would shorten the key instead of giving
// 00001a2b.
std::string newSecret()
{
    std::random_device entropy;
    std::ostringstream out;
    out << "ovk_";
    for (int i = 0; i < 8; ++i)
        out << std::hex << std::setw(8) << std::setfill('0') << entropy();
    return out.str();
}

// Hands back the stored array itself, not a copy, so a push or erase by the caller changes the
// server's data. A missing or malformed entry is replaced by an empty array first, which lets
// callers append and iterate without checking.
Json& keysOf(DevServer& server)
{
    Json& keys = server.data()["api_keys"];
    if (!keys.is_array())
        keys = Json::array();
    return keys;
}

} // namespace

void registerChannelRoutes(DevServer& server)
{
    server.route("GET", "/channels", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const auto storeId = idOf(caller.store->value("id", Json()));
        const Json& all = server.data()["channels"];
        Json list = Json::array();
        // The answer holds one entry for each listed type, in this order, whatever the store has.
        // If several records match a type, the last one in the data wins, because the search does
        // not stop at the first.
        for (const char* type : channelTypes) {
            Json record = notConnected(type);
            if (all.is_array()) {
                for (const Json& channel : all) {
                    if (channel.is_object() && idOf(channel.value("store_id", Json())) == storeId
                        && channel.value("type", Json()) == type) {
                        record = channel;
                        record.erase("store_id");
                    }
                }
            }
            list.push_back(std::move(record));
        }
        return Reply::json(Json{{"data", std::move(list)}});
    });

    // A new key is shown whole once, in this answer; lists carry its prefix.
    server.route("POST", "/stores/current/api-keys", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (!canManage(caller))
            return Reply::error(403, "فقط مالک یا ادمین فروشگاه می‌تواند کلید API بسازد.");
        const Json body = request.json();
        // A body that is not an object counts as a missing name and ends in the validation error
        // below.
        const Json name = body.is_object() ? body.value("name", Json()) : Json();
        const std::string trimmedName = name.is_string() ? trimmed(name.get<std::string>()) : std::string();
        if (trimmedName.empty())
            return Reply::validation("name", "نام کلید را وارد کنید.");
        Json& keys = keysOf(server);
        const std::string secret = newSecret();
        // The prefix is the mark plus the first eight hex digits, enough to tell keys apart in a
        // list.
        Json key{{"id", nextId(keys)},          {"store_id", storeIdOf(caller)}, {"name", trimmedName},
                 {"key_prefix", secret.substr(0, 12)}, {"secret", secret},         {"last_used_at", nullptr},
                 {"created_at", nowIso()}};
        keys.push_back(key);
        // Work on a copy: the stored record keeps its secret and store id, while the answer drops
        // both and carries the whole key under another name.
        Json shown = key;
        shown.erase("secret");
        shown.erase("store_id");
        shown["key"] = secret;
        return Reply::json(Json{{"message", "کلید API ساخته شد."}, {"data", shown}}, 201);
    });

    server.route("DELETE", R"(/stores/current/api-keys/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (!canManage(caller))
            return Reply::error(403, "فقط مالک یا ادمین فروشگاه می‌تواند کلید API را حذف کند.");
        Json& keys = keysOf(server);
        const auto id = idOf(Json(match[1].str()));
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            // The id must belong to the caller's store too, so another store's key gets the same
            // 404 as an unknown one.
            if (it->is_object() && idOf(it->value("id", Json())) == id && idOf(it->value("store_id", Json())) == storeIdOf(caller)) {
                // Erasing invalidates the iterator, so the handler has to return here rather than
                // go on with the loop.
                keys.erase(it);
                return Reply::json(Json{{"message", "کلید API حذف شد."}});
            }
        }
        return Reply::error(404, "کلید پیدا نشد.");
    });

    server.route("GET", "/sync-logs", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"data", runsOf(server, storeIdOf(caller))}});
    });
}

} // namespace orvanta::devserver
