// The local backend's sales channel routes, as the demo and the page tests
// rely on them: store API keys, the push switches and the plugin's handshake,
// shop-builder runs that reach their result, and channel posts published
// when they are due.
#include "dev_server.h"
#include "route_client.h"
#include "web_store_data.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace orvanta::devserver;

namespace {

// Each test runs on a fixture object of its own, so a server is started per test and the members
// below are not shared between tests. Requests go over HTTP through send() with the headers from
// as(); a test that reaches into the server object directly holds server.mutex() while it does.
class ChannelRoutesTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no request is sent to a server that
    // did not start.
    void SetUp() override { ASSERT_GT(server.start(), 0); }

    // The token of a seeded user, signed in through the route itself.
    std::string signIn(const std::string& phone)
    {
        const auto res = client().Post("/api/auth/otp/verify", Json{{"phone", phone}, {"code", server.options().loginCode}}.dump(),
                                       "application/json");
        // ASSERT_* needs a function returning void, so a failed sign-in is only recorded here.
        // With no response the token is empty and the requests that follow go out with a bare
        // "Bearer ".
        EXPECT_TRUE(res && res->status == 200);
        return res ? Json::parse(res->body).value("token", std::string()) : std::string();
    }

    // Signs in again on each call, so a test that sends several requests as one user keeps the
    // result in a variable.
    httplib::Headers as(const std::string& phone, int storeId = 1)
    {
        return {{"Authorization", "Bearer " + signIn(phone)}, {"X-Store-Id", std::to_string(storeId)}};
    }

    // Status 0 with a null body means that no HTTP response came back.
    struct Answer
    {
        int status = 0;
        Json body;
    };

    // A null body is sent as empty text, not as the word "null". Verbs other than GET, POST and
    // PATCH fall through to DELETE, so a new verb needs a branch of its own.
    Answer send(const char* method, const std::string& path, const httplib::Headers& headers, const Json& body = nullptr)
    {
        httplib::Client c = client();
        const std::string url = "/api" + path;
        const std::string text = body.is_null() ? std::string() : body.dump();
        const std::string verb = method;
        httplib::Result res = verb == "GET"     ? c.Get(url.c_str(), headers)
                              : verb == "POST"  ? c.Post(url.c_str(), headers, text, "application/json")
                              : verb == "PATCH" ? c.Patch(url.c_str(), headers, text, "application/json")
                                                : c.Delete(url.c_str(), headers);
        if (!res)
            return {};
        // With exceptions turned off, a body that is not JSON gives a discarded value instead of
        // throwing, and the status can still be checked.
        return {res->status, Json::parse(res->body, nullptr, false)};
    }

    httplib::Client client() { return orvanta::test::routeClient(server.port()); }

    static constexpr const char* owner = "09120000001";
    static constexpr const char* admin = "09120000002";
    static constexpr const char* viewer = "09120000004";

    // The run time is cut to 300 ms so that the builder test, which polls for up to 10 seconds,
    // sees its run end well within the limit. The other options keep their defaults.
    DevServer server{DevServer::Options{.syncRunMillis = 300}};
};

} // namespace

TEST_F(ChannelRoutesTest, AKeyIsShownWholeOnceAndAnEmptyNameIsRefused)
{
    const auto headers = as(owner);
    // Blank text, null and a number are all refused under the same field, so a name must be a
    // string with something left after trimming.
    for (const Json& name : {Json("  "), Json(nullptr), Json(7)}) {
        const Answer refused = send("POST", "/stores/current/api-keys", headers, Json{{"name", name}});
        EXPECT_EQ(refused.status, 422) << name.dump();
        EXPECT_TRUE(refused.body["errors"].contains("name")) << name.dump();
    }
    // The name is valid here, so the 403 comes from the viewer's role.
    EXPECT_EQ(send("POST", "/stores/current/api-keys", as(viewer), Json{{"name", "x"}}).status, 403);

    const Answer made = send("POST", "/stores/current/api-keys", headers, Json{{"name", " WordPress Plugin "}});
    ASSERT_EQ(made.status, 201);
    const std::string key = made.body["data"]["key"];
    EXPECT_EQ(made.body["data"]["name"], "WordPress Plugin");
    // Searching backwards from position 0 can match only at the start, so this checks that the key
    // begins with its prefix.
    EXPECT_EQ(key.rfind(made.body["data"]["key_prefix"].get<std::string>(), 0), 0u);

    // Lists carry the prefix only.
    const Answer listed = send("GET", "/stores/current/api-keys", headers);
    ASSERT_EQ(listed.status, 200);
    // The flag proves that the new key is in the list; without it an empty list would pass the
    // loop with nothing checked.
    bool found = false;
    for (const Json& record : listed.body["data"]) {
        EXPECT_FALSE(record.contains("key"));
        EXPECT_FALSE(record.contains("secret"));
        found = found || record["id"] == made.body["data"]["id"];
    }
    EXPECT_TRUE(found);

    // Revoked, the key no longer connects a plugin.
    const std::string id = made.body["data"]["id"].dump();
    EXPECT_EQ(send("DELETE", "/stores/current/api-keys/" + id, headers).status, 200);
    EXPECT_EQ(send("DELETE", "/stores/current/api-keys/" + id, headers).status, 404);
    // The handshake is called on the server object from the test's own thread, hence the lock. It
    // is taken after the last request, because a handler waiting for the same mutex could not
    // answer. A returned value means refusal; success is an empty optional.
    std::lock_guard lock(server.mutex());
    EXPECT_TRUE(wordpressHandshake(server, key, "https://shop.example.ir").has_value());
}

TEST_F(ChannelRoutesTest, PushSwitchesWaitForThePluginsHandshake)
{
    const auto headers = as(owner);
    // The two bodies name different switches: prices are turned on, stock is turned off.
    const Json on{{"settings", {{"push_prices_to_wordpress", true}}}};
    const Json off{{"settings", {{"push_stock_to_wordpress", false}}}};
    // Before the handshake: turning on is refused, turning off goes through.
    Answer refused = send("PATCH", "/stores/current", headers, on);
    EXPECT_EQ(refused.status, 422);
    EXPECT_TRUE(refused.body["errors"].contains("settings.push_prices_to_wordpress"));
    EXPECT_EQ(send("PATCH", "/stores/current", headers, off).status, 200);
    // Not a switch, or not a flag.
    EXPECT_EQ(send("PATCH", "/stores/current", headers, Json{{"settings", {{"wordpress_push_ready", true}}}}).status, 422);
    EXPECT_EQ(send("PATCH", "/stores/current", headers, Json{{"settings", {{"push_stock_to_wordpress", "yes"}}}}).status, 422);

    const Answer made = send("POST", "/stores/current/api-keys", headers, Json{{"name", "WP"}});
    ASSERT_EQ(made.status, 201);
    {
        // The block releases the lock before the next request. The wrong key is refused with a
        // value, and the right one gives none and leaves its site address in the store's settings.
        std::lock_guard lock(server.mutex());
        EXPECT_TRUE(wordpressHandshake(server, "not-a-key", "https://shop.example.ir").has_value());
        EXPECT_FALSE(wordpressHandshake(server, made.body["data"]["key"], "https://naghsh.example.ir").has_value());
    }
    const Answer store = send("GET", "/stores/current", headers);
    EXPECT_EQ(store.body["data"]["settings"]["wordpress_push_ready"], true);
    EXPECT_EQ(store.body["data"]["settings"]["wordpress_site_url"], "https://naghsh.example.ir");

    // This is the same body that got 422 above; only the handshake has happened in between.
    const Answer turned = send("PATCH", "/stores/current", headers, on);
    ASSERT_EQ(turned.status, 200);
    EXPECT_EQ(turned.body["data"]["settings"]["push_prices_to_wordpress"], true);
    // Admins may too; other roles may not.
    EXPECT_EQ(send("PATCH", "/stores/current", as(admin), off).status, 200);
    EXPECT_EQ(send("PATCH", "/stores/current", as(viewer), off).status, 403);
}

TEST_F(ChannelRoutesTest, ABuildersRunGoesFromQueuedToItsResult)
{
    const auto headers = as(owner);
    const Answer connected = send("POST", "/integrations/mixin/connect", headers,
                                  Json{{"site_url", "https://naghsh.mixin.ir"}, {"api_token", "9f8e7d6c5b4a"}});
    ASSERT_EQ(connected.status, 200) << connected.body.dump();
    // The builder routes put the run at the top level under "sync_log", not under "data" as the
    // key, store and post routes do. Connecting answers while the run is still in progress.
    const Json run = connected.body["sync_log"];
    ASSERT_TRUE(run.contains("id"));
    EXPECT_EQ(run["in_progress"], true);
    // Polled until it ends (its time is short here); each answer is one of the known states.
    const std::string path = "/integrations/mixin/sync-logs/" + run["id"].dump();
    Json last;
    // The steady clock is not moved by changes to the system time. The limit turns a run that
    // never ends into a failed check below instead of an endless loop.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limit) {
        const Answer polled = send("GET", path, headers);
        ASSERT_EQ(polled.status, 200);
        last = polled.body["sync_log"];
        // A missing flag counts as ended here, but the check after the loop defaults to true, so
        // an answer without the flag still fails the test.
        if (!last.value("in_progress", false))
            break;
        EXPECT_TRUE(last["status"] == "queued" || last["status"] == "running") << last.dump();
    }
    EXPECT_EQ(last.value("in_progress", true), false);
    // Any of the three final states will do: the test is about the run ending, not about how well
    // it went.
    EXPECT_TRUE(last["status"] == "success" || last["status"] == "partial" || last["status"] == "failed") << last.dump();
    EXPECT_FALSE(last.value("finished_at", Json()).is_null());
    // The run is in the sync log too.
    bool listed = false;
    const Answer logs = send("GET", "/sync-logs", headers);
    for (const Json& log : logs.body["data"])
        listed = listed || log["id"] == run["id"];
    EXPECT_TRUE(listed);
    // An unknown builder is not found.
    EXPECT_EQ(send("POST", "/integrations/wix/connect", headers, Json{{"site_url", "x"}, {"api_token", "y"}}).status, 404);
}

TEST_F(ChannelRoutesTest, AScheduledPostIsPublishedOnceItIsDue)
{
    const auto headers = as(owner);
    // The date lies far ahead, so the post cannot fall due by itself while the test runs.
    const Answer saved = send("POST", "/channel-posts", headers,
                              Json{{"title", "حراج"}, {"body", "متن"}, {"target_channels", {"telegram"}},
                                   {"telegram_chat_id", "@naghsh_gallery"}, {"cta_button_type", "bot_home"}, {"publish_now", false},
                                   {"scheduled_at", "2099-01-01T10:00:00"}});
    ASSERT_TRUE(saved.status == 200 || saved.status == 201) << saved.body.dump();
    const Json id = saved.body["data"]["id"];
    EXPECT_EQ(saved.body["data"]["status"], "scheduled");
    // A time already past is refused.
    const Answer past = send("POST", "/channel-posts", headers,
                             Json{{"body", "متن"}, {"target_channels", {"telegram"}}, {"telegram_chat_id", "@naghsh_gallery"},
                                  {"cta_button_type", "bot_home"}, {"publish_now", false}, {"scheduled_at", "2020-01-01T10:00:00"}});
    EXPECT_EQ(past.status, 422);
    EXPECT_TRUE(past.body["errors"].contains("scheduled_at"));

    // Its time comes: the next read of the posts finds it published.
    {
        // Moving the stored date back stands in for waiting. The loop variable must be a
        // reference, or the change would land in a copy, and the lock must be gone before the list
        // is requested.
        std::lock_guard lock(server.mutex());
        for (Json& post : server.data()["channel_posts"]) {
            if (post["id"] == id)
                post["scheduled_at"] = "2020-01-01T10:00:00";
        }
    }
    // The filter asks for published posts only, so the status has to change before the filter is
    // applied in that same read.
    const Answer list = send("GET", "/channel-posts?status=published", headers);
    ASSERT_EQ(list.status, 200);
    bool published = false;
    for (const Json& post : list.body["data"])
        published = published || (post["id"] == id && post["status"] == "published");
    EXPECT_TRUE(published) << list.body.dump();
}

TEST_F(ChannelRoutesTest, VerifyingAChannelKnowsOnlyChannelsTheBotIsIn)
{
    const auto headers = as(owner);
    struct Case
    {
        const char* name;
        Json body;
        // The expected HTTP status, 422 in all four rows; the name is printed when a row fails.
        int status;
    };
    const Case cases[] = {
        {"unknown platform", Json{{"platform", "whatsapp"}, {"chat_id", "@a"}}, 422},
        {"empty id", Json{{"platform", "telegram"}, {"chat_id", "  "}}, 422},
        {"unknown channel", Json{{"platform", "telegram"}, {"chat_id", "@no_such_channel_here"}}, 422},
        {"Bale bot not connected", Json{{"platform", "bale"}, {"chat_id", "@naghsh_gallery"}}, 422},
    };
    // EXPECT lets the remaining rows run after one has failed.
    for (const Case& c : cases)
        EXPECT_EQ(send("POST", "/channel-posts/verify-channel", headers, c.body).status, c.status) << c.name;
}
