// Orders of the current store.
#include "seed_routes.h"

#include <algorithm>

namespace orvanta::devserver {

void registerOrderRoutes(DevServer& server)
{
    // The newest order id of the store, polled by the new-order alert.
    server.route("GET", "/orders/cursor", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const auto storeId = idOf(caller.store->value("id", Json()));
        long long latest = 0;
        const Json& orders = server.data()["orders"];
        if (orders.is_array()) {
            for (const Json& order : orders) {
                if (order.is_object() && idOf(order.value("store_id", Json())) == storeId)
                    latest = std::max(latest, idOf(order.value("id", Json())).value_or(0));
            }
        }
        return Reply::json(Json{{"latest_id", latest}});
    });
}

} // namespace orvanta::devserver
