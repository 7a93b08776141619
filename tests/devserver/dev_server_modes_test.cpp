// The scripted modes that stand for broken or hostile servers, seen from a
// plain socket or HTTP client.
#include "dev_server.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace orvanta::devserver;

namespace {

struct RawOutcome
{
    std::string received; // every byte the server sent
    int error = 0;        // errno of the read that ended it; 0 for an orderly close
};

// Sends one whole POST on a fresh connection and reads until the server ends it.
RawOutcome postRaw(int port, const std::string& path, const std::string& body)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string request = "POST /api" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    RawOutcome outcome;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            outcome.received.append(buffer, size_t(n));
            continue;
        }
        outcome.error = n < 0 ? errno : 0;
        break;
    }
    ::close(fd);
    return outcome;
}

// The server counts a chunk once its write returned, which may be just after
// the client has read it.
bool eventually(const std::function<bool()>& holds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

class DevServerModesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_GT(server.start(), 0); }

    DevServer server{DevServer::Options{.seed = false}};
};

} // namespace

TEST_F(DevServerModesTest, BrokenConnectionsComeAfterTheWholeRequestWithoutAByte)
{
    struct Case
    {
        const char* name;
        Reply reply;
        int error;
    };
    const Case cases[] = {
        {"close", Reply::closeSilently(), 0},
        {"reset", Reply::reset(), ECONNRESET},
    };
    const std::string body = R"({"code":")" + std::string(100000, '7') + R"("})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.script("POST", "/otp", c.reply);
        const RawOutcome outcome = postRaw(server.port(), "/otp", body);
        EXPECT_EQ(outcome.received, "");
        EXPECT_EQ(outcome.error, c.error);
        const auto seen = server.requestsTo("/otp");
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].body, body); // read whole before the connection broke
    }
}

TEST_F(DevServerModesTest, EndlessBodyKeepsComingUntilTheClientLeaves)
{
    server.script("GET", "/feed", Reply::endless(16 * 1024));
    httplib::Client client("127.0.0.1", server.port());
    size_t taken = 0;
    const auto res = client.Get("/api/feed", [&](const char*, size_t length) {
        taken += length;
        return taken < 4 * 1024 * 1024; // leave after 4 MB
    });
    EXPECT_FALSE(res); // cancelled by the client: the body had no end
    EXPECT_GE(taken, 4u * 1024 * 1024);
    EXPECT_TRUE(eventually([&] { return server.bodyBytesSent() >= taken; }));
    server.clearRequests();
    EXPECT_EQ(server.bodyBytesSent(), 0u);
}

TEST_F(DevServerModesTest, SlowBodyAnnouncesItsLengthAndSendsAllOfIt)
{
    server.script("GET", "/drip", Reply::slow(10, 4, std::chrono::milliseconds(5)));
    httplib::Client client("127.0.0.1", server.port());
    const auto res = client.Get("/api/drip");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("Content-Length"), "10");
    EXPECT_EQ(res->body, std::string(10, ' ')); // white space: a JSON parser waits for more
    EXPECT_TRUE(eventually([&] { return server.bodyBytesSent() == 10u; }));
}

TEST_F(DevServerModesTest, WildNumbersRewriteEveryNumberOfTheSeededAnswer)
{
    server.route("GET", "/products", [](const RecordedRequest&, const std::smatch&) {
        return Reply::json(Json{{"data", Json::array({Json{{"id", 7}, {"price", 12.5}, {"name", "12"}, {"on", true}}})},
                                {"total", 1}});
    });
    httplib::Client client("127.0.0.1", server.port());
    for (const std::string text : {"1e300", "-1", "9223372036854775808", R"("NaN")"}) {
        SCOPED_TRACE(text);
        server.script("GET", "/products", Reply::wildNumbers(text), 1);
        const auto res = client.Get("/api/products");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, R"({"data":[{"id":)" + text + R"(,"price":)" + text + R"(,"name":"12","on":true}],"total":)"
                      + text + "}");
    }
    // Used up: the seeded answer as it is.
    const auto plain = client.Get("/api/products");
    ASSERT_TRUE(plain);
    EXPECT_EQ(Json::parse(plain->body)["total"], 1);
}
