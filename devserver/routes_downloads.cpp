// The release manifest and the permanent download links.
#include "seed_routes.h"

namespace orvanta::devserver {

namespace {

// A few bytes that start like the real file type, so a saved download looks
// like what it stands for.
std::string sampleFile(const std::string& kind)
{
    std::string bytes = kind == "windows" ? std::string("MZ\x90\0\x03\0\0\0", 8) : std::string("PK\x03\x04\x14\0\0\0", 8);
    bytes += "Orvanta local backend sample: " + kind + "\n";
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

} // namespace

void registerDownloadRoutes(DevServer& server)
{
    server.route("GET", "/downloads", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        Json manifest = server.data()["downloads"];
        if (!manifest.is_object())
            manifest = Json::object();
        // Paths in the sample data point at this server, on whatever port it runs.
        const std::string origin = "http://" + request.header("host").value_or("127.0.0.1") + "/api";
        const std::string& offered = server.options().offeredVersion;
        if (!offered.empty() && manifest.contains("client") && manifest["client"].is_object()
            && manifest["client"].contains("windows") && manifest["client"]["windows"].is_object()) {
            manifest["client"]["windows"]["available"] = true;
            manifest["client"]["windows"]["version"] = offered;
        }
        if (manifest.contains("client") && manifest["client"].is_object()) {
            for (auto& [channel, entry] : manifest["client"].items()) {
                if (!entry.is_object() || !entry.contains("download_url") || !entry["download_url"].is_string())
                    continue;
                const std::string url = entry["download_url"].get<std::string>();
                if (!url.empty() && url.front() == '/')
                    entry["download_url"] = origin + url;
            }
        }
        return Reply::json(manifest);
    });

    server.route("GET", "/downloads/(windows|android|wordpress-plugin)", [](const RecordedRequest&, const std::smatch& match) {
        Reply reply;
        reply.body = sampleFile(match[1].str());
        reply.contentType = "application/octet-stream";
        return reply;
    });
}

} // namespace orvanta::devserver
