/*
 * Checks the local backend's demo seeding, API key and self-serve routes by sending requests as
 * the signed-in user and comparing the answers with the backend's own data. Tests plant or read
 * records in primary->data() under primary->mutex(), and release the lock before a request goes
 * out. signIn() comes before the requests, and selectStore() picks the store they act on; without
 * it they act on store 1.
 */
#include "support/page_fixture.h"

#include <gtest/gtest.h>

using namespace orvanta;
using devserver::Json;

namespace {

// The local backend's quick-setup routes, through the real client.
class OnboardingRoutesTest : public test::PageTest
{
protected:
    Json get(const QString& path) { return test::run(session->api().get(path)); }

    // Returns copies, so the result stays usable after the lock is gone. A product with no
    // store_id compares as null and matches no store.
    std::vector<Json> productsOf(long long storeId)
    {
        std::lock_guard lock(primary->mutex());
        std::vector<Json> found;
        for (const Json& p : primary->data()["products"])
            if (p.value("store_id", Json()) == storeId)
                found.push_back(p);
        return found;
    }
};

TEST_F(OnboardingRoutesTest, SeedDemoAddsThreeProductsToTheCurrentStoreOnly)
{
    signIn();
    selectStore(2);
    const size_t ofStore1 = productsOf(1).size();
    const size_t before = productsOf(2).size();
    const Json answer = test::run(session->api().post(QStringLiteral("/products/seed-demo"), Json::object()));
    ASSERT_EQ(answer["data"].size(), 3u);
    const std::vector<Json> after = productsOf(2);
    ASSERT_EQ(after.size(), before + 3);
    EXPECT_EQ(productsOf(1).size(), ofStore1);
    // Shaped like the catalog's own records, each with one variant.
    const Json& product = after.back();
    EXPECT_EQ(product["status"], "active");
    ASSERT_TRUE(product["variants"].is_array());
    ASSERT_EQ(product["variants"].size(), 1u);
    EXPECT_TRUE(product["variants"][0]["price"].is_number());
    // Ids never collide with existing ones.
    std::set<long long> ids;
    std::set<long long> variantIds;
    // Held to the end of the test, so productsOf(), which takes the same lock, is called before
    // this point. The id check covers all stores; insert().second is false on a duplicate.
    std::lock_guard lock(primary->mutex());
    for (const Json& p : primary->data()["products"]) {
        EXPECT_TRUE(ids.insert(p["id"].get<long long>()).second);
        for (const Json& v : p.value("variants", Json::array()))
            EXPECT_TRUE(variantIds.insert(v["id"].get<long long>()).second);
    }
}

TEST_F(OnboardingRoutesTest, SeedDemoNeedsACatalogRole)
{
    {
        std::lock_guard lock(primary->mutex());
        // User 1 has only the viewer role in store 70, which lets them select the store but not
        // seed it.
        primary->data()["stores"].push_back(
            Json{{"id", 70}, {"name", "x"}, {"members", Json::array({Json{{"user_id", 1}, {"role", "viewer"}}})}});
    }
    signIn();
    selectStore(70);
    try {
        test::run(session->api().post(QStringLiteral("/products/seed-demo"), Json::object()));
        FAIL() << "a viewer seeded products";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 403);
    }
    // A refused request must not leave part of the demo products behind.
    EXPECT_TRUE(productsOf(70).empty());
}

TEST_F(OnboardingRoutesTest, ApiKeysAreListedPerStoreWithoutTheirSecret)
{
    {
        std::lock_guard lock(primary->mutex());
        // Both records hold a secret, so its absence below comes from the route and not from the
        // data.
        primary->data()["api_keys"] = Json::array(
            {Json{{"id", 1}, {"store_id", 1}, {"name", "site"}, {"prefix", "ok_12"}, {"secret", "ok_12secret"}},
             Json{{"id", 2}, {"store_id", 2}, {"name", "other"}, {"prefix", "ok_34"}, {"secret", "ok_34secret"}}});
    }
    signIn();
    const Json keys = get(QStringLiteral("/stores/current/api-keys"))["data"];
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0]["name"], "site");
    EXPECT_FALSE(keys[0].contains("secret"));
}

TEST_F(OnboardingRoutesTest, SelfServeSettingsDefaultToOff)
{
    signIn();
    EXPECT_EQ(get(QStringLiteral("/channels/instagram/self-serve"))["data"]["enabled"], false);
    {
        std::lock_guard lock(primary->mutex());
        // Settings are keyed by the store id as a string: "1" is store 1, the current one here.
        primary->data()["instagram_self_serve"] = Json{{"1", Json{{"enabled", true}}}};
    }
    EXPECT_EQ(get(QStringLiteral("/channels/instagram/self-serve"))["data"]["enabled"], true);
}

} // namespace
