/*
 * Runs a local HTTP backend whose answers come from seeded routes or from scripts set on the
 * server. A request is logged and compared with the scripts, passes admit(), which may refuse or
 * hold it, then goes to the first matching route unless a script already answered; Impl::respond
 * sends the result in the way its mode asks for. A server and its fallback share one Backend with
 * the data, the holds and the requests being answered, while scripts, reshapes, routes and logs
 * belong to each server. The Backend's mutex guards the shared state and also the scripts,
 * reshapes and logs.
 */
#include "dev_server.h"
#include "local_server.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <list>
#include <map>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvanta::devserver {

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

struct Script
{
    std::string method;
    std::string path;
    Reply reply;
    // Uses left; zero or less keeps the script until clearScripts().
    int times;
};

struct Route
{
    std::string method;
    std::shared_ptr<const std::regex> pattern;
    Handler handler;
};

// The body with every number in it written as numberText; a body that is no
// JSON stays as it is.
std::string withNumbersAs(const std::string& body, const std::string& numberText)
{
    Json json = Json::parse(body, nullptr, false);
    if (json.is_discarded())
        return body;
    // numberText may be something a JSON number cannot hold, so each number first becomes a marker
    // string and the text is swapped in after dump(). With 1e999, {"total":5} turns into
    // {"total":"@@orvanta-number@@"} and then {"total":1e999}.
    const std::string marker = "@@orvanta-number@@";
    const std::function<void(Json&)> replace = [&](Json& value) {
        if (value.is_number())
            value = marker;
        else if (value.is_structured())
            for (Json& child : value)
                replace(child);
    };
    replace(json);
    std::string out = json.dump();
    const std::string quoted = '"' + marker + '"';
    for (size_t at = out.find(quoted); at != std::string::npos; at = out.find(quoted, at + numberText.size()))
        out.replace(at, quoted.size(), numberText);
    return out;
}

// A route's pattern is compiled once per process.
std::shared_ptr<const std::regex> compiled(const std::string& pattern)
{
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<const std::regex>> patterns;
    std::lock_guard guard(lock);
    // A pattern that fails to compile leaves a null entry, so the next call tries again.
    auto& entry = patterns[pattern];
    if (!entry)
        entry = std::make_shared<const std::regex>(pattern);
    return entry;
}

// The sample data as the seeded routes leave it (they add generated orders)
// is made once per process; every server gets a copy.
class SeedCache
{
public:
    static std::optional<Json> find(const DevServer::Options& options)
    {
        std::lock_guard guard(lock());
        const auto it = seeds().find(keyOf(options));
        return it == seeds().end() ? std::nullopt : std::optional<Json>(it->second);
    }

    static void keep(const DevServer::Options& options, const Json& data)
    {
        std::lock_guard guard(lock());
        // emplace keeps the first copy if two servers built the same seed at once.
        seeds().emplace(keyOf(options), data);
    }

private:
    using Key = std::pair<std::string, std::string>;
    static Key keyOf(const DevServer::Options& options) { return {options.dataDir, options.loginPhone}; }
    static std::mutex& lock()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::map<Key, Json>& seeds()
    {
        static std::map<Key, Json> all;
        return all;
    }
};


// Tells a hedged copy of a request from other requests.
std::string requestKey(const RecordedRequest& request)
{
    return request.method + ' ' + request.path + '?' + request.rawQuery + '\n' + request.body;
}

bool scriptMatches(const Script& script, const RecordedRequest& request)
{
    return (script.method == "*" || script.method == request.method) && script.path == request.path;
}

} // namespace


struct DevServer::Impl
{
    LocalServer server;
    std::thread thread;
    int port = 0;
    std::vector<Script> scripts;
    struct Reshape
    {
        std::string method;
        std::string path;
        std::function<void(Json&)> change;
    };
    std::vector<Reshape> reshapes;
    std::vector<Route> routes;
    std::vector<RecordedRequest> requests;
    // Separate from the backend mutex, so a paused answer does not block other requests.
    std::mutex waitMutex;
    std::condition_variable waitCv;
    std::atomic<bool> stopping{false};
    std::atomic<std::uint64_t> bodyBytesSent{0};

    // Waits out a pause of a scripted answer; false when the server stops meanwhile.
    bool pause(std::chrono::milliseconds duration)
    {
        std::unique_lock lock(waitMutex);
        return !waitCv.wait_for(lock, duration, [this] { return stopping.load(); });
    }

    void respond(const Reply& reply, const httplib::Request& req, httplib::Response& res);
    bool isFallback = false;
};

// What a server and its fallbackFor() share.
struct DevServer::Backend
{
    struct Answering
    {
        std::string key;
        const DevServer* server;
    };

    Json data;
    // Recursive, so a handler that holds it can call members that lock it again, such as script()
    // or requests().
    std::recursive_mutex mutex;
    std::vector<DevServer*> servers;
    std::vector<std::shared_ptr<Hold>> holds;
    // A list, because each admission keeps an iterator that must stay good while other entries
    // come and go.
    std::list<Answering> answering;
    std::uint64_t arrivals = 0;
};

void DevServer::Impl::respond(const Reply& reply, const httplib::Request& req, httplib::Response& res)
{
    res.status = reply.status;
    switch (reply.mode) {
    case Reply::Mode::CloseSilently:
    case Reply::Mode::Reset:
        // What httplib writes after this fails on the broken connection.
        breakConnection(connectionOf(port, req.remote_port), reply.mode == Reply::Mode::Reset);
        return;
    case Reply::Mode::EndlessBody: {
        // The provider runs after this function has returned, so it shares ownership of the chunk.
        // The first write is a lone "[" and the rest is spaces, an array that never closes. A
        // length of 0 means no end; with length 10 and chunk 4 the writes are 1, 4, 4 and 1 bytes,
        // then done.
        const auto chunk = std::make_shared<const std::string>(reply.chunk, ' ');
        const std::size_t length = reply.length;
        res.set_chunked_content_provider(
            reply.contentType, [this, chunk, length](size_t offset, httplib::DataSink& sink) {
                if (length > 0 && offset >= length) {
                    sink.done();
                    return true;
                }
                const size_t size = length > 0 ? std::min(chunk->size(), length - offset) : chunk->size();
                if (stopping || !sink.write(offset == 0 ? "[" : chunk->data(), offset == 0 ? 1 : size))
                    return false;
                bodyBytesSent += offset == 0 ? 1 : size;
                return true;
            });
        return;
    }
    case Reply::Mode::SlowBody: {
        // The full length is announced up front and the body follows one chunk per pace. Length 10
        // with chunk 4 sends 4, 4 and 2 bytes with two pauses, none after the last; a stop cuts it
        // short.
        const auto chunk = std::make_shared<const std::string>(reply.chunk, ' ');
        res.set_content_provider(reply.length, reply.contentType,
                                 [this, chunk, pace = reply.pace](size_t, size_t left, httplib::DataSink& sink) {
                                     const size_t size = std::min(left, chunk->size());
                                     if (stopping || !sink.write(chunk->data(), size))
                                         return false;
                                     bodyBytesSent += size;
                                     return size == left || pause(pace);
                                 });
        return;
    }
    case Reply::Mode::Normal:
    // These last three modes steer the handler in the constructor, which applies them to the
    // seeded route's answer; a reply that reaches this point with one of them is sent like a
    // Normal one.
    case Reply::Mode::WildNumbers:
    case Reply::Mode::Held:
    case Reply::Mode::AnswerLost:
        break;
    }
    if (reply.contentType.empty())
        res.body = reply.body;
    else
        res.set_content(reply.body, reply.contentType.c_str());
}

DevServer::DevServer()
    : DevServer(Options{})
{
}

DevServer::DevServer(Options options)
    : DevServer(std::move(options), nullptr)
{
}

std::unique_ptr<DevServer> DevServer::fallbackFor(DevServer& primary)
{
    std::unique_ptr<DevServer> fallback(new DevServer(primary.m_options, primary.m_backend));
    fallback->d->isFallback = true;
    return fallback;
}

DevServer::DevServer(Options options, std::shared_ptr<Backend> backend)
    : d(std::make_unique<Impl>())
    , m_options(std::move(options))
    , m_backend(std::move(backend))
{
    // Read before the Backend is made below: a server that was given one must not seed data
    // already in use.
    const bool seedData = !m_backend;
    if (!m_backend)
        m_backend = std::make_shared<Backend>();
    {
        std::lock_guard lock(mutex());
        m_backend->servers.push_back(this);
    }
    if (m_options.seed && seedData) {
        std::optional<Json> seeded = SeedCache::find(m_options);
        m_backend->data = seeded ? std::move(*seeded) : defaultSeedData(m_options);
        // Handlers keep references into the data while they add areas to it
        // (a log, a setting): its top level never moves what it holds.
        m_backend->data.get_ref<Json::object_t&>().reserve(256);
        // Runs even when the data came from the cache, since routes belong to each server; keep()
        // follows it so that the cached copy includes what registration adds.
        registerSeedRoutes(*this);
        if (!seeded)
            SeedCache::keep(m_options, m_backend->data);
    } else if (m_options.seed) {
        registerSeedRoutes(*this);
    }

    auto handle = [this](const httplib::Request& req, httplib::Response& res,
                         std::vector<RecordedRequest::Part>* orderedParts = nullptr) {
        RecordedRequest rec;
        rec.method = req.method;
        rec.path = req.path;
        // /api/products becomes /products and /api alone becomes /, so scripts and routes are
        // written without the prefix.
        if (rec.path.rfind("/api", 0) == 0)
            rec.path = rec.path.substr(4);
        if (rec.path.empty())
            rec.path = "/";
        for (const auto& [k, v] : req.params) {
            rec.query.emplace(k, v);
            rec.rawQuery += (rec.rawQuery.empty() ? "" : "&") + k + "=" + v;
        }
        for (const auto& [k, v] : req.headers)
            rec.headers[lower(k)] = v;
        rec.body = req.body;
        rec.contentType = req.get_header_value("Content-Type");
        if (orderedParts)
            rec.parts = std::move(*orderedParts);
        for (const auto& [name, file] : req.files)
            rec.parts.push_back({file.name, file.filename, file.content_type, file.content});

        std::optional<Reply> reply;
        std::optional<std::string> numbersAs; // the seeded answer with its numbers replaced
        std::shared_ptr<ReplyHold> hold;      // the seeded answer, once released
        bool answerLost = false;              // the seeded route runs, its answer is cut
        {
            std::lock_guard lock(mutex());
            rec.arrival = ++m_backend->arrivals;
            d->requests.push_back(rec);
            // Only the first match counts. WildNumbers, Held and AnswerLost leave reply empty, so
            // the seeded route still runs and its answer is altered afterwards.
            for (auto it = d->scripts.begin(); it != d->scripts.end(); ++it) {
                if ((it->method == "*" || it->method == rec.method) && it->path == rec.path) {
                    if (it->reply.mode == Reply::Mode::WildNumbers)
                        numbersAs = it->reply.numberText;
                    else if (it->reply.mode == Reply::Mode::Held)
                        hold = it->reply.hold;
                    else if (it->reply.mode == Reply::Mode::AnswerLost)
                        answerLost = true;
                    else
                        reply = it->reply;
                    // The erase invalidates the iterator, so the loop must end right after. A
                    // script with times 1 serves one request; 0 is not counted down.
                    if (it->times > 0 && --it->times == 0)
                        d->scripts.erase(it);
                    break;
                }
            }
        }
        // Kept until the handler returns: its token marks this request as being answered. The lock
        // is released first because admit() may wait.
        const Admission admission = admit(rec, reply.has_value());
        if (admission.refusal) {
            reply = admission.refusal;
            std::lock_guard lock(mutex());
            // Looked up by arrival number, because other requests may have been logged, or the log
            // cleared, since the lock was released.
            for (auto it = d->requests.rbegin(); it != d->requests.rend(); ++it) {
                if (it->arrival == rec.arrival) {
                    it->refused = true;
                    break;
                }
            }
        }
        if (!reply) {
            std::smatch match;
            // The first registered route that matches the whole path wins. No lock is held here,
            // so a handler must take it itself.
            for (const auto& route : d->routes) {
                if (route.method != rec.method)
                    continue;
                if (std::regex_match(rec.path, match, *route.pattern)) {
                    try {
                        reply = route.handler(rec, match);
                    } catch (const std::exception& e) {
                        reply = Reply::error(500, e.what());
                    }
                    break;
                }
            }
            std::function<void(Json&)> change;
            {
                std::lock_guard lock(mutex());
                // No break, so the reshape added last wins. The function is copied out and run
                // after the lock is released.
                for (const Impl::Reshape& reshape : d->reshapes) {
                    if (reshape.method == rec.method && reshape.path == rec.path)
                        change = reshape.change;
                }
            }
            if (change && reply && reply->mode == Reply::Mode::Normal && reply->status / 100 == 2) {
                Json body = Json::parse(reply->body, nullptr, false);
                if (!body.is_discarded()) {
                    change(body);
                    reply->body = body.dump();
                }
            }
        }
        if (!reply)
            reply = Reply::error(404, "Not found");
        // Comes after the reshape, so numbers it put in are replaced too.
        if (numbersAs)
            reply->body = withNumbersAs(reply->body, *numbersAs);
        // The route has already run, so its changes stand though the client sees a broken answer.
        if (answerLost)
            reply->drop = true;

        // Unlike the wait in admit(), this one comes after the route has run: the data has changed
        // while the client still waits.
        if (hold)
            hold->wait(d->stopping);
        if (reply->delay.count() > 0)
            d->pause(reply->delay);
        if (reply->drop) {
            // Headers go out, then the connection closes without the body.
            res.status = 200;
            res.set_content_provider(
                1024, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        d->respond(*reply, req, res);
    };

    // Bodies are read here: req.files would sort a form's parts by name.
    auto handleWithBody = [handle](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& read) {
        // With a content reader httplib leaves the body unread, and req is const, so a copy takes
        // the body.
        httplib::Request withBody = req;
        std::vector<RecordedRequest::Part> parts;
        if (req.is_multipart_form_data()) {
            read(
                [&](const httplib::MultipartFormData& file) {
                    parts.push_back({file.name, file.filename, file.content_type, {}});
                    return true;
                },
                [&](const char* data, size_t size) {
                    parts.back().content.append(data, size);
                    return true;
                });
        } else {
            read([&](const char* data, size_t size) {
                withBody.body.append(data, size);
                return true;
            });
        }
        handle(withBody, res, &parts);
    };

    d->server.Get(".*", [handle](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
    d->server.Post(".*", handleWithBody);
    d->server.Put(".*", handleWithBody);
    d->server.Patch(".*", handleWithBody);
    d->server.Delete(".*", [handle](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
}

DevServer::~DevServer()
{
    // stop() joins the server thread before anything is taken apart; leaving the shared list then
    // keeps otherServerAnswers from looking at a server that is gone.
    stop();
    std::lock_guard lock(mutex());
    std::erase(m_backend->servers, this);
}

int DevServer::start(int port)
{
    if (d->thread.joinable())
        return d->port;
    // A client that hangs up mid-answer must not end the process that serves it.
    std::signal(SIGPIPE, SIG_IGN);
    d->stopping = false;
    d->server.rearm();
    if (port == 0)
        d->port = d->server.bind_to_any_port(m_options.host);
    else
        d->port = d->server.bind_to_port(m_options.host, port) ? port : -1;
    if (d->port <= 0)
        return -1;
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // Returns once the server is running, so a caller can connect, or call stop(), at once.
    while (!d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return d->port;
}

void DevServer::stop()
{
    if (!d->thread.joinable())
        return;
    {
        // Without this lock the flag could be set between pause()'s test and its sleep, and the
        // notification would be missed until the pause ran out.
        std::lock_guard lock(d->waitMutex);
        d->stopping = true;
    }
    d->waitCv.notify_all();
    wakeHeld();
    d->server.stop();
    d->server.wakeIdle();
    d->thread.join();
}

void DevServer::wakeHeld()
{
    std::lock_guard lock(mutex());
    for (const auto& hold : m_backend->holds)
        hold->notify();
}

DevServer::Admission DevServer::admit(const RecordedRequest& request, bool scripted)
{
    Admission admission;
    std::shared_ptr<Hold> held;
    {
        // The duplicate check and the insertion share one lock, so two copies reaching two servers
        // at once cannot both pass.
        std::lock_guard lock(mutex());
        const std::string key = requestKey(request);
        if (!scripted && otherServerAnswers(request, key)) {
            admission.refusal.emplace().drop = true;
            return admission;
        }
        for (const auto& hold : m_backend->holds) {
            if (hold->catches(request, this)) {
                held = hold;
                break;
            }
        }
        auto& answering = m_backend->answering;
        const auto entry = answering.insert(answering.end(), Backend::Answering{key, this});
        // A null shared_ptr with a deleter serves as a scope guard: the entry goes when the last
        // copy of the token does. Capturing the Backend keeps its mutex and list alive until then.
        admission.answering = std::shared_ptr<void>(nullptr, [backend = m_backend, entry](void*) {
            std::lock_guard lock(backend->mutex);
            backend->answering.erase(entry);
        });
    }
    // Waits outside the lock, so other requests go on. The entry is already listed, so an
    // identical unscripted request to the other server is refused meanwhile.
    if (held)
        held->wait(d->stopping);
    return admission;
}

// Call with the mutex held. Two cases refuse: a fallback gives way when another server has a
// script for the request, and any server gives way while another is answering an identical one.
// Repeats on the same server pass.
bool DevServer::otherServerAnswers(const RecordedRequest& request, const std::string& key) const
{
    // A test scripts the fallback itself for what it should answer there.
    for (const DevServer* server : m_backend->servers) {
        if (d->isFallback && server != this
            && std::any_of(server->d->scripts.begin(), server->d->scripts.end(),
                           [&](const Script& script) { return scriptMatches(script, request); }))
            return true;
    }
    return std::any_of(m_backend->answering.begin(), m_backend->answering.end(),
                       [&](const Backend::Answering& a) { return a.server != this && a.key == key; });
}

std::shared_ptr<Hold> DevServer::hold(const std::string& method, const std::string& path, int times)
{
    return addHold(std::make_shared<Hold>(method, path, times));
}

std::shared_ptr<Hold> DevServer::holdHere(const std::string& method, const std::string& path, int times)
{
    return addHold(std::make_shared<Hold>(method, path, times, this));
}

// The list is shared, so admit() on every server of this Backend tests the hold.
std::shared_ptr<Hold> DevServer::addHold(std::shared_ptr<Hold> hold)
{
    std::lock_guard lock(mutex());
    m_backend->holds.push_back(hold);
    return hold;
}

// Takes no lock; hold mutex() for as long as the reference is used.
Json& DevServer::data()
{
    return m_backend->data;
}

std::recursive_mutex& DevServer::mutex() const
{
    return m_backend->mutex;
}

int DevServer::port() const
{
    return d->port;
}

std::string DevServer::baseUrl() const
{
    return "http://" + m_options.host + ":" + std::to_string(d->port) + "/api";
}

void DevServer::script(const std::string& method, const std::string& path, Reply reply, int times)
{
    std::lock_guard lock(mutex());
    // The newest script for a path wins.
    d->scripts.insert(d->scripts.begin(), Script{method, path, std::move(reply), times});
}

void DevServer::clearScripts()
{
    std::lock_guard lock(mutex());
    d->scripts.clear();
}

// Method and path must match exactly; "*" has no special meaning here, unlike in script().
void DevServer::reshape(const std::string& method, const std::string& path, std::function<void(Json&)> change)
{
    std::lock_guard lock(mutex());
    d->reshapes.push_back({method, path, std::move(change)});
}

void DevServer::clearReshapes()
{
    std::lock_guard lock(mutex());
    d->reshapes.clear();
}

std::vector<RecordedRequest> DevServer::requests() const
{
    std::lock_guard lock(mutex());
    return d->requests;
}

std::vector<RecordedRequest> DevServer::requestsTo(const std::string& path) const
{
    std::lock_guard lock(mutex());
    std::vector<RecordedRequest> out;
    for (const auto& r : d->requests)
        if (r.path == path)
            out.push_back(r);
    return out;
}

// The arrival counter goes on, so numbers stay unique after clearing.
void DevServer::clearRequests()
{
    std::lock_guard lock(mutex());
    d->requests.clear();
    d->bodyBytesSent = 0;
}

std::uint64_t DevServer::bodyBytesSent() const
{
    return d->bodyBytesSent;
}

// Takes no lock, and requests read the list without one, so add routes before start(). Earlier
// routes win, so a narrow pattern has to come before a broad one that also matches.
void DevServer::route(const std::string& method, const std::string& pathRegex, Handler handler)
{
    d->routes.push_back(Route{method, compiled(pathRegex), std::move(handler)});
}

// Binding to port 0 lets the system pick a free port. The socket never listens and is closed
// again, so a connection to that port is refused unless something else takes it.
int DevServer::deadPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    // Returned when the bind fails.
    int port = 1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

} // namespace orvanta::devserver
