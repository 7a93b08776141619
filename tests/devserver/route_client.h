#pragma once

#include <httplib.h>

namespace orvanta::test {

// A client of the local backend for the route tests. Patient: with the
// sanitizers on a busy machine, one route (thirty labels into a PDF, a
// seeded list sorted whole) can take longer than the library's 5 s.
inline httplib::Client routeClient(int port)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    client.set_write_timeout(60, 0);
    return client;
}

} // namespace orvanta::test
