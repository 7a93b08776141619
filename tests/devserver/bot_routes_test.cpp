// The local backend's bot routes, as the bot pages and the demo rely on
// them: connecting by token, each section in each bot's form with Bale's
// mode, and the refusals of the real service.
#include "dev_server.h"
#include "route_client.h"

#include <httplib.h>

#include <gtest/gtest.h>

using namespace orvanta::devserver;

namespace {

// Starts a fresh backend for each test and logs in to it, so that every request made through
// send() carries the login token and a store id. Tests may change stored data freely, because the
// next test gets a server object of its own.
class BotRoutesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(server.start(), 0);
        httplib::Client c = orvanta::test::routeClient(server.port());
        const auto res = c.Post("/api/auth/otp/verify", Json{{"phone", "09120000001"}, {"code", server.options().loginCode}}.dump(),
                                "application/json");
        // Without a token the later requests would fail for the wrong reason, so the fixture stops
        // here if the login does.
        ASSERT_TRUE(res && res->status == 200);
        headers = {{"Authorization", "Bearer " + Json::parse(res->body).value("token", std::string())}, {"X-Store-Id", "1"}};
    }

    struct Answer
    {
        // Stays 0 when no response arrived at all, which matches none of the status codes the
        // tests expect.
        int status = 0;
        Json body;
    };

    // Sends one request with a new client and the fixture's headers. A verb other than GET, PUT or
    // POST goes out as DELETE, and the body is used for PUT and POST only. A failed connection
    // gives the default Answer.
    Answer send(const std::string& verb, const std::string& path, const Json& body = nullptr)
    {
        httplib::Client c = orvanta::test::routeClient(server.port());
        const std::string url = "/api" + path;
        httplib::Result res = verb == "GET"    ? c.Get(url.c_str(), headers)
                              : verb == "PUT"  ? c.Put(url.c_str(), headers, body.dump(), "application/json")
                              : verb == "POST" ? c.Post(url.c_str(), headers, body.dump(), "application/json")
                                               : c.Delete(url.c_str(), headers);
        if (!res)
            return {};
        // With exceptions turned off, a response that is not JSON becomes a discarded value
        // instead of ending the test here, so its status can still be checked.
        return {res->status, Json::parse(res->body, nullptr, false)};
    }

    // Reads the channel afresh from the list route, so the tests see what the backend has stored
    // and not just what a save answered. An unknown type gives a null value, on which reading
    // is_active as a bool throws and fails the test.
    Json channel(const std::string& type)
    {
        const Answer listed = send("GET", "/channels");
        for (const Json& c : listed.body["data"])
            if (c["type"] == type)
                return c;
        return {};
    }

    DevServer server;
    httplib::Headers headers;
};

TEST_F(BotRoutesTest, ABotConnectsWithATokenOfItsFormAndDisconnects)
{
    // One token is too short, one is null, and one is long enough but has spaces inside it.
    for (const Json& token : {Json("short"), Json(nullptr), Json("12345:has spaces in it but long")}) {
        const Answer refused = send("PUT", "/channels/bale", Json{{"bot_token", token}});
        EXPECT_EQ(refused.status, 422) << token.dump();
        EXPECT_TRUE(refused.body["errors"].contains("bot_token"));
    }
    // The three refusals must have left the bot unconnected.
    EXPECT_FALSE(channel("bale")["is_active"].get<bool>());
    // Blanks around the token are accepted, unlike the blanks inside the refused one above.
    const Answer connected = send("PUT", "/channels/bale", Json{{"bot_token", " 1234567:AAH-kLmNoPqRsTuVwXyZ0123 "}});
    ASSERT_EQ(connected.status, 200);
    EXPECT_EQ(connected.body["data"]["is_active"], true);
    EXPECT_EQ(connected.body["data"]["bot_username"], "naghsh_gallery_bot");
    const Json listed = channel("bale");
    EXPECT_EQ(listed["is_active"], true);
    EXPECT_EQ(listed["config"]["webhook_url"], connected.body["data"]["webhook_url"]);
    // The token is never given back.
    EXPECT_EQ(send("GET", "/channels").body.dump().find("kLmNoPq"), std::string::npos);

    EXPECT_EQ(send("DELETE", "/channels/bale").status, 200);
    EXPECT_FALSE(channel("bale")["is_active"].get<bool>());
}

TEST_F(BotRoutesTest, EachBotGetsItsSectionsInItsOwnForm)
{
    const Answer menu = send("GET", "/channels/telegram/menu");
    ASSERT_TRUE(menu.body["data"].is_array());
    // The system items come out of order.
    EXPECT_NE(menu.body["data"][0]["position"], 0);
    const Answer keyboard = send("GET", "/channels/telegram/keyboard");
    EXPECT_TRUE(keyboard.body["layouts"].is_object());
    const Answer baleKeyboard = send("GET", "/channels/bale/settings/keyboard");
    // Bale's answer wraps the section once more: the mode, the layouts and the section itself all
    // sit under the outer data, while Telegram puts its layouts beside data.
    EXPECT_EQ(baleKeyboard.body["data"]["mode"], "shared");
    EXPECT_TRUE(baleKeyboard.body["data"]["layouts"].is_object());
    EXPECT_FALSE(baleKeyboard.body.contains("layouts"));
    // Shared follows Telegram; Bale's own menu is its own.
    EXPECT_EQ(baleKeyboard.body["data"]["data"], keyboard.body["data"]);
    const Answer baleMenu = send("GET", "/channels/bale/settings/menu");
    EXPECT_EQ(baleMenu.body["data"]["mode"], "own");
    EXPECT_NE(baleMenu.body["data"]["data"], menu.body["data"]);
    // Texts of both groups, buttons keyed "btn_".
    bool button = false;
    bool text = false;
    const Answer texts = send("GET", "/channels/telegram/texts");
    for (const Json& item : texts.body["data"]) {
        button = button || (item["group"] == "buttons" && item["key"].get<std::string>().rfind("btn_", 0) == 0 && item.contains("meta"));
        text = text || item["group"] == "texts";
    }
    EXPECT_TRUE(button && text);
    const Answer payment = send("GET", "/channels/telegram/payment");
    EXPECT_EQ(payment.body["data"]["card_number"], "6037991234567890");
    EXPECT_TRUE(payment.body["data"].contains("zarinpal_merchant_id"));

    // A Bale save makes the section own; a mode alone switches it.
    const Answer saved = send("PUT", "/channels/bale/settings/keyboard", Json{{"mode", "own"}, {"data", {{"reply_per_row", 4}}}});
    ASSERT_EQ(saved.status, 200);
    EXPECT_EQ(saved.body["data"]["mode"], "own");
    EXPECT_EQ(saved.body["data"]["data"]["reply_per_row"], 4);
    EXPECT_EQ(send("PUT", "/channels/bale/settings/keyboard", Json{{"mode", "shared"}}).body["data"]["mode"], "shared");
    // In shared mode the answer shows 2 and not the 4 just saved for Bale, so switching the mode
    // alone changes which values are served.
    EXPECT_EQ(send("GET", "/channels/bale/settings/keyboard").body["data"]["data"]["reply_per_row"], 2);
    // Data sent without a mode is refused, whereas a mode without data was accepted above.
    EXPECT_EQ(send("PUT", "/channels/bale/settings/keyboard", Json{{"data", Json::object()}}).status, 422);
    EXPECT_EQ(send("GET", "/channels/telegram/unknown").status, 404);
}

TEST_F(BotRoutesTest, SavesAreRefusedAsTheServiceRefusesThem)
{
    // Starting from the stored section keeps the other fields as the backend gave them, so a
    // refusal can be put down to the fields changed here.
    Json payment = send("GET", "/channels/telegram/payment").body["data"];
    for (const char* key : {"cod_enabled", "card_enabled", "wallet_enabled", "zarinpal_enabled", "bale_wallet_enabled"})
        payment[key] = false;
    Answer refused = send("PUT", "/channels/telegram/payment", payment);
    EXPECT_EQ(refused.status, 422);
    // With every payment method off no single field is at fault; the error is reported under
    // cod_enabled.
    EXPECT_TRUE(refused.body["errors"].contains("cod_enabled"));
    payment["cod_enabled"] = true;
    // 119 and 1001 lie outside the allowed sizes, and "300" is refused for being a string although
    // its number would fit. 1000 is accepted below, so the upper limit is inclusive.
    for (const Json& size : {Json(119), Json(1001), Json("300")}) {
        payment["qr_size"] = size;
        refused = send("PUT", "/channels/telegram/payment", payment);
        EXPECT_EQ(refused.status, 422) << size.dump();
        EXPECT_TRUE(refused.body["errors"].contains("qr_size"));
    }
    payment["qr_size"] = 1000;
    const Answer stored = send("PUT", "/channels/telegram/payment", payment);
    ASSERT_EQ(stored.status, 200);
    EXPECT_EQ(stored.body["data"]["qr_size"], 1000);
    // The store's card rides along; it is not the bot's to change.
    EXPECT_EQ(stored.body["data"]["card_number"], "6037991234567890");

    // The inner braces build an array holding one object. The error key below carries that
    // object's index, counted from 0, and the field's name: items.0.url.
    const Json home{{"enabled", true}, {"items", {{{"id", "a"}, {"type", "banner"}, {"url", "http://plain"}}}}};
    refused = send("PUT", "/channels/telegram/home", home);
    EXPECT_EQ(refused.status, 422);
    EXPECT_TRUE(refused.body["errors"].contains("items.0.url"));
    // A product's link is not a banner's.
    const Json product{{"items", {{{"id", "a"}, {"type", "product"}, {"url", "http://plain"}}}}};
    EXPECT_EQ(send("PUT", "/channels/telegram/home", product).status, 200);
}

// The id may come as a number or as text with blanks around it, and is given back as a number. The
// limits are those of a signed 64-bit integer: 9223372036854775807 is stored, one more is refused,
// and so is one below the minimum. 12345678901234567890 and 18446744073709551615 would fit an
// unsigned 64-bit integer, so they catch a conversion that goes through one.
TEST_F(BotRoutesTest, AnAdminChatIdIsASigned64BitNumber)
{
    const struct
    {
        // Holds text or a number, because the route takes both.
        Json chat;
        int status;
        // Compared only for accepted ids; the refused cases leave it null.
        Json stored;
    } cases[] = {
        {"9223372036854775807", 200, 9223372036854775807LL},
        {" -1001234567890 ", 200, -1001234567890LL},
        {Json(123456789), 200, 123456789},
        {"9223372036854775808", 422, nullptr},
        {"-9223372036854775809", 422, nullptr},
        {"12345678901234567890", 422, nullptr},
        {Json(18446744073709551615ULL), 422, nullptr},
        {"12ab", 422, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chat.dump());
        const Answer answer = send("PUT", "/channels/telegram/notifications", Json{{"enabled", true}, {"admin_chat_id", c.chat}});
        EXPECT_EQ(answer.status, c.status);
        if (c.status == 200)
            EXPECT_EQ(answer.body["data"]["admin_chat_id"], c.stored);
        else
            EXPECT_TRUE(answer.body["errors"].contains("admin_chat_id")) << answer.body.dump();
    }
}

TEST_F(BotRoutesTest, TextsAreStoredByKeyAndAnEmptyOneFallsBackToItsDefault)
{
    const Answer saved = send("PUT", "/channels/telegram/texts",
                              Json{{"texts", {{"welcome", ""}, {"cart_empty", " خالی "}}},
                                   {"button_meta", {{"btn_cart", {{"style", "danger"}, {"url", nullptr}}}}}});
    ASSERT_EQ(saved.status, 200);
    // The answer to the save lists the texts and the buttons together, so one pass covers both.
    // The blank-padded text comes back trimmed, and the emptied welcome comes back as an empty
    // string rather than as its default.
    for (const Json& item : saved.body["data"]) {
        if (item["key"] == "welcome")
            EXPECT_EQ(item["value"], "");
        if (item["key"] == "cart_empty")
            EXPECT_EQ(item["value"], "خالی");
        if (item["key"] == "btn_cart")
            EXPECT_EQ(item["meta"]["style"], "danger");
    }
}

// A store made just now has no bot settings at all: its first save of the
// texts, on either bot, is stored whole (a welcome, an empty text that falls
// back to its default, and a button's look).
TEST_F(BotRoutesTest, ANewStoresFirstTextsAreStoredOnEitherBot)
{
    const Answer made = send("POST", "/stores", Json{{"name", "فروشگاه تازه"}});
    ASSERT_EQ(made.status, 201);
    // Headers is a multimap, so emplace alone would add a second store id beside the first instead
    // of replacing it.
    headers.erase("X-Store-Id");
    headers.emplace("X-Store-Id", made.body["data"]["id"].dump());
    const Json texts{{"welcome", " سلام "}, {"cart_empty", ""}};
    const Json metas{{"btn_cart", {{"style", "danger"}, {"url", nullptr}}}};
    // The same texts and button looks in the two shapes the routes take: bare for Telegram, and
    // under data with a mode for Bale.
    const std::pair<const char*, Json> saves[] = {
        {"/channels/telegram/texts", Json{{"texts", texts}, {"button_meta", metas}}},
        {"/channels/bale/settings/texts", Json{{"mode", "own"}, {"data", {{"texts", texts}, {"button_meta", metas}}}}},
    };
    for (const auto& [path, body] : saves) {
        SCOPED_TRACE(path);
        const Answer saved = send("PUT", path, body);
        ASSERT_EQ(saved.status, 200) << saved.body.dump();
        const Answer read = send("GET", path);
        ASSERT_EQ(read.status, 200);
        // Only Bale's answer has a mode inside data, so its presence tells that the list sits one
        // level deeper.
        const Json& items = read.body["data"].contains("mode") ? read.body["data"]["data"] : read.body["data"];
        // Each expected item adds 1 when its value is right. The total must be 3, so an item
        // missing from the list fails the test just as a wrong value does.
        int seen = 0;
        for (const Json& item : items) {
            if (item["key"] == "welcome")
                seen += item["value"] == "سلام";
            if (item["key"] == "cart_empty")
                seen += item["value"] == "";
            if (item["key"] == "btn_cart")
                seen += item["meta"]["style"] == "danger";
        }
        EXPECT_EQ(seen, 3) << items.dump();
    }
}

} // namespace
