#include "dev_server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <arpa/inet.h>
#include <dirent.h>
#include <list>
#include <map>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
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
    int times;
};

struct Route
{
    std::string method;
    std::shared_ptr<const std::regex> pattern;
    Handler handler;
};

// This server's side of the connection a request came on: the socket whose own
// port is the server's and whose peer port is the request's. The handler runs
// on that connection's thread, so the socket stays open meanwhile.
int connectionOf(int serverPort, int remotePort)
{
    const auto matches = [&](int fd) {
        sockaddr_in own{};
        sockaddr_in peer{};
        socklen_t length = sizeof own;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) != 0 || own.sin_family != AF_INET)
            return false;
        length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
            return false;
        return ntohs(own.sin_port) == serverPort && ntohs(peer.sin_port) == remotePort;
    };
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) {
        for (int fd = 0; fd < 4096; ++fd)
            if (matches(fd))
                return fd;
        return -1;
    }
    int found = -1;
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && fd != ::dirfd(dir) && matches(int(fd))) {
            found = int(fd);
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Ends a connection without answering: a close (FIN) or a reset (RST).
void breakConnection(int fd, bool reset)
{
    if (fd < 0)
        return;
    if (!reset) {
        ::shutdown(fd, SHUT_RDWR);
        return;
    }
    // Disconnecting a TCP socket sends a reset and leaves the descriptor to its owner.
    const linger abortive{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    sockaddr unspecified{};
    unspecified.sa_family = AF_UNSPEC;
    ::connect(fd, &unspecified, sizeof unspecified);
}

// The body with every number in it written as numberText; a body that is no
// JSON stays as it is.
std::string withNumbersAs(const std::string& body, const std::string& numberText)
{
    Json json = Json::parse(body, nullptr, false);
    if (json.is_discarded())
        return body;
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

// One connection's bytes, read through a buffer (the request parser reads a
// byte at a time).
class ConnectionStream final : public httplib::Stream
{
public:
    ConnectionStream(int socket, time_t readSeconds, time_t writeSeconds)
        : m_socket(socket)
        , m_readMs(int(readSeconds * 1000))
        , m_writeMs(int(writeSeconds * 1000))
    {
    }

    bool hasBuffered() const { return m_begin < m_end; }

    bool is_readable() const override { return hasBuffered() || ready(POLLIN, m_readMs); }
    bool is_writable() const override { return ready(POLLOUT, m_writeMs); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (!hasBuffered()) {
            if (!ready(POLLIN, m_readMs))
                return -1;
            const ssize_t n = retried([&] { return ::recv(m_socket, m_buffer, sizeof m_buffer, 0); });
            if (n <= 0)
                return n;
            m_begin = 0;
            m_end = size_t(n);
        }
        const size_t n = std::min(size, m_end - m_begin);
        std::copy_n(m_buffer + m_begin, n, ptr);
        m_begin += n;
        return ssize_t(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        return retried([&] { return ::send(m_socket, ptr, size, MSG_NOSIGNAL); });
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return m_socket; }

private:
    template<typename Call>
    static ssize_t retried(Call call)
    {
        ssize_t n;
        do
            n = call();
        while (n < 0 && errno == EINTR);
        return n;
    }

    bool ready(short events, int timeoutMs) const
    {
        pollfd fd{m_socket, events, 0};
        const int n = int(retried([&] { return ssize_t(::poll(&fd, 1, timeoutMs)); }));
        return n > 0 && (fd.revents & (events | POLLHUP)) != 0 && (fd.revents & (POLLERR | POLLNVAL)) == 0;
    }

    void address(int (*query)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const
    {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        char text[INET_ADDRSTRLEN] = {};
        if (query(m_socket, reinterpret_cast<sockaddr*>(&addr), &len) == 0 && addr.sin_family == AF_INET
            && ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text)) {
            ip = text;
            port = ntohs(addr.sin_port);
        }
    }

    const int m_socket;
    const int m_readMs;
    const int m_writeMs;
    char m_buffer[4096];
    size_t m_begin = 0;
    size_t m_end = 0;
};

// httplib's own connection loop keeps an idle keep-alive connection open for
// its whole timeout, and its stop waits for every one of them; this loop
// closes idle connections as soon as the server stops.
class LocalServer final : public httplib::Server
{
public:
    LocalServer()
    {
        if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
            m_wake[0] = m_wake[1] = -1;
        // The library's default adds SO_REUSEPORT, with which a second server
        // binds a port one already listens on and the two share its requests.
        set_socket_options([](socket_t sock) {
            const int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
    }

    ~LocalServer() override
    {
        for (const int fd : m_wake)
            if (fd >= 0)
                ::close(fd);
    }

    // The pipe is left readable until rearm(): every idle connection sees it.
    void wakeIdle()
    {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
    }

    void rearm()
    {
        char bytes[64];
        while (::read(m_wake[0], bytes, sizeof bytes) > 0) {
        }
    }

private:
    bool process_and_close_socket(socket_t sock) override
    {
        ConnectionStream stream(sock, read_timeout_sec_, write_timeout_sec_);
        bool ok = false;
        for (size_t left = keep_alive_max_count_; left > 0 && nextRequestComes(sock, stream); --left) {
            bool closed = false;
            ok = process_request(stream, left == 1 || stopping(), closed, nullptr);
            if (!ok || closed)
                break;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    bool stopping() const
    {
        pollfd fd{m_wake[0], POLLIN, 0};
        return ::poll(&fd, 1, 0) > 0;
    }

    // False when the connection stays idle for the keep-alive time or the server stops.
    bool nextRequestComes(int sock, const ConnectionStream& stream) const
    {
        if (stream.hasBuffered())
            return true;
        pollfd fds[2] = {{sock, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        int n;
        do
            n = ::poll(fds, 2, int(keep_alive_timeout_sec_ * 1000));
        while (n < 0 && errno == EINTR);
        return n > 0 && fds[1].revents == 0 && fds[0].revents != 0;
    }

    int m_wake[2] = {-1, -1};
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

std::optional<std::string> RecordedRequest::header(const std::string& lowerName) const
{
    const auto it = headers.find(lowerName);
    if (it == headers.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> RecordedRequest::queryValue(const std::string& key) const
{
    const auto it = query.find(key);
    if (it == query.end())
        return std::nullopt;
    return it->second;
}

Json RecordedRequest::json() const
{
    Json j = Json::parse(body, nullptr, false);
    return j.is_discarded() ? Json() : j;
}

Reply Reply::json(const Json& body, int status)
{
    Reply r;
    r.status = status;
    r.body = body.dump();
    return r;
}

Reply Reply::closeSilently()
{
    Reply r;
    r.mode = Mode::CloseSilently;
    return r;
}

Reply Reply::reset()
{
    Reply r;
    r.mode = Mode::Reset;
    return r;
}

Reply Reply::endless(std::size_t chunk, std::size_t length)
{
    Reply r;
    r.mode = Mode::EndlessBody;
    r.chunk = chunk;
    r.length = length;
    return r;
}

Reply Reply::slow(std::size_t length, std::size_t chunk, std::chrono::milliseconds pace)
{
    Reply r;
    r.mode = Mode::SlowBody;
    r.length = length;
    r.chunk = chunk;
    r.pace = pace;
    return r;
}

Reply Reply::wildNumbers(std::string numberText)
{
    Reply r;
    r.mode = Mode::WildNumbers;
    r.numberText = std::move(numberText);
    return r;
}

Reply Reply::held(std::shared_ptr<ReplyHold> hold)
{
    Reply r;
    r.mode = Mode::Held;
    r.hold = std::move(hold);
    return r;
}

void ReplyHold::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
    }
    m_released.notify_all();
}

int ReplyHold::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

void ReplyHold::wait(const std::atomic<bool>& stopping)
{
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    while (!m_open && !stopping)
        m_released.wait_for(lock, std::chrono::milliseconds(20));
    --m_waiting;
}

Reply Reply::error(int status, const std::string& message)
{
    return json(Json{{"message", message}}, status);
}

Reply Reply::validation(const std::string& field, const std::string& message)
{
    return json(Json{{"message", message}, {"errors", Json{{field, Json::array({message})}}}}, 422);
}

Hold::Hold(std::string method, std::string path, int times, const void* server)
    : m_method(std::move(method))
    , m_path(std::move(path))
    , m_server(server)
    , m_left(times)
{
}

void Hold::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
    }
    m_changed.notify_all();
}

int Hold::arrived() const
{
    std::lock_guard lock(m_mutex);
    return m_arrived;
}

bool Hold::waitArrived(int count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_arrived >= count; });
}

bool Hold::catches(const RecordedRequest& request, const void* server)
{
    std::lock_guard lock(m_mutex);
    if (m_released || m_left == 0 || (m_server && m_server != server) || (m_method != "*" && m_method != request.method)
        || m_path != request.path)
        return false;
    if (m_left > 0)
        --m_left;
    ++m_arrived;
    m_changed.notify_all();
    return true;
}

void Hold::wait(const std::atomic<bool>& stopping)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_released || stopping.load(); });
}

void Hold::notify()
{
    {
        std::lock_guard lock(m_mutex);
    }
    m_changed.notify_all();
}

struct DevServer::Impl
{
    LocalServer server;
    std::thread thread;
    int port = 0;
    std::vector<Script> scripts;
    std::vector<Route> routes;
    std::vector<RecordedRequest> requests;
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
    std::recursive_mutex mutex;
    std::vector<DevServer*> servers;
    std::vector<std::shared_ptr<Hold>> holds;
    std::list<Answering> answering;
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
    case Reply::Mode::WildNumbers:
    case Reply::Mode::Held:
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
        {
            std::lock_guard lock(mutex());
            d->requests.push_back(rec);
            for (auto it = d->scripts.begin(); it != d->scripts.end(); ++it) {
                if ((it->method == "*" || it->method == rec.method) && it->path == rec.path) {
                    if (it->reply.mode == Reply::Mode::WildNumbers)
                        numbersAs = it->reply.numberText;
                    else if (it->reply.mode == Reply::Mode::Held)
                        hold = it->reply.hold;
                    else
                        reply = it->reply;
                    if (it->times > 0 && --it->times == 0)
                        d->scripts.erase(it);
                    break;
                }
            }
        }
        const Admission admission = admit(rec, reply.has_value());
        if (admission.refusal)
            reply = admission.refusal;
        if (!reply) {
            std::smatch match;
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
        }
        if (!reply)
            reply = Reply::error(404, "Not found");
        if (numbersAs)
            reply->body = withNumbersAs(reply->body, *numbersAs);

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
        d->port = d->server.bind_to_any_port("127.0.0.1");
    else
        d->port = d->server.bind_to_port("127.0.0.1", port) ? port : -1;
    if (d->port <= 0)
        return -1;
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    while (!d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return d->port;
}

void DevServer::stop()
{
    if (!d->thread.joinable())
        return;
    {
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
        admission.answering = std::shared_ptr<void>(nullptr, [backend = m_backend, entry](void*) {
            std::lock_guard lock(backend->mutex);
            backend->answering.erase(entry);
        });
    }
    if (held)
        held->wait(d->stopping);
    return admission;
}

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

std::shared_ptr<Hold> DevServer::addHold(std::shared_ptr<Hold> hold)
{
    std::lock_guard lock(mutex());
    m_backend->holds.push_back(hold);
    return hold;
}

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
    return "http://127.0.0.1:" + std::to_string(d->port) + "/api";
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

void DevServer::route(const std::string& method, const std::string& pathRegex, Handler handler)
{
    d->routes.push_back(Route{method, compiled(pathRegex), std::move(handler)});
}

int DevServer::deadPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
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
