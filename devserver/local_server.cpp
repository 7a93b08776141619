/*
 * Serves HTTP connections in a loop that can be called off while it waits.
 * process_and_close_socket wraps a socket in a ConnectionStream and handles requests until the
 * client goes quiet, the keep-alive count runs out or the wake pipe holds a byte. wakeIdle puts
 * that byte there and no waiting connection takes it out, so all of them see it until rearm
 * empties the pipe. Apart from this, connectionOf finds a connection's descriptor by its ports and
 * breakConnection ends the connection, while closing the descriptor stays with the serving loop.
 */
#include "local_server.h"

#include <dirent.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvanta::devserver {

int connectionOf(int serverPort, int remotePort)
{
    const auto matches = [&](int fd) {
        sockaddr_in own{};
        sockaddr_in peer{};
        socklen_t length = sizeof own;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) != 0 || own.sin_family != AF_INET)
            return false;
        // getsockname has overwritten the length with the size it filled in.
        length = sizeof peer;
        // The listening socket has the server's port too, but no peer, so it drops out here.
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
        // Passes over "." and "..", which are no numbers, and the descriptor opened for this very
        // listing.
        if (end != entry->d_name && *end == '\0' && fd != ::dirfd(dir) && matches(int(fd))) {
            found = int(fd);
            break;
        }
    }
    ::closedir(dir);
    return found;
}

void breakConnection(int fd, bool reset)
{
    if (fd < 0)
        return;
    // The client sees an orderly end, and a read waiting in the serving loop returns, so that loop
    // goes on to close the socket.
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

    // Bytes already taken off the socket are invisible to poll, so a request that arrived together
    // with the one before it has to be noticed here.
    bool hasBuffered() const { return m_begin < m_end; }

    bool is_readable() const override { return hasBuffered() || ready(POLLIN, m_readMs); }
    bool is_writable() const override { return ready(POLLOUT, m_writeMs); }

    // Returns at most what is buffered, so possibly less than size; 0 means the peer has ended, -1
    // a timeout or an error.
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
        // With MSG_NOSIGNAL a client that has gone gives an error instead of a SIGPIPE, which by
        // default ends the process.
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
        // A hang-up counts as ready so that recv gets to report the end of the stream.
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

LocalServer::LocalServer()
{
    // Non-blocking, so rearm stops at an empty pipe and wakeIdle does not wait on a full one. With
    // -1 in place poll passes over the entry and waking has no effect.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
    // The library's default adds SO_REUSEPORT, with which a second server
    // binds a port one already listens on and the two share its requests.
    set_socket_options([](socket_t sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
}

LocalServer::~LocalServer()
{
    for (const int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

void LocalServer::wakeIdle()
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
}

// Has to run before serving again after wakeIdle: while the byte is there, a new connection is
// closed before its first request is read.
void LocalServer::rearm()
{
    char bytes[64];
    while (::read(m_wake[0], bytes, sizeof bytes) > 0) {
    }
}

bool LocalServer::process_and_close_socket(socket_t sock)
{
    ConnectionStream stream(sock, read_timeout_sec_, write_timeout_sec_);
    bool ok = false;
    for (size_t left = keep_alive_max_count_; left > 0 && nextRequestComes(sock, stream); --left) {
        bool closed = false;
        // The last request the count allows, or one handled while stopping, is told to close the
        // connection after its answer.
        ok = process_request(stream, left == 1 || stopping(), closed, nullptr);
        if (!ok || closed)
            break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

bool LocalServer::stopping() const
{
    pollfd fd{m_wake[0], POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0;
}

bool LocalServer::nextRequestComes(int sock, const ConnectionStream& stream) const
{
    if (stream.hasBuffered())
        return true;
    pollfd fds[2] = {{sock, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    int n;
    do
        n = ::poll(fds, 2, int(keep_alive_timeout_sec_ * 1000));
    while (n < 0 && errno == EINTR);
    // The wake pipe wins even when a request has arrived as well; a timeout gives n = 0 and ends
    // the connection too.
    return n > 0 && fds[1].revents == 0 && fds[0].revents != 0;
}

} // namespace orvanta::devserver
