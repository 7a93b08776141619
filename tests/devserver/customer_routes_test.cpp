/*
 * Drives the customer, wallet, linking and loyalty routes over HTTP against a server started for
 * each test. SetUp signs in once and keeps the token, headers() adds it to each later request
 * together with a store id, and call() returns the status and the parsed body as a pair. Ids,
 * balances and counts in the checks rest on the data the server starts with, so a change there
 * shows up here. Within a test the order of calls matters, since later checks build on earlier
 * writes.
 */
#include "dev_server.h"
#include "route_client.h"

#include <httplib.h>

#include <gtest/gtest.h>

using namespace orvanta::devserver;

namespace {

// The customer and loyalty routes of the local backend, as the client calls them.
class CustomerRoutesTest : public ::testing::Test
{
protected:
    // Both checks are fatal, so a test body never runs without a started server and an accepted
    // sign-in.
    void SetUp() override
    {
        ASSERT_GT(server.start(), 0);
        const auto res = client().Post("/api/auth/otp/verify", Json{{"phone", "09120000001"}, {"code", server.options().loginCode}}.dump(),
                                       "application/json");
        ASSERT_TRUE(res && res->status == 200);
        token = Json::parse(res->body).value("token", std::string());
    }

    httplib::Headers headers(int store = 1) const
    {
        return {{"Authorization", "Bearer " + token}, {"X-Store-Id", std::to_string(store)}};
    }
    httplib::Client client() { return orvanta::test::routeClient(server.port()); }

    // Methods not named in the chain are sent as DELETE. Without a response the failure is
    // recorded and the pair is 0 and null, and a body that is not JSON comes back as a discarded
    // value instead of an exception.
    std::pair<int, Json> call(const std::string& method, const std::string& path, const Json& body = Json(), int store = 1)
    {
        const std::string full = "/api" + path;
        const std::string text = body.is_null() ? std::string() : body.dump();
        httplib::Client c = client();
        httplib::Result res = method == "GET"     ? c.Get(full.c_str(), headers(store))
                              : method == "POST"  ? c.Post(full.c_str(), headers(store), text, "application/json")
                              : method == "PUT"   ? c.Put(full.c_str(), headers(store), text, "application/json")
                              : method == "PATCH" ? c.Patch(full.c_str(), headers(store), text, "application/json")
                                                  : c.Delete(full.c_str(), headers(store));
        EXPECT_TRUE(res) << path;
        return {res ? res->status : 0, res ? Json::parse(res->body, nullptr, false) : Json()};
    }

    DevServer server;
    std::string token;
};

TEST_F(CustomerRoutesTest, ListFiltersAndPages)
{
    // A query string, already percent-encoded, and the condition that each customer it returns
    // must meet.
    struct Case
    {
        std::string query;
        std::function<bool(const Json&)> every;
    };
    const Case cases[] = {
        {"channel=bale", [](const Json& c) {
             // Bale may be the customer's main channel or just one in the list, and a missing list
             // counts as empty.
             const Json channels = c.value("channels", Json::array());
             return c["channel"] == "bale" || std::find(channels.begin(), channels.end(), Json("bale")) != channels.end();
         }},
        {"q=%DB%B0%DB%B9%DB%B1%DB%B2%DB%B1%DB%B1%DB%B1", [](const Json& c) { return c["phone"].get<std::string>().find("0912111") == 0; }},
        {"q=541200311", [](const Json& c) { return c["external_id"] == "541200311"; }},
        {"exclude_customer_id=11&q=%D9%85%D8%B1%DB%8C%D9%85%20%DA%A9%D8%A7%D8%B8%D9%85%DB%8C", [](const Json& c) { return c["id"] != 11; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const auto [status, body] = call("GET", "/customers?" + c.query);
        ASSERT_EQ(status, 200);
        for (const Json& customer : body["data"])
            EXPECT_TRUE(c.every(customer)) << customer.dump();
    }
    // More than 250 customers in total means that the second page of 20 must be full.
    const auto [status, body] = call("GET", "/customers?page=2&per_page=20");
    EXPECT_EQ(body["data"].size(), 20u);
    EXPECT_GT(body["total"].get<int>(), 250);
    // Adding 19 before dividing rounds up: 251 customers give 270 / 20 = 13 pages, and 260 give
    // 279 / 20 = 13 as well.
    EXPECT_EQ(body["last_page"], (body["total"].get<int>() + 19) / 20);
    EXPECT_TRUE(body["data"][0].contains("wallet_balance"));
}

TEST_F(CustomerRoutesTest, WalletWritesAndTheirRefusals)
{
    // Customer 14 starts with 800000, as the 700000 left after the 100000 debit below shows, so a
    // debit of 900000 is more than the wallet holds. The next three fail on a fraction, a zero
    // amount and an unknown type.
    EXPECT_EQ(call("POST", "/customers/14/wallet", Json{{"amount", 900000}, {"type", "debit"}}).first, 422);
    EXPECT_EQ(call("POST", "/customers/14/wallet", Json{{"amount", 12.5}, {"type", "credit"}}).first, 422);
    EXPECT_EQ(call("POST", "/customers/14/wallet", Json{{"amount", 0}, {"type", "credit"}}).first, 422);
    EXPECT_EQ(call("POST", "/customers/14/wallet", Json{{"amount", 5}, {"type", "gift"}}).first, 422);
    EXPECT_EQ(call("POST", "/customers/14/wallet", Json{{"amount", 100000}, {"type", "debit"}}).first, 200);
    auto [status, customer] = call("GET", "/customers/14");
    EXPECT_EQ(customer["data"]["wallet_balance"], 700000);
    // The amount is sent as a positive number and the type gives it its sign: a debit of 100000 is
    // recorded as -100000, at the front of the list.
    EXPECT_EQ(customer["data"]["wallet_transactions"][0]["amount"], -100000);

    // A pending top-up is reviewed once.
    EXPECT_EQ(call("POST", "/customers/14/wallet/topups/41/approve").first, 200);
    EXPECT_EQ(call("POST", "/customers/14/wallet/topups/41/reject").first, 422);
    // The top-up added 250000 to the 700000, and the refused rejection took nothing back.
    EXPECT_EQ(call("GET", "/customers/14").second["data"]["wallet_balance"], 950000);
    // Another store's customer is not there.
    EXPECT_EQ(call("GET", "/customers/14", Json(), 2).first, 404);
}

TEST_F(CustomerRoutesTest, LinkingRefusesSelfOtherStoresAndTheLinkedAndSharesTheWallet)
{
    EXPECT_EQ(call("POST", "/customers/12/link", Json{{"customer_id", 12}}).first, 422);
    EXPECT_EQ(call("POST", "/customers/12/link", Json{{"customer_id", 21}}).first, 422); // store 2
    EXPECT_EQ(call("POST", "/customers/12/link", Json{{"customer_id", 15}}).first, 422); // linked to 11
    // The refusals come first because this link changes customer 12; the same request sent again
    // is then refused.
    EXPECT_EQ(call("POST", "/customers/12/link", Json{{"customer_id", 13}}).first, 200);
    EXPECT_EQ(call("POST", "/customers/12/link", Json{{"customer_id", 13}}).first, 422);
    const Json twelve = call("GET", "/customers/12").second["data"];
    const Json thirteen = call("GET", "/customers/13").second["data"];
    EXPECT_EQ(twelve["person"]["identities"].size(), 2u);
    // The two wallets are compared with each other and then one with the figure, so both must show
    // 350000.
    EXPECT_EQ(twelve["wallet_balance"], thirteen["wallet_balance"]);
    EXPECT_EQ(twelve["wallet_balance"], 350000);
}

TEST_F(CustomerRoutesTest, ProfileAndMemory)
{
    EXPECT_EQ(call("PATCH", "/customers/13", Json{{"name", "x"}, {"phone", "۰۹۱۲"}, {"notes", ""}}).first, 422);
    const auto [status, body] = call("PATCH", "/customers/13", Json{{"name", " نگار "}, {"phone", "+98912"}, {"notes", " vip "}});
    ASSERT_EQ(status, 200);
    // Name and notes come back trimmed, and what was sent as "notes" is read as "admin_notes".
    EXPECT_EQ(body["data"]["name"], "نگار");
    EXPECT_EQ(body["data"]["admin_notes"], "vip");
    EXPECT_EQ(call("DELETE", "/customers/15/ai-shopping-memory").first, 200);
    // The customer is read again, and the key has to be gone, not just set to null.
    EXPECT_FALSE(call("GET", "/customers/15").second["data"]["meta"].contains("ai_shopping_memory"));
}

TEST_F(CustomerRoutesTest, LoyaltySettingsAreCheckedPerField)
{
    const Json settings = call("GET", "/store/loyalty").second["data"];
    // A setting added to or removed from the route's answer changes this count.
    EXPECT_EQ(settings.size(), 19u);
    struct Case
    {
        const char* key;
        Json value;
        bool ok;
    };
    // The rows sit on the edges of the ranges: 100 percent passes and 100.5 does not, 1 expiry day
    // passes and 0 does not, 30 notice days pass and 31 do not.
    const Case cases[] = {
        {"loyalty_cashback_percent", 100, true},   {"loyalty_cashback_percent", 100.5, false},
        {"loyalty_cashback_percent", -1, false},   {"loyalty_cashback_expiry_days", 1, true},
        {"loyalty_cashback_expiry_days", 366, false}, {"loyalty_cashback_expiry_days", 0, false},
        {"loyalty_cashback_expiry_notify_days_before", 30, true}, {"loyalty_cashback_expiry_notify_days_before", 31, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.dump());
        // Each row starts from the settings read at the beginning, so a value accepted earlier is
        // not carried along and a refusal can only come from the one field changed.
        Json body = settings;
        body[c.key] = c.value;
        const auto [status, answer] = call("PUT", "/store/loyalty", body);
        EXPECT_EQ(status, c.ok ? 200 : 422);
        if (!c.ok)
            EXPECT_TRUE(answer["errors"].contains(c.key));
    }
    const Json standing = call("GET", "/store/loyalty/customers/11").second["data"];
    EXPECT_EQ(standing["referral_code"], "NQ1011");
    EXPECT_TRUE(call("GET", "/store/loyalty/analytics").second["data"].contains("active_club_members"));
}

} // namespace
