// orvanta-devserver: the local backend for the demo and for trying pages by hand.
#include "dev_server.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
} // namespace

int main(int argc, char** argv)
{
    int port = 8787;
    int fallbackPort = 8788;
    orvanta::devserver::DevServer::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--port")
            port = std::atoi(next().c_str());
        else if (arg == "--fallback-port")
            fallbackPort = std::atoi(next().c_str());
        else if (arg == "--data")
            options.dataDir = next();
        else if (arg == "--help" || arg == "-h") {
            std::cout << "usage: orvanta-devserver [--port N] [--fallback-port N] [--data DIR]\n";
            return 0;
        }
    }

    orvanta::devserver::DevServer primary(options);
    if (primary.start(port) <= 0) {
        std::cerr << "orvanta-devserver: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    // The fallback answers from its own copy of the data; the demo uses it only
    // when the primary is stopped.
    orvanta::devserver::DevServer fallback(options);
    if (fallbackPort > 0 && fallback.start(fallbackPort) <= 0)
        std::cerr << "orvanta-devserver: fallback port " << fallbackPort << " is taken; serving the primary only\n";

    // What the running server accepts, not what was asked for on the command line.
    const auto& served = primary.options();
    std::cout << "orvanta-devserver listening on " << primary.baseUrl() << "\n"
              << "sign in with phone " << served.loginPhone << " and code " << served.loginCode << std::endl;

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
