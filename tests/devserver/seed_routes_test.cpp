/*
 * Checks the basic routes of the local backend over real HTTP: sign-in and sign-out, the current
 * store, new stores, the order cursor and the downloads. Each route test starts its own server,
 * signs in through the verify route where it needs a user, and passes the token and store id as
 * headers built by as(). Expected order numbers are read straight from the server's data and
 * compared with what the route answers. The last test needs no server: it writes JSON files into a
 * temporary folder and looks at the seed data built from them.
 */
#include "dev_server.h"
#include "route_client.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

using namespace orvanta::devserver;

namespace {

// Starting the server is all the setup there is. Signing in is left to the tests, because some of
// them check the sign-in itself or requests made without a token.
class SeedRoutesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_GT(server.start(), 0); }

    httplib::Result post(const std::string& path, const Json& body, const httplib::Headers& headers = {})
    {
        return client().Post(("/api" + path).c_str(), headers, body.dump(), "application/json");
    }

    httplib::Result get(const std::string& path, const httplib::Headers& headers = {})
    {
        return client().Get(("/api" + path).c_str(), headers);
    }

    // Signs in through the route itself; the token of the answer.
    std::string signIn(const std::string& phone)
    {
        // The configured code is used with whatever phone is given, so a test can also sign in
        // somebody other than the configured user.
        const auto res = post("/auth/otp/verify", Json{{"phone", phone}, {"code", server.options().loginCode}});
        EXPECT_TRUE(res && res->status == 200);
        return res ? Json::parse(res->body).value("token", std::string()) : std::string();
    }

    // Without a store id the X-Store-Id header is left out entirely, which is how the
    // missing-store case is made.
    static httplib::Headers as(const std::string& token, std::optional<int> storeId = std::nullopt)
    {
        httplib::Headers headers{{"Authorization", "Bearer " + token}};
        if (storeId)
            headers.emplace("X-Store-Id", std::to_string(*storeId));
        return headers;
    }

    httplib::Client client() { return orvanta::test::routeClient(server.port()); }

    // The highest order id of one store, whatever order the data are in. A store without orders
    // gives 0, the same value the cursor route answers for a new store.
    long long latestSeededOrder(long long storeId)
    {
        long long latest = 0;
        for (const Json& order : server.data()["orders"])
            if (order["store_id"] == storeId)
                latest = std::max(latest, order["id"].get<long long>());
        return latest;
    }

    DevServer server;
};

// Null when no answer came, and a discarded value when the body is not JSON, since parse
// exceptions are turned off.
Json body(const httplib::Result& res)
{
    return res ? Json::parse(res->body, nullptr, false) : Json();
}

} // namespace

TEST_F(SeedRoutesTest, SignInWithThePrintedPhoneAndCode)
{
    const auto res = post("/auth/otp/verify", Json{{"phone", server.options().loginPhone}, {"code", server.options().loginCode}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const Json answer = body(res);
    ASSERT_TRUE(answer["token"].is_string());
    EXPECT_GE(answer["token"].get<std::string>().size(), 32u);
    EXPECT_EQ(answer["user"]["name"], "سارا احمدی");
    const Json& stores = answer["user"]["stores"];
    // The order matters as well as the number: the full store comes first and the Instagram one
    // second. Other tests here address them as stores 1 and 2.
    ASSERT_EQ(stores.size(), 2u);
    EXPECT_EQ(stores[0]["workspace_mode"], "full");
    EXPECT_EQ(stores[1]["workspace_mode"], "instagram_dm");
    EXPECT_EQ(stores[0]["role"], "owner");

    // Every sign-in gets its own token.
    EXPECT_NE(signIn(server.options().loginPhone), answer["token"].get<std::string>());
}

TEST_F(SeedRoutesTest, WrongCodeOrPhoneIsAValidationError)
{
    // The phone is the right one, so the error has to be listed under the code field.
    auto res = post("/auth/otp/verify", Json{{"phone", server.options().loginPhone}, {"code", "00000"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422);
    EXPECT_EQ(body(res)["errors"]["code"][0], "کد وارد شده نادرست است.");

    // In turn: one digit short, without the leading zero, in international form, and with a letter
    // after a complete number. Each must be reported under the phone field.
    for (const char* phone : {"0912000000", "9120000001", "+989120000001", "09120000001x"}) {
        res = post("/auth/otp/send", Json{{"phone", phone}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 422) << phone;
        EXPECT_TRUE(body(res)["errors"]["phone"].is_array()) << phone;
    }
    // A well-formed number is accepted even though it is not the configured login phone.
    res = post("/auth/otp/send", Json{{"phone", "09121234567"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(body(res)["data"]["resend_in"], 60);
}

TEST_F(SeedRoutesTest, SignedInRoutesNeedAValidToken)
{
    // A request without a token and one with an unknown token must get the same status and the
    // same body.
    for (const auto& headers : {httplib::Headers{}, as("not-a-token")}) {
        const auto res = get("/auth/me", headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401);
        EXPECT_EQ(body(res), (Json{{"message", "Unauthenticated."}}));
    }

    const std::string token = signIn(server.options().loginPhone);
    // The token has to work before the logout, or the 401 at the end would not show that the
    // logout ended it.
    auto res = get("/auth/me", as(token));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    res = post("/auth/logout", Json::object(), as(token));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    res = get("/auth/me", as(token));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
}

TEST_F(SeedRoutesTest, CurrentStoreIsScopedToTheUsersStores)
{
    const std::string owner = signIn(server.options().loginPhone);
    const std::string stranger = signIn("09350000000");
    struct Case { std::string token; std::optional<int> store; int status; };
    // In turn: no store header gives 400, a store that does not exist 404, an existing store the
    // user does not belong to 403, and one of the user's own 200. The stranger has a valid token,
    // so the 403 is about membership and not about the sign-in.
    const Case cases[] = {{owner, std::nullopt, 400}, {owner, 999, 404}, {stranger, 1, 403}, {owner, 2, 200}};
    for (const auto& c : cases) {
        const auto res = get("/stores/current", as(c.token, c.store));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << c.store.value_or(0);
        EXPECT_TRUE(body(res).contains(c.status == 200 ? "data" : "message"));
    }
    const Json store = body(get("/stores/current", as(owner, 2)))["data"];
    EXPECT_EQ(store["id"], 2);
    EXPECT_EQ(store["role"], "owner");
    EXPECT_EQ(store["workspace_mode"], "instagram_dm");
    EXPECT_EQ(store["capabilities"]["orders"], true);
    // The answer carries the caller's own role but must not include the list of members kept with
    // the store.
    EXPECT_FALSE(store.contains("members"));
}

TEST_F(SeedRoutesTest, NewStoreAndModeChange)
{
    const std::string token = signIn(server.options().loginPhone);
    // A name of nothing but spaces counts as empty.
    auto res = post("/stores", Json{{"name", "  "}, {"workspace_mode", "full"}}, as(token));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422);

    res = post("/stores", Json{{"name", "فروشگاه تازه"}, {"workspace_mode", "instagram_dm"}}, as(token));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201);
    const int id = body(res)["data"]["id"].get<int>();
    // The two seeded stores and the new one. A third entry only, so the refused request above has
    // added nothing.
    EXPECT_EQ(body(get("/stores", as(token)))["data"].size(), 3u);

    // A new store has no orders yet.
    EXPECT_EQ(body(get("/orders/cursor", as(token, id))), (Json{{"latest_id", 0}}));

    // The fixture has no helper for PATCH, so the /api prefix is written out here. The new store's
    // id in the header makes it the current store, and the seeded ones stay as they are.
    res = client().Patch("/api/stores/current", as(token, id), Json{{"workspace_mode", "full"}}.dump(), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(body(res)["data"]["workspace_mode"], "full");
    res = client().Patch("/api/stores/current", as(token, id), Json{{"workspace_mode", "dm"}}.dump(), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422);
}

TEST_F(SeedRoutesTest, OrderCursorIsTheStoresNewestOrder)
{
    const std::string token = signIn(server.options().loginPhone);
    for (const int store : {1, 2}) {
        const auto res = get("/orders/cursor", as(token, store));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(body(res)["latest_id"], latestSeededOrder(store));
        // Guards the comparison above: if a store had no orders, 0 would equal 0 and prove little.
        EXPECT_GT(latestSeededOrder(store), 0);
    }
    EXPECT_EQ(get("/orders/cursor")->status, 401);
}

TEST_F(SeedRoutesTest, DownloadsManifestAndFiles)
{
    const Json manifest = body(get("/downloads"));
    // A reference into the manifest, which must therefore stay in scope for the checks below.
    const Json& windows = manifest["client"]["windows"];
    EXPECT_EQ(windows["available"], true);
    EXPECT_TRUE(windows["version"].is_string());
    EXPECT_EQ(windows["force_update"], false);
    // The address is absolute and built on the running server's own base, so a client can use it
    // as it stands.
    EXPECT_EQ(windows["download_url"], server.baseUrl() + "/downloads/windows");
    EXPECT_TRUE(manifest["client"]["android"].is_object());
    EXPECT_TRUE(manifest["client"]["web"].is_object());

    for (const char* file : {"windows", "android", "wordpress-plugin"}) {
        const auto res = get(std::string("/downloads/") + file);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/octet-stream");
        // Only a lower limit: the files need some content, but their exact size is not fixed here.
        EXPECT_GT(res->body.size(), 100u);
    }
}

TEST(SeedDataTest, FilesOfTheDataFolderReplaceTheBuiltInSeed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file name without its ending selects the area, here users. The stream is a temporary, so
    // the file is written and closed at the end of the statement, before the seed is read.
    std::ofstream(dir.filePath(QStringLiteral("users.json")).toStdString())
        << R"([{"id": 5, "phone": "09000000000", "name": "کاربر آزمایشی", "needs_profile": false}])";
    // Cut off on purpose: a file that cannot be parsed must be left out without spoiling the other
    // areas.
    std::ofstream(dir.filePath(QStringLiteral("broken.json")).toStdString()) << "{not json";

    DevServer::Options options;
    options.dataDir = dir.path().toStdString();
    // Differs from the 09000000000 in the file, so the check below can tell which of the two wins.
    options.loginPhone = "09351112233";
    const Json data = defaultSeedData(options);
    ASSERT_EQ(data["users"].size(), 1u);
    EXPECT_EQ(data["users"][0]["name"], "کاربر آزمایشی");
    // The first user signs in with the configured phone number.
    EXPECT_EQ(data["users"][0]["phone"], "09351112233");
    EXPECT_FALSE(data.contains("broken"));
    // Areas without a file keep the built-in seed.
    EXPECT_EQ(data["stores"].size(), 2u);

    // A folder that does not exist is no error: the built-in users and orders are used instead.
    options.dataDir = dir.filePath(QStringLiteral("missing")).toStdString();
    const Json fallback = defaultSeedData(options);
    EXPECT_EQ(fallback["users"][0]["name"], "سارا احمدی");
    EXPECT_FALSE(fallback["orders"].empty());
}
