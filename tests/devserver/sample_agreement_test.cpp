// The local backend's sample data agree with themselves: a customer's count
// opens as many orders, the activity log's sentences say what they speak of,
// an invitation link opens a page and a started Telegram link can be finished.
#include "dev_server.h"
#include "route_client.h"
#include "seed_routes.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

using namespace orvanta::devserver;

namespace {

// Each test gets its own fixture and so its own server, which lets the Telegram test change a
// member without touching what the other tests see.
class SampleAgreementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(server.start(), 0);
        const auto res = client().Post("/api/auth/otp/verify", Json{{"phone", "09120000001"}, {"code", server.options().loginCode}}.dump(),
                                       "application/json");
        ASSERT_TRUE(res && res->status == 200);
        token = Json::parse(res->body).value("token", std::string());
    }

    httplib::Client client() { return orvanta::test::routeClient(server.port()); }

    // Anything but GET is sent as a POST, by default with an empty object as its body. A missing
    // answer is recorded as a failure here and returned as status 0 with null data, so callers
    // need only check the status.
    std::pair<int, Json> call(const std::string& method, const std::string& path, int store = 1, const Json& body = Json::object())
    {
        const std::string full = "/api" + path;
        const httplib::Headers headers {{"Authorization", "Bearer " + token}, {"X-Store-Id", std::to_string(store)}};
        httplib::Client c = client();
        httplib::Result res = method == "GET" ? c.Get(full.c_str(), headers) : c.Post(full.c_str(), headers, body.dump(), "application/json");
        EXPECT_TRUE(res) << path;
        return {res ? res->status : 0, res ? Json::parse(res->body, nullptr, false) : Json()};
    }

    DevServer server;
    std::string token;
};

TEST_F(SampleAgreementTest, ACustomersOrderCountIsTheOrdersItOpens)
{
    // Customers with orders and a few without, opened one by one.
    std::vector<Json> listed;
    // Both counters go up inside the condition below, even after their limit is reached: the 13th
    // buyer makes this 13 and is left out.
    int with = 0;
    int without = 0;
    for (int page = 1;; ++page) {
        const auto [status, list] = call("GET", "/customers?per_page=100&page=" + std::to_string(page));
        ASSERT_EQ(status, 200);
        for (const Json& item : list["data"]) {
            const bool bought = item.value("orders_count", 0LL) > 0;
            if (!bought)
                EXPECT_EQ(item.value("total_spent", 0LL), 0) << item.dump();
            // Opened one by one: a dozen buyers and three without keep the test quick.
            if (bought ? ++with <= 12 : ++without <= 3)
                listed.push_back(item);
        }
        // The last page is read from each answer. If the field is missing it counts as 1, so the
        // loop ends instead of asking for pages forever.
        if (page >= list.value("last_page", 1))
            break;
    }
    // At most three customers without orders are picked, so more than three entries prove that at
    // least one buyer is among them.
    ASSERT_GT(listed.size(), 3u);
    for (const Json& item : listed) {
        const long long id = item["id"].get<long long>();
        const auto [status, detail] = call("GET", "/customers/" + std::to_string(id));
        ASSERT_EQ(status, 200) << id;
        const Json& record = detail["data"];
        // A missing count reads as -1, which no list size can equal, so the last check of this
        // loop fails for it. With 3 orders the detail must list 3, with 25 it must list 10.
        const long long count = item.value("orders_count", -1LL);
        EXPECT_EQ(record.value("orders_count", -1LL), count) << id;
        // The detail lists up to ten of them.
        EXPECT_EQ(static_cast<long long>(record["orders"].size()), std::min(count, 10LL)) << id;
    }
}

TEST_F(SampleAgreementTest, MostCustomersBoughtAndTheBuyersAudienceCountsTheirOrders)
{
    // The main store; the Instagram store's list is mostly its inbox's contacts.
    for (const int store : {1}) {
        long long customers = 0;
        long long buyers = 0;
        long long reachableBuyers = 0;
        for (int page = 1;; ++page) {
            const auto [status, list] = call("GET", "/customers?per_page=100&page=" + std::to_string(page), store);
            ASSERT_EQ(status, 200);
            for (const Json& item : list["data"]) {
                ++customers;
                // Customers without orders still count towards the total above, which the share of
                // buyers is measured against.
                if (item.value("orders_count", 0LL) == 0)
                    continue;
                ++buyers;
                const std::string phone = item.value("phone", std::string());
                // Adds 1 for a phone of eleven characters starting with 09, such as 09120000001,
                // and 0 otherwise. Buyers without such a number stay in the buyers count only.
                reachableBuyers += phone.size() == 11 && phone.rfind("09", 0) == 0;
            }
            if (page >= list.value("last_page", 1))
                break;
        }
        // A shop's list, not a handful of buyers among hundreds of contacts.
        EXPECT_GT(buyers * 2, customers) << store;
        // With the check above, this sets both limits: of 100 customers, 51 to 99 must have
        // bought. Some non-buyers are needed for the segments below to differ.
        EXPECT_LT(buyers, customers) << store;

        // Asks the campaign preview how many recipients of a segment are valid; -1 stands for an
        // answer without that number.
        auto audience = [&](const char* segment) {
            const auto [status, answer] = call("POST", "/sms-wallet/campaigns/preview", store, Json{{"segment", segment}});
            EXPECT_EQ(status, 200) << segment;
            return answer["data"].value("valid_count", -1LL);
        };
        // Compared with the reachable buyers and not with all of them, because the preview counts
        // only recipients whose number is valid.
        EXPECT_EQ(audience("buyers"), reachableBuyers) << store;
        // The two segments must split the whole audience: a customer counted in both, or in
        // neither, would break the sum.
        EXPECT_EQ(audience("buyers") + audience("non_buyers"), audience("all")) << store;
    }
}

TEST_F(SampleAgreementTest, TheBotAudienceCountsOrdersAsTheCustomerPagesDo)
{
    // The Telegram bot's customers as the customer list counts their orders.
    std::map<long long, long long> ordersOf;
    for (int page = 1;; ++page) {
        const auto [status, list] = call("GET", "/customers?per_page=100&page=" + std::to_string(page));
        ASSERT_EQ(status, 200);
        for (const Json& item : list["data"]) {
            if (item.value("channel", std::string()) == "telegram")
                ordersOf[item["id"].get<long long>()] = item.value("orders_count", 0LL);
        }
        if (page >= list.value("last_page", 1))
            break;
    }
    // The store's own rows of an audience (the rest are made up beside them).
    auto audience = [&](const std::string& query) {
        // Keyed by customer, so the result can be compared with the customer list whatever order
        // the audience comes in.
        std::map<long long, long long> rows;
        for (int page = 1;; ++page) {
            const auto [status, answer] =
                call("GET", "/channels/telegram/broadcast/audience?per_page=100&page=" + std::to_string(page) + "&" + query);
            // An ASSERT cannot stand in a lambda that returns a value, as it would return nothing.
            // The status is therefore expected here and the loop left by hand.
            EXPECT_EQ(status, 200) << query;
            if (status != 200)
                break;
            for (const Json& row : answer["data"]["customers"]) {
                const long long id = row.value("id", 0LL);
                // Rows whose id is not among the store's Telegram customers are passed over, or
                // the comparison of the two maps could not hold.
                if (ordersOf.count(id))
                    rows[id] = row.value("orders_count", -1LL);
            }
            if (page >= answer["data"]["meta"].value("last_page", 1))
                break;
        }
        return rows;
    };
    // Equality of the maps checks two things at once: no Telegram customer is missing from the
    // audience, and each has the same order count on both sides.
    const std::map<long long, long long> everyone = audience("segment=all");
    EXPECT_EQ(everyone, ordersOf);
    std::set<long long> bought;
    for (const auto& [id, count] : ordersOf) {
        if (count > 0)
            bought.insert(id);
    }
    ASSERT_FALSE(bought.empty());
    // Buyers must exist and must not be everyone. Otherwise a segment filter that lets all rows
    // through would pass the comparison below.
    ASSERT_LT(bought.size(), ordersOf.size());
    std::set<long long> buyers;
    for (const auto& [id, count] : audience("segment=buyers"))
        buyers.insert(id);
    EXPECT_EQ(buyers, bought);
    // A recent order needs an order at all.
    for (const auto& [id, count] : audience("segment=all&ordered_within_days=90"))
        EXPECT_TRUE(bought.count(id)) << id;
}

TEST_F(SampleAgreementTest, ActivitySentencesSayWhatTheySpeakOf)
{
    const auto [status, log] = call("GET", "/activity-logs?per_page=100");
    ASSERT_EQ(status, 200);
    ASSERT_FALSE(log["data"].empty());
    const std::regex latinDigit("[0-9]");
    // Captures what stands between the two fixed parts of a stock sentence, that is, the number
    // the stock was brought to.
    const std::regex stock("به (.+) عدد رساند");
    for (const Json& entry : log["data"]) {
        const std::string summary = entry.value("summary", std::string());
        // Persian sentences, Persian digits.
        EXPECT_FALSE(std::regex_search(summary, latinDigit)) << summary;
        // The match points into the summary and does not copy it, so the summary has to be a named
        // string that outlives it.
        std::smatch count;
        if (std::regex_search(summary, count, stock))
            EXPECT_LE(count[1].str().size(), 2u * 2) << summary; // at most two digits, two bytes each
    }
}

TEST_F(SampleAgreementTest, AnInvitationLinkOpensAPageWithItsToken)
{
    httplib::Client c = client();
    // Requested without the /api prefix, a token or a store header: the page must open for
    // somebody who has not signed in.
    const httplib::Result res = c.Get("/invite/418203957716");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Searched for and not compared whole, since the header may also name a character set.
    EXPECT_NE(res->get_header_value("Content-Type").find("text/html"), std::string::npos);
    EXPECT_NE(res->body.find("418203957716"), std::string::npos);
}

TEST_F(SampleAgreementTest, AStartedTelegramLinkCanBeFinished)
{
    // A returned value means failure and an empty result means success. No link has been started
    // yet, so there is nothing to finish.
    EXPECT_TRUE(completeTelegramLink(server).has_value());
    const auto [status, started] = call("POST", "/stores/current/telegram-link");
    ASSERT_EQ(status, 200);
    const std::string linkToken = started["data"].value("token", std::string());
    // A wrong token must fail without using up the started link; the next line still finishes it
    // with the right one.
    EXPECT_TRUE(completeTelegramLink(server, "TL-unknown").has_value());
    EXPECT_FALSE(completeTelegramLink(server, linkToken).has_value());

    const auto [membersStatus, members] = call("GET", "/stores/current/members");
    ASSERT_EQ(membersStatus, 200);
    // Becomes true only if one and the same member is user 1 and is linked, so another member's
    // link does not satisfy the check.
    bool linked = false;
    for (const Json& member : members["data"])
        linked = linked || (member.value("user_id", 0LL) == 1 && member.value("telegram_linked", false));
    EXPECT_TRUE(linked);
    // Finished once: the token is spent.
    EXPECT_TRUE(completeTelegramLink(server, linkToken).has_value());
}

} // namespace
