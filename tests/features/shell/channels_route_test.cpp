// The local backend's channel list, as the shell's quick setup reads it.
#include "support/page_fixture.h"

#include "core/api/api_exception.h"

#include <gtest/gtest.h>

using namespace orvanta;

namespace {

// Each request goes through the session's own API client, so signIn and selectStore decide which
// account and store it is answered for. A test therefore has to sign in, or switch store, before
// it calls channels().
class ChannelsRouteTest : public test::PageTest
{
protected:
    Json channels() { return test::run(session->api().get(QStringLiteral("/channels"))); }

    // Gives the first entry of the type, or a null Json when none matches. Null equals neither
    // true nor false, so the is_active checks also fail for a type missing from the answer.
    static Json byType(const Json& answer, const char* type)
    {
        for (const Json& item : answer["data"]) {
            if (item["type"] == type)
                return item;
        }
        return Json();
    }
};

} // namespace

TEST_F(ChannelsRouteTest, EveryTypeIsListedForTheCurrentStore)
{
    signIn();
    const Json full = channels();
    ASSERT_EQ(full["data"].size(), 3u);
    EXPECT_EQ(byType(full, "telegram")["is_active"], true);
    EXPECT_EQ(byType(full, "telegram")["config"]["bot_username"], "naghsh_gallery_bot");
    EXPECT_EQ(byType(full, "bale")["is_active"], false);
    // A type the store never connected is there, inactive.
    EXPECT_EQ(byType(full, "instagram")["is_active"], false);
    EXPECT_EQ(byType(full, "instagram")["health"]["status"], "not_connected");
    EXPECT_FALSE(byType(full, "telegram").contains("store_id"));

    // The list read before stays as it was, so the new one has to be fetched after the switch.
    selectStore(2);
    const Json dm = channels();
    EXPECT_EQ(byType(dm, "instagram")["is_active"], true);
    EXPECT_EQ(byType(dm, "instagram")["config"]["instagram_username"], "termeh.wear");
    EXPECT_EQ(byType(dm, "telegram")["is_active"], false);
}

TEST_F(ChannelsRouteTest, NeedsASignedInMemberOfTheStore)
{
    try {
        channels();
        // Reached only when the call did not throw, so an answer without a session fails the test.
        ADD_FAILURE() << "no error without a session";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 401);
    }
    // A viewer of store 1 is no member of store 2.
    signIn(QStringLiteral("09120000004"));
    GetOptions options;
    // Names the store for this one request; the session's selected store is left alone.
    options.storeIdOverride = 2;
    try {
        test::run(session->api().get(QStringLiteral("/channels"), options));
        ADD_FAILURE() << "no error for a foreign store";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 403);
    }
}
