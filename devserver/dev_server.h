#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <condition_variable>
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
    // Arrival order across a server and its fallbackFor(): what reached
    // either, sorted by it, is in the order it came.
    std::uint64_t arrival = 0;
    // Closed unanswered as a hedged copy of what the other server answers
    // (or has a script for): the same request twice, answered once.
    bool refused = false;

    std::optional<std::string> header(const std::string& lowerName) const;
    std::optional<std::string> queryValue(const std::string& key) const;
    Json json() const; // body parsed; null when it is not JSON
};

// Holds the seeded answer to a request until the test releases it (or the
// server stops), so that a test decides in which order two answers arrive.
class ReplyHold
{
public:
    void release();
    // Requests waiting on it now.
    int waiting() const;
    // Waits until released or until stopping is set.
    void wait(const std::atomic<bool>& stopping);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_open = false;
    int m_waiting = 0;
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
        // The seeded route's answer, sent once `hold` is released.
        Held,
        // The seeded route runs (what it changes stays), then its answer is
        // lost: headers without the body, then close. A write that landed
        // while its answer never came.
        AnswerLost,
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
    std::shared_ptr<ReplyHold> hold;        // Held

    static Reply json(const Json& body, int status = 200);
    static Reply closeSilently();
    static Reply reset();
    static Reply endless(std::size_t chunk = 64 * 1024, std::size_t length = 0);
    static Reply slow(std::size_t length, std::size_t chunk, std::chrono::milliseconds pace);
    static Reply wildNumbers(std::string numberText);
    static Reply held(std::shared_ptr<ReplyHold> hold);
    static Reply answerLost();
    static Reply error(int status, const std::string& message);
    static Reply validation(const std::string& field, const std::string& message);
};

using Handler = std::function<Reply(const RecordedRequest&, const std::smatch& pathMatch)>;

// Requests held before they are answered until the test releases them, so
// that two answers are ordered by the test and not by the clock. A server's
// stop lets its own held requests go.
class Hold final
{
public:
    // server: the only one whose requests it holds; none, either's.
    Hold(std::string method, std::string path, int times, const void* server = nullptr);
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // Lets every held request and every later one through.
    void release();
    // Requests that have been held so far.
    int arrived() const;
    // Blocks until `count` requests have been held or the limit passes; for
    // tests without an event loop.
    bool waitArrived(int count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // Whether the request, come to `server`, waits here; counts it when it does.
    bool catches(const RecordedRequest& request, const void* server);
    // Waits until the release or until `stopping` is set (then notify()).
    void wait(const std::atomic<bool>& stopping);
    void notify();

private:
    const std::string m_method;
    const std::string m_path;
    const void* const m_server;
    int m_left;
    int m_arrived = 0;
    bool m_released = false;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
};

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
        // The loopback address it listens on: the outside sites the importer
        // reads take another one (127.0.0.2), so their pictures are never
        // taken for the API's own media.
        std::string host = "127.0.0.1";
    };

    DevServer();
    explicit DevServer(Options options);
    ~DevServer();
    // A second server (another port) on the backend of `primary`: the same
    // data and holds, its own scripts and recorded requests. So that a hedged
    // request never reads other data, it refuses (closes the connection on)
    // a request it has no script for while the primary has one for it; and
    // either server refuses one it has no script for while the other is
    // answering the same request.
    static std::unique_ptr<DevServer> fallbackFor(DevServer& primary);
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds 127.0.0.1 (port 0: a free one) and serves in the background.
    int start(int port = 0);
    void stop();
    int port() const;
    std::string baseUrl() const; // "http://HOST:PORT/api"

    // A scripted answer replaces the seeded route for method + path (exact,
    // without query); "*" matches any method. times < 0: for every request.
    void script(const std::string& method, const std::string& path, Reply reply, int times = -1);
    void clearScripts();

    // The JSON answers the seeded route gives to method + path (exact,
    // without query) go through `change` first, until clearReshapes(): a
    // backend whose records carry fewer keys than these. Scripted answers
    // are left as scripted.
    void reshape(const std::string& method, const std::string& path, std::function<void(Json&)> change);
    void clearReshapes();

    // The next `times` requests to method + path (exact, without query; "*"
    // any method) wait before they are answered until the hold is released;
    // times < 0: every one until then. Holds are shared with fallbackFor(),
    // whose hedged copy of a held request is refused.
    std::shared_ptr<Hold> hold(const std::string& method, const std::string& path, int times = 1);
    // As hold(), for requests that reach this server only: a hedged copy on
    // the other is answered as it comes, whichever arrives first.
    std::shared_ptr<Hold> holdHere(const std::string& method, const std::string& path, int times = 1);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    void clearRequests(); // also sets bodyBytesSent() back to 0

    // Body bytes the EndlessBody and SlowBody modes got onto the wire.
    std::uint64_t bodyBytesSent() const;

    // Seeded routes: path is a regex over the path under /api.
    void route(const std::string& method, const std::string& pathRegex, Handler handler);

    const Options& options() const { return m_options; }

    // The sample data, guarded by mutex() for handlers that change it; one
    // for a server and its fallbackFor().
    Json& data();
    std::recursive_mutex& mutex() const;

    // A loopback port with nothing listening on it.
    static int deadPort();

private:
    struct Impl;
    struct Backend;
    struct Admission
    {
        std::optional<Reply> refusal;
        std::shared_ptr<void> answering; // while it lives, a copy on the other server is refused
    };

    DevServer(Options options, std::shared_ptr<Backend> backend);
    // A request about to be answered (scripted: by a script of this server):
    // refused when the other server of the backend answers it, else held by
    // the first hold that catches it until the hold's release.
    Admission admit(const RecordedRequest& request, bool scripted);
    bool otherServerAnswers(const RecordedRequest& request, const std::string& key) const;
    std::shared_ptr<Hold> addHold(std::shared_ptr<Hold> hold);
    void wakeHeld();
    std::unique_ptr<Impl> d;
    Options m_options;
    std::shared_ptr<Backend> m_backend;
};

// Registered by the seeded routes' files.
void registerSeedRoutes(DevServer& server);
Json defaultSeedData(const DevServer::Options& options);

} // namespace orvanta::devserver
