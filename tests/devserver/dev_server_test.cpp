#include "dev_server.h"
#include "seed_routes.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

using namespace orvanta::devserver;

namespace {

using namespace std::chrono_literals;

httplib::Result getFrom(const DevServer& server, const std::string& path)
{
    httplib::Client client("127.0.0.1", server.port());
    return client.Get(("/api" + path).c_str());
}

std::string dataOf(const httplib::Result& res)
{
    return res ? Json::parse(res->body, nullptr, false).value("data", std::string()) : std::string();
}

} // namespace

TEST(DevServerTest, ScriptsAnswerAndRecordRequests)
{
    DevServer server(DevServer::Options{.seed = false});
    ASSERT_GT(server.start(), 0);
    server.script("GET", "/ping", Reply::json(Json{{"data", "pong"}}, 201), 1);

    httplib::Client client("127.0.0.1", server.port());
    auto first = client.Get("/api/ping?a=1&b=x", httplib::Headers{{"X-Store-Id", "7"}});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 201);
    EXPECT_EQ(Json::parse(first->body)["data"], "pong");

    // A script for one request is used up; unknown paths are 404.
    auto second = client.Get("/api/ping");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 404);

    const auto seen = server.requestsTo("/ping");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].queryValue("b"), "x");
    EXPECT_EQ(seen[0].header("x-store-id"), "7");
}

TEST(DevServerTest, DroppedConnectionAndDeadPort)
{
    DevServer server(DevServer::Options{.seed = false});
    ASSERT_GT(server.start(), 0);
    Reply dropped;
    dropped.drop = true;
    server.script("*", "/gone", dropped);

    httplib::Client client("127.0.0.1", server.port());
    auto res = client.Post("/api/gone", "{}", "application/json");
    EXPECT_TRUE(!res || res->body.size() < 1024);

    httplib::Client dead("127.0.0.1", DevServer::deadPort());
    dead.set_connection_timeout(1);
    EXPECT_FALSE(dead.Get("/api/x"));
}

// A write that lands while its answer is lost: the route runs, the client
// gets headers and no body; the next request is answered as usual.
TEST(DevServerTest, AnAnswerLostAfterItsRouteRan)
{
    DevServer server(DevServer::Options{.seed = false});
    auto runs = std::make_shared<std::atomic<int>>(0);
    server.route("POST", "/count", [runs](const RecordedRequest&, const std::smatch&) { return Reply::json(Json{{"data", ++*runs}}); });
    server.script("POST", "/count", Reply::answerLost(), 1);
    ASSERT_GT(server.start(), 0);

    httplib::Client client("127.0.0.1", server.port());
    const auto lost = client.Post("/api/count", "{}", "application/json");
    EXPECT_TRUE(!lost || lost->body.empty());
    EXPECT_EQ(runs->load(), 1);
    const auto next = client.Post("/api/count", "{}", "application/json");
    ASSERT_TRUE(next);
    EXPECT_EQ(Json::parse(next->body)["data"], 2);
}

// Two backends never share a port: the second one's client would get the
// first one's answers (another session, so 401s at random).
TEST(DevServerTest, ASecondBackendOnATakenPortDoesNotStart)
{
    DevServer first(DevServer::Options{.seed = false});
    const int port = first.start();
    ASSERT_GT(port, 0);
    DevServer second(DevServer::Options{.seed = false});
    EXPECT_EQ(second.start(port), -1);
    first.script("GET", "/who", Reply::json(Json{{"data", "first"}}));
    EXPECT_EQ(dataOf(getFrom(first, "/who")), "first");

    // The program says so and ends with a failure, for the primary's port and the fallback's.
    const QString free = QString::number(DevServer::deadPort());
    const QStringList runs[] = {
        {QStringLiteral("--port"), QString::number(port), QStringLiteral("--fallback-port"), QStringLiteral("0")},
        {QStringLiteral("--port"), free, QStringLiteral("--fallback-port"), QString::number(port)},
    };
    for (const QStringList& arguments : runs) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        QProcess program;
        program.start(QStringLiteral(ORVANTA_DEVSERVER_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(program.exitCode(), 0);
        EXPECT_TRUE(program.readAllStandardError().contains("is taken"));
        EXPECT_FALSE(program.readAllStandardOutput().contains("listening"));
    }
}

TEST(DevServerTest, StopInterruptsDelayedAndHeldAnswers)
{
    DevServer server(DevServer::Options{.seed = false});
    ASSERT_GT(server.start(), 0);
    Reply slow = Reply::json(Json::object());
    slow.delay = 30s;
    server.script("GET", "/slow", slow);
    server.script("GET", "/held", Reply::json(Json::object()));
    const auto held = server.hold("GET", "/held");
    auto slowAnswer = std::async(std::launch::async, [&] { return getFrom(server, "/slow"); });
    auto heldAnswer = std::async(std::launch::async, [&] { return getFrom(server, "/held"); });
    ASSERT_TRUE(held->waitArrived(1));
    // Both of them keep a worker until the stop lets them go.
    const auto started = std::chrono::steady_clock::now();
    server.stop();
    slowAnswer.get();
    heldAnswer.get();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(DevServerTest, StopClosesIdleKeepAliveConnectionsAtOnce)
{
    DevServer server(DevServer::Options{.seed = false});
    ASSERT_GT(server.start(), 0);
    server.script("GET", "/ping", Reply::json(Json{{"data", "pong"}}));
    // A client that keeps its connection open, as the app's network manager does.
    httplib::Client client("127.0.0.1", server.port());
    client.set_keep_alive(true);
    ASSERT_TRUE(client.Get("/api/ping"));
    ASSERT_TRUE(client.Get("/api/ping"));
    // httplib's own loop would wait out its 5 s keep-alive here.
    const auto started = std::chrono::steady_clock::now();
    server.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    EXPECT_FALSE(client.Get("/api/ping"));
}

TEST(DevServerTest, AHoldOrdersTwoAnswersAndLetsLaterRequestsThrough)
{
    DevServer server(DevServer::Options{.seed = false});
    ASSERT_GT(server.start(), 0);
    server.script("GET", "/item", Reply::json(Json{{"data", "item"}}));
    const auto first = server.hold("GET", "/item");
    auto held = std::async(std::launch::async, [&] { return getFrom(server, "/item"); });
    ASSERT_TRUE(first->waitArrived(1));
    // The hold took the first request only: the next one is answered while it waits.
    EXPECT_EQ(dataOf(getFrom(server, "/item")), "item");
    EXPECT_EQ(held.wait_for(0s), std::future_status::timeout);
    first->release();
    EXPECT_EQ(dataOf(held.get()), "item");
    EXPECT_EQ(first->arrived(), 1);
    EXPECT_EQ(server.requestsTo("/item").size(), 2u);
}

TEST(DevServerTest, TheFallbackSharesTheDataAndRefusesWhatOnlyThePrimaryAnswers)
{
    DevServer primary;
    const auto fallback = DevServer::fallbackFor(primary);
    ASSERT_GT(primary.start(), 0);
    ASSERT_GT(fallback->start(), 0);

    // One data set: a change through one server is what the other reads.
    {
        std::lock_guard lock(primary.mutex());
        primary.data()["downloads"]["client"]["windows"]["version"] = "9.9.9";
    }
    const auto manifest = getFrom(*fallback, "/downloads");
    ASSERT_TRUE(manifest);
    EXPECT_NE(manifest->body.find("9.9.9"), std::string::npos);

    // A path the primary scripts and the fallback does not: the fallback refuses it.
    primary.script("GET", "/health", Reply::json(Json{{"data", "scripted"}}));
    const auto refused = getFrom(*fallback, "/health");
    EXPECT_TRUE(!refused || refused->body.empty()) << refused->body;
    fallback->script("GET", "/health", Reply::json(Json{{"data", "own"}}));
    EXPECT_EQ(dataOf(getFrom(*fallback, "/health")), "own");
}

TEST(DevServerTest, AHedgedCopyOfAHeldRequestIsRefusedUnlessScripted)
{
    DevServer primary;
    const auto fallback = DevServer::fallbackFor(primary);
    ASSERT_GT(primary.start(), 0);
    ASSERT_GT(fallback->start(), 0);
    const auto held = primary.hold("GET", "/health");
    auto original = std::async(std::launch::async, [&] { return getFrom(primary, "/health"); });
    ASSERT_TRUE(held->waitArrived(1));

    // The same request on the other server would answer before the held one.
    const auto copy = getFrom(*fallback, "/health");
    EXPECT_TRUE(!copy || copy->body.empty());
    // A request of its own, or a copy the fallback has a script for, is answered.
    EXPECT_TRUE(getFrom(*fallback, "/downloads"));
    fallback->script("GET", "/health", Reply::json(Json{{"data", "fallback"}}));
    EXPECT_EQ(dataOf(getFrom(*fallback, "/health")), "fallback");

    held->release();
    ASSERT_TRUE(original.get());
    // Once the primary has answered, its twin is the fallback's again.
    fallback->clearScripts();
    const auto after = getFrom(*fallback, "/health");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
}

TEST(DevServerTest, AHoldOnOneServerLetsTheOthersCopyThroughWhicheverComesFirst)
{
    DevServer primary;
    const auto fallback = DevServer::fallbackFor(primary);
    ASSERT_GT(primary.start(), 0);
    ASSERT_GT(fallback->start(), 0);
    primary.script("GET", "/ping", Reply::json(Json{{"data", "primary"}}));
    fallback->script("GET", "/ping", Reply::json(Json{{"data", "fallback"}}));
    const auto held = primary.holdHere("GET", "/ping");
    // The copy reaches the fallback before the original reaches the primary.
    EXPECT_EQ(dataOf(getFrom(*fallback, "/ping")), "fallback");
    EXPECT_EQ(held->arrived(), 0);
    auto original = std::async(std::launch::async, [&] { return getFrom(primary, "/ping"); });
    ASSERT_TRUE(held->waitArrived(1));
    EXPECT_EQ(original.wait_for(0s), std::future_status::timeout);
    held->release();
    EXPECT_EQ(dataOf(original.get()), "primary");
}

TEST(DevServerTest, EachServerStartsFromTheSeedUnchanged)
{
    DevServer first;
    const size_t seeded = first.data()["orders"].size();
    addGeneratedOrder(first, 1);
    ASSERT_EQ(first.data()["orders"].size(), seeded + 1);
    DevServer second;
    EXPECT_EQ(second.data()["orders"].size(), seeded);
    EXPECT_EQ(second.data()["tokens"], Json::object());
}
