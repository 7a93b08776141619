#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace orvanta::devserver {

using Json = nlohmann::ordered_json;

// One request as the server received it. Paths are under the API base, so
// "/auth/me" for "http://127.0.0.1:PORT/api/auth/me".
struct RecordedRequest
{
    std::string method;
    std::string path;
    std::string rawQuery;
    std::multimap<std::string, std::string> query;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    std::string contentType;

    struct Part
    {
        std::string name;
        std::string filename;
        std::string contentType;
        std::string content;
    };
    std::vector<Part> parts; // a multipart form's fields and files, in order

    std::optional<std::string> header(const std::string& lowerName) const;
    std::optional<std::string> queryValue(const std::string& key) const;
    Json json() const; // body parsed; null when it is not JSON
};

struct Reply
{
    // How the answer goes out; all but Normal stand for a broken or hostile server.
    enum class Mode {
        Normal,
        // Read the request whole, then close the connection without a byte.
        CloseSilently,
        // Read the request whole, then reset the connection.
        Reset,
        // Status and headers, then a chunked body as fast as the client takes it, that never
        // ends; with `length` set it ends after that many bytes (a large body of no announced length).
        EndlessBody,
        // Announce `length` bytes, then send them `chunk` at a time with `pace` between chunks.
        SlowBody,
        // The seeded route's answer with every number in it written as `numberText` (1e300, -1 …).
        WildNumbers,
    };

    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    std::chrono::milliseconds delay{0};
    bool drop = false; // after the request, headers without the body, then close
    Mode mode = Mode::Normal;
    std::size_t length = 0;                 // SlowBody; EndlessBody when not 0
    std::size_t chunk = 64 * 1024;          // EndlessBody, SlowBody
    std::chrono::milliseconds pace{100};    // SlowBody
    std::string numberText;                 // WildNumbers

    static Reply json(const Json& body, int status = 200);
    static Reply closeSilently();
    static Reply reset();
    static Reply endless(std::size_t chunk = 64 * 1024, std::size_t length = 0);
    static Reply slow(std::size_t length, std::size_t chunk, std::chrono::milliseconds pace);
    static Reply wildNumbers(std::string numberText);
    static Reply error(int status, const std::string& message);
    static Reply validation(const std::string& field, const std::string& message);
};

using Handler = std::function<Reply(const RecordedRequest&, const std::smatch& pathMatch)>;

// The local backend: seeded sample data behind the API's envelope on
// 127.0.0.1, scriptable per test.
class DevServer
{
public:
    struct Options
    {
        bool seed = true;            // serve the sample data
        std::string dataDir;         // JSON files of the sample data; empty: built-in defaults
        std::string loginPhone = "09120000001";
        std::string loginCode = "12345";
        // The Windows release the download manifest names in place of its
        // own (empty: the manifest as it stands), so the update dialog can be shown.
        std::string offeredVersion;
        // How long a shop builder's sync run takes from queued to its result.
        int syncRunMillis = 1500;
    };

    DevServer();
    explicit DevServer(Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds 127.0.0.1 (port 0: a free one) and serves in the background.
    int start(int port = 0);
    void stop();
    int port() const;
    std::string baseUrl() const; // "http://127.0.0.1:PORT/api"

    // A scripted answer replaces the seeded route for method + path (exact,
    // without query); "*" matches any method. times < 0: for every request.
    void script(const std::string& method, const std::string& path, Reply reply, int times = -1);
    void clearScripts();

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    void clearRequests(); // also sets bodyBytesSent() back to 0

    // Body bytes the EndlessBody and SlowBody modes got onto the wire.
    std::uint64_t bodyBytesSent() const;

    // Seeded routes: path is a regex over the path under /api.
    void route(const std::string& method, const std::string& pathRegex, Handler handler);

    const Options& options() const { return m_options; }

    // The sample data, guarded by mutex() for handlers that change it.
    Json& data() { return m_data; }
    std::recursive_mutex& mutex() const { return m_mutex; }

    // A loopback port with nothing listening on it.
    static int deadPort();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    Options m_options;
    Json m_data;
    mutable std::recursive_mutex m_mutex;
};

// Registered by the seeded routes' files.
void registerSeedRoutes(DevServer& server);
Json defaultSeedData(const DevServer::Options& options);

} // namespace orvanta::devserver
