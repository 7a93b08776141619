// The bot pages as the channels hub opens them: its tiles show once the
// pages are registered, each opens its page for its bot, and a connect page
// that closes with true has the hub load again.
#include "bots_fixture.h"
#include "features/bots/bot_connect_page.h"
#include "features/bots/bots_routes.h"
#include "features/bots/telegram_lock_page.h"
#include "features/channels/channels_page.h"
#include "features/channels/channels_routes.h"
#include "features/channels/widgets/channel_status.h"
#include "features/channels/widgets/nav_tile.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

using namespace orvanta::channels;

using namespace orvanta;
using namespace orvanta::bots;
using devserver::Json;
using devserver::Reply;
using test::run;
using test::waitUntil;

namespace {

// Adds route registration to the signed-in store of BotsTest, plus a way to open the hub and to
// find its tiles by title.
class BotsInHubTest : public test::BotsTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it signs in, and openHub needs the session that
        // leaves behind.
        BotsTest::SetUp();
        registerChannelsRoutes();
        registerBotsRoutes();
        // The hub's tours are seen: the page itself shows.
        prefs.setBoolean(QStringLiteral("channels_onboarding_v1_1"), true);
    }

    // The hub goes up through show(), not the fixture's open(), so `closed` stays empty here: a
    // page opened from a tile gives its result to the hub, and the tests see it only through what
    // the hub does next.
    ChannelsPage* openHub(ChannelsFocus focus)
    {
        auto* hub = show(new ChannelsPage(*session, focus));
        EXPECT_TRUE(settled(hub));
        return hub;
    }

    // Searches the hub's body anew on each call, so no test depends on tile widgets outliving a
    // reload. The title must match exactly, zero-width non-joiner included; without a match the
    // result is null.
    static NavTile* tile(ChannelsPage* hub, const QString& title)
    {
        for (NavTile* t : hub->body()->findChildren<NavTile*>())
            if (t->titleLabel()->text() == title)
                return t;
        return nullptr;
    }
};

TEST_F(BotsInHubTest, TheTelegramTilesOpenTheBotPages)
{
    ChannelsPage* hub = openHub(ChannelsFocus::telegram);
    const struct
    {
        QString title;
        const char* page;
    } tiles[] = {
        {QStringLiteral("اتصال بات"), "telegramConnectPage"},      {QStringLiteral("قفل کانال"), "botLockPage"},
        {QStringLiteral("منوی ثابت"), "botMenuPage"},              {QStringLiteral("صفحه خانگی"), "botHomePage"},
        {QStringLiteral("چیدمان و لیست محصولات"), "botKeyboardPage"}, {QStringLiteral("پرداخت و چکاوت ربات"), "botPaymentPage"},
        {QStringLiteral("متن\u200Cهای ربات"), "botTextsPage"},
    };
    for (const auto& t : tiles) {
        SCOPED_TRACE(t.page);
        NavTile* entry = tile(hub, t.title);
        ASSERT_NE(entry, nullptr);
        entry->activate();
        // Depth 2 is the hub with one page over it.
        ASSERT_TRUE(waitUntil([&] { return navigator->depth() == 2; }));
        auto* page = qobject_cast<AppPage*>(navigator->currentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->objectName(), QString::fromLatin1(t.page));
        // Only pages derived from BotPage can say which bot they serve; a page of another class is
        // checked by its object name alone.
        if (auto* section = qobject_cast<BotPage*>(page))
            EXPECT_FALSE(section->isBale());
        // The page's own load ends before the pop, so none of its requests runs on into the next
        // round.
        ASSERT_TRUE(settled(page));
        navigator->pop();
        ASSERT_TRUE(waitUntil([&] { return navigator->depth() == 1; }));
        ASSERT_TRUE(settled(hub));
    }
}

TEST_F(BotsInHubTest, ADisconnectFromTheHubReloadsIt)
{
    ChannelsPage* hub = openHub(ChannelsFocus::telegram);
    // Taken before the disconnect, so that a larger count afterwards can only come from a new load
    // of the hub.
    const size_t loads = sent("GET", "/channels").size();
    tile(hub, QStringLiteral("اتصال بات"))->activate();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<BotConnectPage*>(navigator->currentPage()) != nullptr; }));
    auto* connectPage = qobject_cast<BotConnectPage*>(navigator->currentPage());
    // The hub hands over its record of the bot.
    EXPECT_TRUE(connectPage->isConnected());
    // The name stands between a left-to-right isolate and its closing mark, which keeps the @ in
    // front within right-to-left text.
    EXPECT_EQ(connectPage->usernameLabel()->text(), QStringLiteral("\u2066@naghsh_gallery_bot\u2069"));
    connectPage->disconnectButton()->click();
    // This works because the click returns while the confirmation is still open; accepting it lets
    // the disconnect go on.
    answerDialog(true);
    // Both conditions are needed: the connect page has closed, and the hub has asked for the
    // channels once more.
    ASSERT_TRUE(waitUntil([&] { return navigator->depth() == 1 && sent("GET", "/channels").size() > loads; }));
    ASSERT_TRUE(settled(hub));
    auto* status = hub->body()->findChild<ChannelStatusBlock*>(QStringLiteral("channelStatusBlock"));
    ASSERT_NE(status, nullptr);
    // With the bot gone, the tile invites the owner to enter a token again.
    EXPECT_EQ(tile(hub, QStringLiteral("اتصال بات"))->subtitleLabel()->text(), QStringLiteral("وارد کردن توکن BotFather"));
}

TEST_F(BotsInHubTest, TheBaleHubOpensItsOwnSectionsForTheBaleBot)
{
    // Store 1's Bale bot connected, its menu and texts its own.
    run(session->api().put(QStringLiteral("/channels/bale"), Json{{"bot_token", "1234567:AAH-kLmNoPqRsTuVwXyZ0123"}}));
    ChannelsPage* hub = openHub(ChannelsFocus::bale);
    for (const QString& title : {QStringLiteral("منوی ثابت"), QStringLiteral("متن\u200Cهای ربات"), QStringLiteral("قفل کانال")}) {
        SCOPED_TRACE(title.toStdString());
        NavTile* entry = tile(hub, title);
        ASSERT_NE(entry, nullptr);
        entry->activate();
        ASSERT_TRUE(waitUntil([&] { return navigator->depth() == 2; }));
        auto* page = qobject_cast<BotPage*>(navigator->currentPage());
        ASSERT_NE(page, nullptr);
        // Telegram's hub has tiles with these same titles, so the page's side is what tells the
        // two hubs apart.
        EXPECT_TRUE(page->isBale());
        ASSERT_TRUE(settled(page));
        navigator->pop();
        ASSERT_TRUE(waitUntil([&] { return navigator->depth() == 1; }));
        ASSERT_TRUE(settled(hub));
    }
    // Telegram's hub offers this tile, as the table in the first test shows; Bale's has none.
    EXPECT_EQ(tile(hub, QStringLiteral("صفحه خانگی")), nullptr);
}

} // namespace
