/*
 * Checks how inbox settings are read from server JSON and how links to products and bots are
 * built. Reading goes through InboxSettings::fromJson, which accepts missing, null or oddly typed
 * fields and still gives a usable result. The link tests cover both directions: usernameIn takes a
 * bot's name out of a link, and InboxLinkBuilder makes links from names and ids. Website links can
 * fall back on the global AppConfig, so their fixture overrides it for each test and resets it
 * afterwards.
 */
#include "config/app_config.h"
#include "core/inbox/inbox_settings.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(InboxSettings, ReadsTolerantlyWhatTheServerSends)
{
    struct Case
    {
        const char* what;
        Json record;
        QList<InboxQuickReply> replies;
        InboxChannelLinks links;
    };
    // Scalars become text: the id 7 is read as "7" and the link 12 as "12". A null label gives an
    // empty text and a null link stays unset, while the entry "skip" is dropped because it is no
    // object. The last row uses five different values, so two swapped link keys would show.
    const Case cases[] = {
        {"null replies, no links", Json{{"quick_replies", nullptr}}, {}, {}},
        {"not an object", Json("x"), {}, {}},
        {"a reply of odd values", Json{{"quick_replies", Json::array({Json{{"id", 7}, {"label", nullptr}}, Json("skip")})}},
         {InboxQuickReply{QStringLiteral("7"), {}, {}}}, {}},
        {"a number as a link", Json{{"links", Json{{"telegram_bot", 12}, {"bale_bot", nullptr}}}}, {},
         InboxChannelLinks{QStringLiteral("12"), {}, {}, {}, {}}},
        {"every link", Json{{"links", Json{{"telegram_bot", "a"}, {"telegram_shop", "b"}, {"bale_bot", "c"}, {"bale_shop", "d"}, {"website", "e"}}}},
         {}, InboxChannelLinks{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InboxSettings settings = InboxSettings::fromJson(c.record);
        EXPECT_EQ(settings.quickReplies, c.replies);
        EXPECT_EQ(settings.links, c.links);
    }
    const InboxQuickReply reply{QStringLiteral("qr_1"), QStringLiteral("سلام"), QStringLiteral("درود")};
    EXPECT_EQ(reply.toJson(), (Json{{"id", "qr_1"}, {"label", "سلام"}, {"body", "درود"}}));
    // Replacing the replies must keep the links, so the website read from the JSON has to survive.
    const InboxSettings changed = InboxSettings::fromJson(Json{{"links", Json{{"website", "w"}}}}).withQuickReplies({reply});
    EXPECT_EQ(changed.links.website, QStringLiteral("w"));
    EXPECT_EQ(changed.quickReplies.size(), 1);
}

TEST(InboxSettings, TakesTheBotsUsernameFromItsLink)
{
    const QString host = AppConfig::telegramLinkHost();
    // The name is what stands between the host's slash and the query, here shop_bot without
    // ?start=x. Another host, or nothing after the slash, gives no name.
    EXPECT_EQ(InboxChannelLinks::usernameIn(host + QStringLiteral("/shop_bot?start=x"), host), QStringLiteral("shop_bot"));
    EXPECT_EQ(InboxChannelLinks::usernameIn(QStringLiteral("https://example.ir/shop_bot"), host), std::nullopt);
    EXPECT_EQ(InboxChannelLinks::usernameIn(std::nullopt, host), std::nullopt);
    EXPECT_EQ(InboxChannelLinks::usernameIn(host + QStringLiteral("/"), host), std::nullopt);
}

class InboxLinkBuilderTest : public ::testing::Test
{
protected:
    // The override carries a path, /API/, on purpose: website links that fall back on this address
    // must not contain it.
    void SetUp() override { AppConfig::overrideForTesting({QStringLiteral("https://api.shop.test/API/")}); }
    // The override is global state and would otherwise reach tests that run later.
    void TearDown() override { AppConfig::resetForTesting(); }
};

TEST_F(InboxLinkBuilderTest, WebsiteLinks)
{
    struct Case
    {
        const char* what;
        std::optional<QString> permalink;
        std::optional<QString> base;
        QString link;
    };
    // A permalink wins once it is trimmed, unless it is blank. Next comes the given base without
    // its trailing slashes, and last the host of the API address. In the last two cases the slug
    // and id are appended, as in /p/termeh/42.
    const Case cases[] = {
        {"permalink", QStringLiteral("  https://shop.ir/p/9  "), QStringLiteral("https://x.ir"), QStringLiteral("https://shop.ir/p/9")},
        {"blank permalink", QStringLiteral("   "), QStringLiteral("https://x.ir"), QStringLiteral("https://x.ir/p/termeh/42")},
        {"slashes", std::nullopt, QStringLiteral("https://x.ir///"), QStringLiteral("https://x.ir/p/termeh/42")},
        {"no base", std::nullopt, QStringLiteral("  "), QStringLiteral("https://api.shop.test/p/termeh/42")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InboxLinkBuilder::websiteProduct(c.permalink, QStringLiteral("termeh"), 42, c.base), c.link);
    }
}

TEST_F(InboxLinkBuilderTest, BotLinks)
{
    const QString telegram = AppConfig::telegramLinkHost();
    EXPECT_EQ(InboxLinkBuilder::telegramProduct(QStringLiteral("@shop_bot"), 5), telegram + QStringLiteral("/shop_bot?start=p_5"));
    EXPECT_EQ(InboxLinkBuilder::baleProduct(QStringLiteral(" shop_bot "), 6), AppConfig::baleLinkHost() + QStringLiteral("/shop_bot?start=p_6"));
    // The "@" goes before the blanks are trimmed: one after a blank stays.
    EXPECT_EQ(InboxLinkBuilder::telegramProduct(QStringLiteral(" @shop_bot"), 5), telegram + QStringLiteral("/@shop_bot?start=p_5"));
    // No name, a lone "@" and mere blanks all leave nothing to link to, so the result is empty
    // instead of a link without a bot.
    for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>(QStringLiteral("@")),
                                               std::optional<QString>(QStringLiteral("   "))})
        EXPECT_EQ(InboxLinkBuilder::telegramProduct(none, 5), std::nullopt);
}

} // namespace
} // namespace orvanta
