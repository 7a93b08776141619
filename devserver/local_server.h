#pragma once

// The local backend's connections: its own keep-alive loop and the ways a
// scripted answer breaks a connection.

#include <httplib.h>

namespace orvanta::devserver {

class ConnectionStream;

// httplib's own connection loop keeps an idle keep-alive connection open for
// its whole timeout, and its stop waits for every one of them; this loop
// closes idle connections as soon as the server stops.
class LocalServer final : public httplib::Server
{
public:
    LocalServer();
    ~LocalServer() override;

    // The pipe is left readable until rearm(): every idle connection sees it.
    void wakeIdle();
    void rearm();

private:
    bool process_and_close_socket(socket_t sock) override;
    bool stopping() const;
    // False when the connection stays idle for the keep-alive time or the server stops.
    bool nextRequestComes(int sock, const ConnectionStream& stream) const;

    int m_wake[2] = {-1, -1};
};

// This server's side of the connection a request came on: the socket whose own
// port is the server's and whose peer port is the request's. The handler runs
// on that connection's thread, so the socket stays open meanwhile.
int connectionOf(int serverPort, int remotePort);

// Ends a connection without answering: a close (FIN) or a reset (RST).
void breakConnection(int fd, bool reset);

} // namespace orvanta::devserver
