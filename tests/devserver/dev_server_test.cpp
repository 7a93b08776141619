#include "dev_server.h"

#include <httplib.h>

#include <gtest/gtest.h>

using namespace orvanta::devserver;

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

TEST(DevServerTest, StopInterruptsDelayedAnswers)
{
    DevServer server(DevServer::Options{.seed = false});
    ASSERT_GT(server.start(), 0);
    Reply slow = Reply::json(Json::object());
    slow.delay = std::chrono::seconds(30);
    server.script("GET", "/slow", slow);
    std::thread t([&] {
        httplib::Client client("127.0.0.1", server.port());
        client.Get("/api/slow");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto started = std::chrono::steady_clock::now();
    server.stop();
    t.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}
