// The store's sales channels as the shell and the quick setup read them.
#include "seed_routes.h"

namespace orvanta::devserver {

namespace {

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
}

} // namespace orvanta::devserver
