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
    int times;
};

struct Route
{
    std::string method;
    std::regex pattern;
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

struct DevServer::Impl
{
    httplib::Server server;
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
    : d(std::make_unique<Impl>())
    , m_options(std::move(options))
{
    if (m_options.seed) {
        m_data = defaultSeedData(m_options);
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
            std::lock_guard lock(m_mutex);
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
        if (!reply) {
            std::smatch match;
            for (const auto& route : d->routes) {
                if (route.method != rec.method)
                    continue;
                if (std::regex_match(rec.path, match, route.pattern)) {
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
}

int DevServer::start(int port)
{
    if (d->thread.joinable())
        return d->port;
    // A client that hangs up mid-answer must not end the process that serves it.
    std::signal(SIGPIPE, SIG_IGN);
    d->stopping = false;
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
    d->server.stop();
    d->thread.join();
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
    std::lock_guard lock(m_mutex);
    // The newest script for a path wins.
    d->scripts.insert(d->scripts.begin(), Script{method, path, std::move(reply), times});
}

void DevServer::clearScripts()
{
    std::lock_guard lock(m_mutex);
    d->scripts.clear();
}

std::vector<RecordedRequest> DevServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return d->requests;
}

std::vector<RecordedRequest> DevServer::requestsTo(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    std::vector<RecordedRequest> out;
    for (const auto& r : d->requests)
        if (r.path == path)
            out.push_back(r);
    return out;
}

void DevServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    d->requests.clear();
    d->bodyBytesSent = 0;
}

std::uint64_t DevServer::bodyBytesSent() const
{
    return d->bodyBytesSent;
}

void DevServer::route(const std::string& method, const std::string& pathRegex, Handler handler)
{
    d->routes.push_back(Route{method, std::regex(pathRegex), std::move(handler)});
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
