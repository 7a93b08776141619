/*
 * Checks the JSON that the home screens read from a local backend: the dashboard summary, the SMS
 * wallet, briefings and the Instagram automation status. A test signs in by phone, calls the
 * routes over HTTP with a store id in the headers, and compares status and body. Tests that change
 * something save through the routes, or write the server's data under its mutex, then read again
 * to see the figures follow. The server must be running first, because the helpers ask it for its
 * port.
 */
#include "dev_server.h"
#include "route_client.h"

#include <httplib.h>

#include <gtest/gtest.h>

using namespace orvanta::devserver;

namespace {

// The home screens' reads of the local backend.
class DashboardRoutesTest : public ::testing::Test
{
protected:
    // A taken port makes start() return -1; a fatal failure here makes gtest skip the test body,
    // so no helper runs without a server.
    void SetUp() override { ASSERT_GT(server.start(), 0); }

    // The login code is taken from the server's own options, so a changed code needs no edit here.
    // EXPECT is used because gtest's ASSERT macros need a function that returns void; with no
    // response the token is empty and the caller goes on.
    std::string signIn(const std::string& phone)
    {
        httplib::Client client = orvanta::test::routeClient(server.port());
        const auto res = client.Post("/api/auth/otp/verify", Json{{"phone", phone}, {"code", server.options().loginCode}}.dump(),
                                     "application/json");
        EXPECT_TRUE(res && res->status == 200);
        return res ? Json::parse(res->body).value("token", std::string()) : std::string();
    }

    // Signs in again for each read, so a test changes role just by passing another phone. No
    // response gives status 0, and a body that is not JSON gives a discarded value instead of an
    // exception.
    std::pair<int, Json> get(const std::string& path, int store = 1, const std::string& phone = "09120000001")
    {
        httplib::Client client = orvanta::test::routeClient(server.port());
        const httplib::Headers headers{{"Authorization", "Bearer " + signIn(phone)}, {"X-Store-Id", std::to_string(store)}};
        const auto res = client.Get(("/api" + path).c_str(), headers);
        EXPECT_TRUE(res) << path;
        return {res ? res->status : 0, res ? Json::parse(res->body, nullptr, false) : Json()};
    }

    // Writes go to store 2 by default while get() reads store 1, so a test that saves and reads
    // back must name the store on one side.
    int put(const std::string& path, const Json& body, int store = 2)
    {
        httplib::Client client = orvanta::test::routeClient(server.port());
        const httplib::Headers headers{{"Authorization", "Bearer " + signIn("09120000001")}, {"X-Store-Id", std::to_string(store)}};
        const auto res = client.Put(("/api" + path).c_str(), headers, body.dump(), "application/json");
        EXPECT_TRUE(res) << path;
        return res ? res->status : 0;
    }

    // A new store of the signed-in owner; its id.
    int newStore()
    {
        httplib::Client client = orvanta::test::routeClient(server.port());
        // No X-Store-Id here: the store does not exist until this request is answered.
        const httplib::Headers headers{{"Authorization", "Bearer " + signIn("09120000001")}};
        const auto res = client.Post("/api/stores", headers, Json{{"name", "فروشگاه تازه"}}.dump(), "application/json");
        EXPECT_TRUE(res && res->status == 201);
        return res ? Json::parse(res->body)["data"]["id"].get<int>() : 0;
    }

    // gtest builds a new fixture for every test, so each has its own server and sees no other
    // test's saves.
    DevServer server;
};

TEST_F(DashboardRoutesTest, SummaryByPeriodAndRole)
{
    const auto [status, week] = get("/dashboard/summary?period=7d");
    ASSERT_EQ(status, 200);
    const Json& data = week["data"];
    EXPECT_EQ(data["revenue"]["series"].size(), 7u);
    EXPECT_EQ(data["capabilities"]["finance"], true);
    for (const char* key : {"orders", "revenue", "tickets", "inbox", "wallet", "inventory", "customers", "todos", "catalog",
                            "work_today", "channel_health", "first_sale", "insights"})
        EXPECT_TRUE(data.contains(key)) << key;
    // The period's sales add up to the series and to the channels.
    double series = 0, channels = 0;
    for (const Json& p : data["revenue"]["series"])
        series += p["revenue"].get<double>();
    for (const Json& c : data["revenue"]["by_channel"])
        channels += c["revenue"].get<double>();
    // Sums of doubles added in a different order can differ in the last bits, hence the small
    // tolerance of EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(series, data["revenue"]["total"].get<double>());
    EXPECT_DOUBLE_EQ(channels, data["revenue"]["total"].get<double>());

    // The series length follows the period: 7 points for 7d, 30 for 30d, 1 for today. An unknown
    // period is refused with 422 instead of falling back to a default.
    EXPECT_EQ(get("/dashboard/summary?period=30d").second["data"]["revenue"]["series"].size(), 30u);
    EXPECT_EQ(get("/dashboard/summary?period=today").second["data"]["revenue"]["series"].size(), 1u);
    EXPECT_EQ(get("/dashboard/summary?period=year").first, 422);

    // An order manager gets no money sections.
    const Json manager = get("/dashboard/summary?period=7d", 1, "09120000003").second["data"];
    // The money sections must be absent, not merely null: contains() would still find a null one.
    EXPECT_FALSE(manager.contains("revenue"));
    EXPECT_FALSE(manager.contains("wallet"));
    EXPECT_TRUE(manager.contains("orders"));
    EXPECT_EQ(manager["capabilities"]["finance"], false);
}

TEST_F(DashboardRoutesTest, WalletAutomationAndBriefings)
{
    const Json wallet = get("/sms-wallet").second["data"];
    // The sample wallets: the first store's runs low, the second's does not.
    EXPECT_EQ(wallet["balance"], 8500);
    EXPECT_EQ(wallet["low_balance"]["is_low"], true);
    EXPECT_EQ(get("/sms-wallet", 2).second["data"]["low_balance"]["is_low"], false);

    // Both namings of the automation record.
    const Json connected = get("/channels/instagram/automation-status", 2).second["data"];
    const Json& dm = connected["features"]["dm_automation"];
    EXPECT_EQ(dm["rule_count"], dm["rules_count"]);
    for (const char* key : {"story_automation", "story_reply", "lead_form", "forms"})
        EXPECT_TRUE(connected["features"].contains(key)) << key;
    EXPECT_FALSE(connected["warnings"].empty());
    EXPECT_EQ(get("/channels/instagram/automation-status", 1).second["data"]["features"]["self_serve"]["enabled"], false);

    EXPECT_EQ(get("/coo/briefings/1").second["data"]["type"], "morning_brief");
    EXPECT_EQ(get("/coo/briefings/2").second["data"]["type"], "friday_inventory_audit");
    // A number with no briefing and a path part that is no number both give 404.
    EXPECT_EQ(get("/coo/briefings/3").first, 404);
    EXPECT_EQ(get("/coo/briefings/x").first, 404);
}

// The Instagram home reads what the automation pages stored, not a canned
// record: each switch and count follows its page's save.
TEST_F(DashboardRoutesTest, AutomationStatusFollowsWhatThePagesSaved)
{
    // Reads afresh on each call, so seeded stays a snapshot from before the saves.
    const auto features = [&](int store = 2) { return get("/channels/instagram/automation-status", store).second["data"]["features"]; };
    const Json seeded = features();
    // Whole objects are compared, so an extra or missing key fails as well as a wrong value.
    EXPECT_EQ(seeded["dm_automation"], (Json{{"enabled", true}, {"rule_count", 1}, {"rules_count", 1}}));
    EXPECT_EQ(seeded["comment_automation"], (Json{{"enabled", false}, {"rule_count", 0}, {"rules_count", 0}}));
    EXPECT_EQ(seeded["smart_assistant"]["enabled"], false);
    EXPECT_EQ(seeded["forms"]["active_count"], 2);
    EXPECT_EQ(seeded["lead_form"]["enabled"], true);
    EXPECT_EQ(seeded["welcome"]["enabled"], true);

    Json assistant = get("/channels/instagram/smart-assistant/overview", 2).second["data"]["settings"];
    assistant["enabled"] = true;
    ASSERT_EQ(put("/channels/instagram/smart-assistant", assistant), 200);
    const Json rule{{"keyword", "قیمت"}, {"custom_text", "سلام"}};
    // Three equal rules count as 3: duplicates are not merged, and switching the automation off
    // does not zero its count.
    ASSERT_EQ(put("/channels/instagram/dm-automations",
                  Json{{"enabled", false}, {"cooldown_seconds", 300}, {"rules", Json::array({rule, rule, rule})}}),
              200);
    ASSERT_EQ(put("/channels/instagram/comment-automations", Json{{"enabled", true}, {"rules", Json::array({rule})}}), 200);
    Json forms = get("/channels/instagram/forms", 2).second["data"]["forms"];
    ASSERT_EQ(forms.size(), 2u);
    // Two forms are active in the seed; turning one off brings active_count from 2 to 1.
    forms[0]["enabled"] = false;
    ASSERT_EQ(put("/channels/instagram/forms", Json{{"forms", forms}}), 200);
    ASSERT_EQ(put("/channels/instagram/welcome", Json{{"enabled", false}, {"text", ""}}), 200);

    const Json saved = features();
    EXPECT_EQ(saved["smart_assistant"]["enabled"], true);
    EXPECT_EQ(saved["dm_automation"], (Json{{"enabled", false}, {"rule_count", 3}, {"rules_count", 3}}));
    EXPECT_EQ(saved["comment_automation"], (Json{{"enabled", true}, {"rule_count", 1}, {"rules_count", 1}}));
    EXPECT_EQ(saved["forms"]["active_count"], 1);
    EXPECT_EQ(saved["welcome"]["enabled"], false);

    // A store without Instagram runs nothing, whatever it stored.
    const Json unconnected = features(1);
    for (const auto& [key, feature] : unconnected.items())
        if (feature.contains("enabled"))
            EXPECT_EQ(feature["enabled"], false) << key;
}

// What the summary counts comes from the store's own records: a new store
// has no tickets, cannot take money and has nothing to share yet; each
// figure follows what the store then saves.
TEST_F(DashboardRoutesTest, ANewStoresSummaryCountsItsOwnRecords)
{
    const int store = newStore();
    const Json fresh = get("/dashboard/summary?period=7d", store).second["data"];
    EXPECT_EQ(fresh["tickets"], (Json{{"open", 0}, {"unassigned", 0}, {"mine", 0}, {"waiting_customer", 0}}));
    EXPECT_EQ(fresh["first_sale"]["show"], true);
    EXPECT_EQ(fresh["first_sale"]["payment_ready"], false);
    EXPECT_EQ(fresh["first_sale"]["share_ready"], false);

    {
        // The server answers on other threads, so its data is changed under its mutex. The block
        // ends before the puts below, so no request is made while the lock is held.
        std::lock_guard lock(server.mutex());
        Json& tickets = server.data()["support_tickets"];
        for (const char* status : {"open", "waiting_customer", "closed"})
            tickets.push_back(Json{{"id", 9000 + tickets.size()}, {"store_id", store}, {"status", status}, {"assignee_user_id", nullptr}});
        tickets.push_back(Json{{"id", 9100}, {"store_id", store}, {"status", "in_progress"}, {"assignee_user_id", 1}});
    }
    // Only the card method is switched on, which is enough for payment_ready.
    const Json payment{{"card_enabled", true},       {"card_number", "6037991234567890"}, {"card_holder", "سارا احمدی"},
                       {"card_bank", ""},            {"receipt_note", ""},                {"shetab_verify_enabled", false},
                       {"shetab_verify_api_key", ""}, {"zarinpal_enabled", false},        {"zarinpal_merchant_id", ""},
                       {"zarinpal_sandbox", false}};
    ASSERT_EQ(put("/store/payment", payment, store), 200);
    ASSERT_EQ(put("/channels/telegram", Json{{"bot_token", "1234567:AAH-kLmNoPqRsTuVwXyZ0123"}}, store), 200);

    const Json later = get("/dashboard/summary?period=7d", store).second["data"];
    // The closed ticket counts nowhere. The open, waiting_customer and in_progress ones make open
    // 3; the first two have no assignee, so unassigned is 2; the in_progress one belongs to user
    // 1, the signed-in owner, so mine is 1.
    EXPECT_EQ(later["tickets"], (Json{{"open", 3}, {"unassigned", 2}, {"mine", 1}, {"waiting_customer", 1}}));
    EXPECT_EQ(later["first_sale"]["payment_ready"], true);
    EXPECT_EQ(later["first_sale"]["share_ready"], true);
}

} // namespace
