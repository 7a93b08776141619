#include "dev_server.h"

namespace orvanta::devserver {

Json defaultSeedData(const DevServer::Options& options)
{
    (void)options;
    return Json::object();
}

void registerSeedRoutes(DevServer& server)
{
    server.route("GET", "/health", [](const RecordedRequest&, const std::smatch&) {
        return Reply::json(Json{{"data", Json{{"ok", true}}}});
    });
}

} // namespace orvanta::devserver
