// The local backend's stock, warehouse and discount code routes: who may
// write, what is refused, and what the writes change.
#include "dev_server.h"
#include "route_client.h"

#include <httplib.h>

#include <gtest/gtest.h>

using namespace orvanta::devserver;

namespace {

// A missing result, when no answer came at all, becomes a null value. The last argument turns
// parse exceptions off, so a body that is not JSON gives a discarded value here instead of
// throwing.
Json parsedBody(const httplib::Result& res)
{
    return res ? Json::parse(res->body, nullptr, false) : Json();
}

class InventoryRoutesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(server.start(), 0);
        const auto res = client().Post("/api/auth/otp/verify",
                                       Json{{"phone", server.options().loginPhone}, {"code", server.options().loginCode}}.dump(),
                                       "application/json");
        ASSERT_TRUE(res && res->status == 200);
        token = parsedBody(res).value("token", std::string());
    }

    // Edits the membership of user 1 in the first store directly in the server's data, under its
    // mutex. The token stays the same, so a 403 on the next call comes from the changed role and
    // not from the sign-in.
    void setRole(const std::string& role)
    {
        std::lock_guard lock(server.mutex());
        for (Json& member : server.data()["stores"][0]["members"]) {
            if (member["user_id"] == 1)
                member["role"] = role;
        }
    }

    httplib::Client client() { return orvanta::test::routeClient(server.port()); }
    httplib::Headers headers() const { return {{"Authorization", "Bearer " + token}, {"X-Store-Id", "1"}}; }
    // Sends one request as the signed-in user for store 1. Any method other than GET, POST and
    // PATCH goes out as DELETE, and a body given with GET or DELETE is not sent. Status 0 means
    // that no answer came, so it never equals an expected HTTP status.
    std::pair<int, Json> call(const std::string& method, const std::string& path, const Json& body = Json())
    {
        httplib::Result res = method == "GET"      ? client().Get(("/api" + path).c_str(), headers())
                              : method == "POST"   ? client().Post(("/api" + path).c_str(), headers(), body.dump(), "application/json")
                              : method == "PATCH"  ? client().Patch(("/api" + path).c_str(), headers(), body.dump(), "application/json")
                                                   : client().Delete(("/api" + path).c_str(), headers());
        return {res ? res->status : 0, parsedBody(res)};
    }

    // The stock row of variant 7001 (35 in warehouse 1, 3 in warehouse 2).
    Json row(long long warehouse)
    {
        // Copied by value, because the pair returned by call() is gone at the end of this
        // statement.
        const Json rows = call("GET", "/stocks?q=P301-01").second["data"];
        for (const Json& item : rows) {
            if (item["warehouse_id"] == warehouse)
                return item;
        }
        // Null when the warehouse has no such row. Indexing it in an expectation then yields null,
        // so the comparison fails with a message and the test run goes on.
        return Json();
    }

    DevServer server;
    std::string token;
};

TEST_F(InventoryRoutesTest, StocksPageByFifteenAndFilter)
{
    const auto [status, body] = call("GET", "/stocks");
    ASSERT_EQ(status, 200) << body.dump();
    EXPECT_EQ(body["data"].size(), 15u);
    EXPECT_GT(body["last_page"].get<int>(), 1);
    const Json low = call("GET", "/stocks?warehouse_id=2&low_stock=true").second["data"];
    for (const Json& item : low) {
        EXPECT_EQ(item["warehouse_id"], 2);
        // A row exactly at its threshold may count as low, hence less or equal.
        EXPECT_LE(item["on_hand"].get<int>(), item["variant"]["low_stock_threshold"].get<int>());
    }
    EXPECT_FALSE(call("GET", "/stocks/low-stock").second["data"].empty());
    // An unknown barcode is answered with null data. The extra parentheses keep the macro from
    // splitting the braced value at its comma.
    EXPECT_EQ(call("GET", "/products/lookup-barcode?barcode=nothing").second, (Json{{"data", nullptr}}));
}

TEST_F(InventoryRoutesTest, MovementsAreCheckedAndApplied)
{
    const Json base{{"warehouse_id", 1}, {"variant_id", 7001}};
    // Each call starts from a fresh copy of the base, so no field leaks from one case into the
    // next. The quantity is a Json value so that a fraction such as 1.5 can be sent too.
    const auto with = [&](const char* type, Json quantity) {
        Json body = base;
        body["type"] = type;
        body["quantity"] = quantity;
        return body;
    };
    {
        // The inner block gives the mutex back before the first request goes out, so a route that
        // needs the same mutex is not held up by the test.
        std::lock_guard lock(server.mutex());
        for (Json& stock : server.data()["products"][0]["variants"][0]["stocks"]) {
            if (stock["warehouse_id"] == 1) {
                // Both fields change together to keep the row consistent: 35 on hand less 5
                // reserved leaves 30 available.
                stock["reserved"] = 5;
                stock["available"] = 30;
            }
        }
    }
    struct Case
    {
        const char* type;
        Json quantity;
        int status;
    };
    // Zero, negative and fractional quantities are refused, and so is an unknown type. Taking out
    // 31 fails although 35 are on hand, because only 30 are available; setting the stock to 4
    // fails because 5 are reserved.
    const Case refused[] = {{"in", 0, 422}, {"in", -2, 422}, {"in", 1.5, 422}, {"out", 31, 422}, {"set", 4, 422}, {"move", 1, 422}};
    for (const Case& c : refused)
        EXPECT_EQ(call("POST", "/stocks/movements", with(c.type, c.quantity)).first, c.status) << c.type << " " << c.quantity;
    // Exactly the available amount may leave: 35 - 30 = 5, the reserved pieces. This also shows
    // that the refused movements changed nothing.
    EXPECT_EQ(call("POST", "/stocks/movements", with("out", 30)).first, 201);
    EXPECT_EQ(row(1)["on_hand"], 5);
    EXPECT_EQ(call("POST", "/stocks/movements", with("set", 12)).first, 201);
    EXPECT_EQ(row(1)["on_hand"], 12);
    // The newest movement comes first. A "set" is recorded as an "adjust" holding the difference,
    // here 12 - 5 = 7, and not the new total.
    const Json latest = call("GET", "/stocks/movements").second["data"][0];
    EXPECT_EQ(latest["type"], "adjust");
    EXPECT_EQ(latest["quantity"], 7);
    // The role is lowered last, since the movements above need the right to write.
    setRole("viewer");
    EXPECT_EQ(call("POST", "/stocks/movements", with("in", 1)).first, 403);
}

TEST_F(InventoryRoutesTest, TransfersAreCheckedAndMoveStock)
{
    const auto transfer = [&](long long from, long long to, Json quantity) {
        return call("POST", "/stocks/transfer", Json{{"from_warehouse_id", from}, {"to_warehouse_id", to}, {"variant_id", 7001}, {"quantity", quantity}})
            .first;
    };
    // A transfer needs two different warehouses. The next case asks for 4 pieces from warehouse 2,
    // which holds 3, and the third asks for none.
    EXPECT_EQ(transfer(1, 1, 1), 422);
    EXPECT_EQ(transfer(2, 1, 4), 422);
    EXPECT_EQ(transfer(1, 2, 0), 422);
    // Both sides must change: 35 - 5 = 30 in the first warehouse and 3 + 5 = 8 in the second. The
    // exact totals also prove that the refused transfers left no trace.
    EXPECT_EQ(transfer(1, 2, 5), 201);
    EXPECT_EQ(row(1)["on_hand"], 30);
    EXPECT_EQ(row(2)["on_hand"], 8);
    // The same direction with a valid quantity, so only the role can be the reason for the
    // refusal.
    setRole("staff");
    EXPECT_EQ(transfer(1, 2, 1), 403);
}

TEST_F(InventoryRoutesTest, OneDefaultWarehouseAndTheReservationHours)
{
    EXPECT_EQ(call("POST", "/warehouses", Json{{"name", "  "}}).first, 422);
    const auto [status, made] = call("POST", "/warehouses", Json{{"name", "کرج"}, {"code", nullptr}, {"address", nullptr}, {"is_default", true}});
    EXPECT_EQ(status, 201);
    // The new warehouse asks to be the default. Exactly one may carry the flag afterwards, so any
    // earlier default has to lose it.
    int defaults = 0;
    const Json warehouses = call("GET", "/warehouses").second["data"];
    for (const Json& w : warehouses)
        defaults += w["is_default"] == true ? 1 : 0;
    EXPECT_EQ(defaults, 1);
    // Being the default and being inactive are accepted together. The check below reads the first
    // row of the list, so it relies on warehouse 1 being listed first.
    EXPECT_EQ(call("PATCH", "/warehouses/1", Json{{"name", "مرکزی"}, {"is_default", true}, {"is_active", false}}).first, 200);
    EXPECT_EQ(call("GET", "/warehouses").second["data"][0]["is_active"], false);

    // Sends only the one nested setting and gives back the status. The values 0 and 169 are
    // refused, while 12 is stored and read back.
    const auto hours = [&](Json value) {
        return call("PATCH", "/stores/current", Json{{"settings", Json{{"inventory", Json{{"reservation_ttl_hours", value}}}}}}).first;
    };
    EXPECT_EQ(hours(0), 422);
    EXPECT_EQ(hours(169), 422);
    EXPECT_EQ(hours(12), 200);
    EXPECT_EQ(call("GET", "/stores/current").second["data"]["settings"]["inventory"]["reservation_ttl_hours"], 12);
}

TEST_F(InventoryRoutesTest, DiscountCodesAreCheckedAndPreviewed)
{
    const Json code{{"code", "autumn20"}, {"type", "percent"}, {"value", 10}};
    EXPECT_EQ(call("POST", "/discount-codes", code).first, 422);
    // A percentage may not exceed 100. The request after this one has valid amounts but expires a
    // day before it starts.
    EXPECT_EQ(call("POST", "/discount-codes", Json{{"code", "NEW"}, {"type", "percent"}, {"value", 101}}).first, 422);
    EXPECT_EQ(call("POST", "/discount-codes",
                   Json{{"code", "NEW"}, {"type", "percent"}, {"value", 5}, {"starts_at", "2026-12-02T00:00:00Z"}, {"expires_at", "2026-12-01T00:00:00Z"}})
                  .first,
              422);
    // A cap has no use for a fixed amount, so the 9 sent here is accepted but comes back as null.
    const auto [status, made] = call("POST", "/discount-codes", Json{{"code", "NEW"}, {"type", "fixed"}, {"value", 5000}, {"max_discount_amount", 9}});
    EXPECT_EQ(status, 201);
    EXPECT_EQ(made["data"]["max_discount_amount"], nullptr);
    EXPECT_EQ(made["data"]["status"], "active");

    // The prefix is put in upper case and joined with a dash. Searching backwards from position 0
    // can only match at the start, so the check below is a "starts with" test.
    const std::string first = call("POST", "/discount-codes/generate", Json{{"prefix", "x"}}).second["data"]["code"];
    EXPECT_EQ(first.rfind("X-", 0), 0u);

    // The discount is sent whole with each request, so a preview needs no stored code.
    const auto preview = [&](double subtotal, const std::string& channel, Json discount) {
        return call("POST", "/discount-codes/preview", Json{{"subtotal", subtotal}, {"channel", channel}, {"discount", discount}}).second["data"];
    };
    // 20 percent of 1000000 is 200000, which the cap cuts to 150000; 850000 remains to be paid.
    const Json capped = preview(1000000, "telegram", Json{{"type", "percent"}, {"value", 20}, {"max_discount_amount", 150000}});
    EXPECT_EQ(capped["valid"], true);
    EXPECT_EQ(capped["discount_amount"], 150000);
    EXPECT_EQ(capped["final_total"], 850000);
    // The subtotal of 100000 is below the minimum order of 200000. The next preview fails on its
    // channel: the discount is for instagram and the order comes from bale.
    EXPECT_EQ(preview(100000, "telegram", Json{{"type", "fixed"}, {"value", 5000}, {"min_order_amount", 200000}})["valid"], false);
    EXPECT_EQ(preview(100000, "bale", Json{{"type", "fixed"}, {"value", 5000}, {"channel", "instagram"}})["valid"], false);
    EXPECT_EQ(preview(100000, "hub", Json{{"type", "free_shipping"}})["free_shipping"], true);
    EXPECT_EQ(preview(100000, "hub", Json{{"type", "percent"}, {"value", 5}, {"expires_at", "2020-01-01T00:00:00Z"}})["valid"], false);
    setRole("viewer");
    EXPECT_EQ(call("DELETE", "/discount-codes/1").first, 403);
}

} // namespace
