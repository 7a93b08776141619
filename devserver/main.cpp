// orvanta-devserver: the local backend for the demo and for trying pages by hand.
#include "dev_server.h"
#include "instagram_keyword.h"
#include "seed_routes.h"
#include "shop_sites.h"
#include "web_store_data.h"

#include <QGuiApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

// Whether another server listens on host:port (127.0.0.1 unless named),
// found out before the sample data is built (seconds): binding as the server
// does fails then.
bool portTaken(int port, const std::string& host = "127.0.0.1")
{
    if (port <= 0)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        ::close(fd);
        return true;
    }
    const bool taken = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0;
    ::close(fd);
    return taken;
}

int refuse(int port, const char* role)
{
    std::cerr << "orvanta-devserver: cannot listen on 127.0.0.1:" << port << role
              << ": the port is taken (another local backend?); not starting\n";
    return 1;
}

namespace dev = orvanta::devserver;

// What the command line asks for.
struct Arguments
{
    int port = 8787;
    int fallbackPort = 8788;
    int newOrderEvery = 0;
    int newMessageEvery = 0;
    // Writes the server refuses, to watch how a page takes a refusal: "PATCH /sms-wallet/settings".
    std::vector<std::pair<std::string, std::string>> refused;
    // Writes the server stores and then loses the answer of, to watch what a
    // page does with a write whose outcome is unknown: "POST /orders".
    std::vector<std::pair<std::string, std::string>> answersLost;
    // Outside sites the product importer reads, each on a port of its own (0: not played),
    // on a loopback address apart from the API's: a picture on 127.0.0.1 would
    // be taken for the API's own media and moved onto its port.
    std::string siteHost = "127.0.0.2";
    int wooPort = 0;
    int shopfaPort = 0;
    int masterkalaPort = 0;
    int instagramPort = 0;
    dev::DevServer::Options options;
};

// None when only the usage was asked for.
std::optional<Arguments> readArguments(int argc, char** argv)
{
    Arguments a;
    // A shop builder's sync takes about half a minute here, to be watched.
    a.options.syncRunMillis = 30000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--port")
            a.port = std::atoi(next().c_str());
        else if (arg == "--fallback-port")
            a.fallbackPort = std::atoi(next().c_str());
        else if (arg == "--data")
            a.options.dataDir = next();
        else if (arg == "--sync-run-seconds")
            a.options.syncRunMillis = std::atoi(next().c_str()) * 1000;
        else if (arg == "--new-order-every")
            a.newOrderEvery = std::atoi(next().c_str());
        else if (arg == "--site-host")
            a.siteHost = next();
        else if (arg == "--woo-port")
            a.wooPort = std::atoi(next().c_str());
        else if (arg == "--shopfa-port")
            a.shopfaPort = std::atoi(next().c_str());
        else if (arg == "--masterkala-port")
            a.masterkalaPort = std::atoi(next().c_str());
        else if (arg == "--instagram-port")
            a.instagramPort = std::atoi(next().c_str());
        else if (arg == "--new-message-every")
            a.newMessageEvery = std::atoi(next().c_str());
        else if (arg == "--offer-update")
            // A version may follow; the default is newer than any build of the client so far.
            a.options.offeredVersion = i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0 ? next() : "1.5.0";
        else if (arg == "--refuse" || arg == "--lose-answer") {
            std::istringstream words(next());
            std::string method;
            std::string path;
            words >> method >> path;
            if (!method.empty() && !path.empty())
                (arg == "--refuse" ? a.refused : a.answersLost).emplace_back(method, path);
        } else if (arg == "--help" || arg == "-h") {
            std::cout << "usage: orvanta-devserver [--port N] [--fallback-port N] [--data DIR] [--new-order-every SECONDS] [--new-message-every SECONDS]"
                         " [--offer-update [VERSION]] [--sync-run-seconds N] [--refuse \"METHOD /path\"]..."
                         " [--lose-answer \"METHOD /path\"]..."
                         " [--site-host ADDRESS] [--woo-port N] [--shopfa-port N] [--masterkala-port N] [--instagram-port N]\n";
            return std::nullopt;
        }
    }
    return a;
}

// The shop sites and Instagram's public pages, without the sample data.
std::vector<std::unique_ptr<dev::DevServer>> playSites(const Arguments& a)
{
    std::vector<std::unique_ptr<dev::DevServer>> sites;
    const auto playSite = [&](int sitePort, void (*registerSite)(dev::DevServer&), const char* what) {
        if (sitePort <= 0)
            return;
        auto site = std::make_unique<dev::DevServer>(dev::DevServer::Options{.seed = false, .host = a.siteHost});
        registerSite(*site);
        // A taken port leaves that site out; the backend itself still serves.
        if (portTaken(sitePort, a.siteHost) || site->start(sitePort) <= 0) {
            std::cerr << "orvanta-devserver: " << a.siteHost << ":" << sitePort << " is taken; " << what << " is not played\n";
            return;
        }
        std::cout << what << " on http://" << a.siteHost << ":" << sitePort << std::endl;
        sites.push_back(std::move(site));
    };
    playSite(a.wooPort, dev::sites::registerWooCommerceSite, "a WooCommerce shop");
    playSite(a.shopfaPort, dev::sites::registerShopfaSite, "a Shopfa shop");
    playSite(a.masterkalaPort, dev::sites::registerMasterkalaSite, "a Masterkala-like shop");
    playSite(a.instagramPort, dev::sites::registerInstagramWeb, "Instagram's public pages");
    return sites;
}

// The number a console line names ("t 4115", "m 308"), if any.
std::optional<long long> numberIn(const std::string& line)
{
    if (const auto digit = line.find_first_of("0123456789"); digit != std::string::npos)
        return std::atoll(line.c_str() + digit);
    return std::nullopt;
}

void addOrder(dev::DevServer& primary, long long storeId)
{
    const auto order = dev::addGeneratedOrder(primary, storeId);
    std::cout << "new order #" << order.value("id", 0LL) << " for store " << storeId << std::endl;
}

// A customer of the Instagram store (store 2) writes a direct message: "m 308"
// in that chat, "m new" a customer who never wrote before.
void customerWrites(dev::DevServer& primary, const std::string& line)
{
    const bool newcomer = line.find("new") != std::string::npos;
    const auto written = dev::addCustomerMessage(primary, numberIn(line), newcomer);
    std::cout << (written.newCustomer ? "a new customer wrote in conversation " : "a customer wrote in conversation ")
              << written.conversationId << std::endl;
}

// The service's support staff answers the newest platform ticket that waits for
// them (the fallback answers from the same data); "t 4115" answers that ticket
// (its number in the app, or its id).
void operatorReply(dev::DevServer& primary, const std::string& line)
{
    const std::optional<long long> asked = numberIn(line);
    const auto ticket = dev::addOperatorReply(primary, asked);
    if (ticket)
        std::cout << "support answered platform ticket id " << *ticket << std::endl;
    else if (asked)
        std::cout << "no platform ticket " << *asked << std::endl;
    else
        std::cout << "no platform ticket waits for an answer" << std::endl;
}

// The WordPress plugin's handshake with a store API key, as a shop's site
// would make it: "wp KEY [SITE]".
void handshake(dev::DevServer& primary, const std::string& line)
{
    std::istringstream words(line.substr(2));
    std::string key;
    std::string site = "https://shop.example.ir";
    words >> key >> site;
    const auto refused = [&] {
        std::lock_guard data(primary.mutex());
        return dev::wordpressHandshake(primary, key, site);
    }();
    std::cout << (refused ? "handshake refused: " + *refused : "WordPress plugin connected from " + site) << std::endl;
}

// A member opens the Telegram link they started in the app: "tg [TOKEN]".
void linkTelegram(dev::DevServer& primary, const std::string& line)
{
    std::istringstream words(line.substr(2));
    std::string token;
    words >> token;
    const auto refused = dev::completeTelegramLink(primary, token);
    std::cout << (refused ? "Telegram not linked: " + *refused : std::string("Telegram linked")) << std::endl;
}

void printKeys(const Arguments& a)
{
    std::cout << "type wp, a store API key and Enter to connect the WordPress plugin with it" << std::endl;
    std::cout << "type tg and Enter to finish the Telegram connection a team member started (tg TOKEN: that one)" << std::endl;
    std::cout << "type bf and Enter to make the next bot broadcast fail part way" << std::endl;
    std::cout << "type lose METHOD /path (or fail METHOD /path) and Enter: the next such request is stored and its answer lost (or fails)"
              << std::endl;
    std::cout << "type a and Enter to open Instagram to the stores on its connection waitlist" << std::endl;
    std::cout << "press Enter to add an order to store 1 (type 2 and Enter for store 2); type t and Enter to answer a support ticket (t 4115: that one)";
    if (a.newOrderEvery > 0)
        std::cout << "; adding one to store 1 every " << a.newOrderEvery << " s";
    std::cout << "\ntype m and Enter to have a customer write to store 2's Instagram inbox (m and a conversation id: in that chat; m new: a new customer)";
    if (a.newMessageEvery > 0)
        std::cout << "; one writes every " << a.newMessageEvery << " s";
    std::cout << "\ntype c and Enter for a new comment under store 2's newest Instagram post; p and Enter pauses or resumes its private replies"
              << std::endl;
}

// "lose POST /stores": the next such write is stored and its answer lost;
// "fail GET /auth/me": the next such request fails as a server in trouble
// does. Both servers, once each.
bool scriptOnce(dev::DevServer& primary, dev::DevServer& fallback, const std::string& line)
{
    std::istringstream words(line);
    std::string verb;
    std::string method;
    std::string path;
    words >> verb >> method >> path;
    if ((verb != "lose" && verb != "fail") || method.empty() || path.empty())
        return false;
    const dev::Reply reply = verb == "lose" ? dev::Reply::answerLost() : dev::Reply::error(500, "خطای سرور (500)");
    primary.script(method, path, reply, 1);
    fallback.script(method, path, reply, 1);
    std::cout << (verb == "lose" ? "the next " + method + " " + path + " is stored and its answer lost"
                                 : "the next " + method + " " + path + " fails")
              << std::endl;
    return true;
}

// One line typed at the console.
void answerLine(dev::DevServer& primary, dev::DevServer& fallback, const std::string& line)
{
    if (scriptOnce(primary, fallback, line))
        return;
    if (line.rfind("wp", 0) == 0)
        handshake(primary, line);
    else if (line.rfind("tg", 0) == 0)
        linkTelegram(primary, line);
    else if (line == "bf") {
        dev::failNextBroadcast(primary);
        std::cout << "the next bot broadcast fails part way" << std::endl;
    } else if (line == "c")
        std::cout << "a customer commented on Instagram post " << dev::addInstagramComment(primary, 2) << std::endl;
    else if (line == "p")
        std::cout << (dev::toggleInstagramRatePause(primary, 2) ? "Instagram private replies paused (hourly cap reached)"
                                                               : "Instagram private replies resumed")
                  << std::endl;
    else if (line == "a")
        std::cout << "Instagram opened to " << dev::approveInstagramWaitlist(primary) << " waiting store(s)" << std::endl;
    else if (line.find('m') != std::string::npos)
        customerWrites(primary, line);
    else if (line.find('t') != std::string::npos)
        operatorReply(primary, line);
    else
        addOrder(primary, line.find('2') != std::string::npos ? 2 : 1);
}
} // namespace

int main(int argc, char** argv)
{
    // Label PDFs, the invoices and the sample pictures are drawn with Qt, without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication gui(argc, argv);
    const std::optional<Arguments> arguments = readArguments(argc, argv);
    if (!arguments)
        return 0;
    const Arguments& a = *arguments;

    // A port another server holds is refused, not shared: a client of this
    // one would get the other's answers (another shop, another session).
    if (portTaken(a.port))
        return refuse(a.port, "");
    if (a.fallbackPort > 0 && a.fallbackPort != a.port && portTaken(a.fallbackPort))
        return refuse(a.fallbackPort, " for the fallback");
    dev::DevServer primary(a.options);
    // Taken meanwhile: still refused.
    if (primary.start(a.port) <= 0)
        return refuse(a.port, "");
    // The fallback answers from the same data, as the hosted service's second base does.
    const auto fallback = dev::DevServer::fallbackFor(primary);
    if (a.fallbackPort > 0 && fallback->start(a.fallbackPort) <= 0)
        return refuse(a.fallbackPort, " for the fallback");
    const auto sites = playSites(a);

    for (const auto& [method, path] : a.refused) {
        const auto refusal = dev::Reply::error(403, "این تغییر در این نسخه آزمایشی پذیرفته نمی\u200cشود.");
        primary.script(method, path, refusal);
        fallback->script(method, path, refusal);
        std::cout << "refusing " << method << " " << path << std::endl;
    }
    for (const auto& [method, path] : a.answersLost) {
        primary.script(method, path, dev::Reply::answerLost());
        fallback->script(method, path, dev::Reply::answerLost());
        std::cout << "storing, then losing the answer of " << method << " " << path << std::endl;
    }

    // What the running server accepts, not what was asked for on the command line.
    const auto& served = primary.options();
    std::cout << "orvanta-devserver listening on " << primary.baseUrl() << "\n"
              << "sign in with phone " << served.loginPhone << " and code " << served.loginCode << std::endl;
    if (!served.offeredVersion.empty())
        std::cout << "the download manifest offers version " << served.offeredVersion << " for Windows" << std::endl;
    printKeys(a);
    std::thread input([&] {
        std::string line;
        while (!g_stop && std::getline(std::cin, line) && !g_stop)
            answerLine(primary, *fallback, line);
    });
    input.detach();

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // New orders and messages while the demo runs, so their alerts can be seen.
    auto lastAdded = std::chrono::steady_clock::now();
    auto lastWritten = lastAdded;
    int written = 0;
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (a.newOrderEvery > 0 && std::chrono::steady_clock::now() - lastAdded >= std::chrono::seconds(a.newOrderEvery)) {
            lastAdded = std::chrono::steady_clock::now();
            addOrder(primary, 1);
        }
        if (a.newMessageEvery > 0 && std::chrono::steady_clock::now() - lastWritten >= std::chrono::seconds(a.newMessageEvery)) {
            lastWritten = std::chrono::steady_clock::now();
            // Now and then a customer who never wrote before.
            customerWrites(primary, ++written % 4 == 0 ? "new" : "");
        }
    }
    return 0;
}
