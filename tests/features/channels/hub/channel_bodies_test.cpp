// The Telegram, Bale and Instagram bodies: their tiles per state, the health
// banner, and what the hub does when a page it opened closes.
#include "features/channels/channels_fixture.h"

#include "core/l10n/locale_controller.h"
#include "core/prefs/prefs.h"
#include "features/channels/channel_posts_page.h"
#include "features/channels/channels_page.h"
#include "features/channels/widgets/channel_status.h"

#include <gtest/gtest.h>

using namespace orvanta::channels;

using namespace orvanta;
using devserver::Reply;

namespace {

const QString notConnected = QStringLiteral("ابتدا بات را وصل کنید");
const QString posts = QStringLiteral("پست\u200Cگذاری و زمان\u200Cبندی کانال");

// Each test scripts the server's answers, opens the hub on one channel and then finds tiles by
// their visible title. The hub reads the answers while it loads, so scripts and routes must be in
// place before openHub(); changing a script later needs a fresh page.
class ChannelBodiesTest : public test::ChannelsTest
{
protected:
    // Returns once the load is over, so callers can read tiles at once. A load that never settles
    // is recorded as a failure, but the page is still returned. The log of sent requests is
    // cleared first, which keeps earlier pages out of later counts.
    ChannelsPage* openHub(ChannelsFocus focus)
    {
        clearSent();
        auto* page = show(new ChannelsPage(*session, focus));
        EXPECT_TRUE(settled(page));
        return page;
    }

    // One entry of the channel list. The "health" key is present in every record; left at its
    // default it holds a JSON null, which is how a channel without a health report is written
    // here.
    static Json channel(const char* type, bool active, Json config = Json::object(), Json health = nullptr)
    {
        return Json{{"type", type}, {"is_active", active}, {"config", std::move(config)}, {"health", std::move(health)}};
    }

    // Wraps the list in the "data" envelope and makes it the answer to the hub's channel request.
    // Call it again before the next openHub() to change what that page sees.
    void scriptChannels(Json list) { primary->script("GET", "/channels", Reply::json(Json{{"data", std::move(list)}})); }

    // A missing tile counts as disabled, so a false result alone doesn't prove the tile is there.
    // Tests that expect false compare tileTitles() first.
    static bool enabled(const QWidget* root, const QString& title)
    {
        NavTile* t = tile(root, title);
        return t && t->isEnabled();
    }

    static QString subtitle(const QWidget* root, const QString& title)
    {
        NavTile* t = tile(root, title);
        return t ? t->subtitleLabel()->text() : QStringLiteral("<none>");
    }
};

} // namespace

// No routes are registered here, unlike in most of the tests below, so tiles that lead to other
// pages have nothing to open and are left out.
TEST_F(ChannelBodiesTest, TilesOfOtherAreasStayHiddenUntilRegistered)
{
    ChannelsPage* page = openHub(ChannelsFocus::telegram);
    // Only the posts tile is this area's own.
    EXPECT_EQ(tileTitles(page->body()), QStringList{posts});
    // tileTitles() counts only tiles whose object name is "navTile", so a row under another name
    // has to be looked up separately.
    EXPECT_EQ(named<NavTile>(page->body(), QStringLiteral("storeInfoRow")), nullptr);
    EXPECT_EQ(page->onboardingKeys().connect.widget(), nullptr);
}

// Opens the hub three times: disconnected, connected with the lock on, and connected with the lock
// off. Each opening builds a new page, so the status block and the tiles must be looked up again
// after it.
TEST_F(ChannelBodiesTest, TelegramTilesFollowTheConnection)
{
    registerChannelPages();
    // The order matters twice: it is compared with the page's own order, and the checks below pick
    // tiles by index (0 connect, 1 lock, 6 payment, 7 notifications).
    const QStringList all{QStringLiteral("اتصال بات"), QStringLiteral("قفل کانال"), QStringLiteral("منوی ثابت"),
                          QStringLiteral("صفحه خانگی"), QStringLiteral("پشتیبانی"), QStringLiteral("چیدمان و لیست محصولات"),
                          QStringLiteral("پرداخت و چکاوت ربات"), QStringLiteral("اعلان\u200Cها"), QStringLiteral("پیام گروهی"),
                          posts, QStringLiteral("متن\u200Cهای ربات")};
    // Not connected: only connect and notifications react; the rest say why not.
    scriptChannels(Json::array({channel("telegram", false)}));
    ChannelsPage* page = openHub(ChannelsFocus::telegram);
    EXPECT_EQ(tileTitles(page->body()), all);
    for (const QString& title : all) {
        SCOPED_TRACE(title.toStdString());
        const bool always = title == all.at(0) || title == all.at(7);
        EXPECT_EQ(enabled(page->body(), title), always);
        if (!always)
            EXPECT_EQ(subtitle(page->body(), title), notConnected);
    }
    EXPECT_EQ(subtitle(page->body(), all.at(0)), QStringLiteral("وارد کردن توکن BotFather"));
    auto* status = named<ChannelStatusBlock>(page->body(), QStringLiteral("channelStatusBlock"));
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->isConnected());
    EXPECT_EQ(status->detailLabel()->text(), QStringLiteral("برای شروع، اتصال بات را تنظیم کنید."));

    // Connected without a bot name, the lock on over three channels.
    scriptChannels(Json::array({channel("telegram", true)}));
    // Three channel names go in, and the lock tile has to show the count in Persian digits, ۳.
    primary->script("GET", "/channels/telegram/lock",
                    Reply::json(Json{{"data", {{"enabled", true}, {"channels", {"@a", "@b", "@c"}}}}}));
    page = openHub(ChannelsFocus::telegram);
    for (const QString& title : all)
        EXPECT_TRUE(enabled(page->body(), title)) << title.toStdString();
    EXPECT_EQ(subtitle(page->body(), all.at(0)), QStringLiteral("وب\u200Cهوک و قطع اتصال"));
    // No middle dot beside the count: it would read as one more zero.
    EXPECT_EQ(subtitle(page->body(), all.at(1)), QStringLiteral("فعال، ۳ کانال"));
    status = named<ChannelStatusBlock>(page->body(), QStringLiteral("channelStatusBlock"));
    // The record's config is empty, so a dash takes the place of the bot name. U+2066 and U+2069
    // isolate the handle as left to right, keeping the @ in front of it within right-to-left text.
    EXPECT_EQ(status->detailLabel()->text(), QStringLiteral("\u2066@-\u2069"));
    // The lock off.
    primary->script("GET", "/channels/telegram/lock", Reply::json(Json{{"data", {{"enabled", false}}}}));
    page = openHub(ChannelsFocus::telegram);
    EXPECT_EQ(subtitle(page->body(), all.at(1)), QStringLiteral("غیرفعال"));
    // The tour's targets are on the status block, the connect tile and the payment tile.
    status = named<ChannelStatusBlock>(page->body(), QStringLiteral("channelStatusBlock"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(page->onboardingKeys().connection.widget(), status);
    EXPECT_EQ(page->onboardingKeys().connect.widget(), tile(page->body(), all.at(0)));
    EXPECT_EQ(page->onboardingKeys().payment.widget(), tile(page->body(), all.at(6)));
}

// The hub shows a tile for a section only when Bale's mode for it is "own"; shared sections add
// none. Own sections are listed even while Bale is disconnected, but disabled.
TEST_F(ChannelBodiesTest, BaleListsItsOwnSectionsBetweenTheLockAndTheBroadcast)
{
    registerChannelPages();
    const QStringList fixed{QStringLiteral("اتصال بات"), QStringLiteral("اشتراک با تلگرام"),
                            QStringLiteral("سفیر بله (پیام با شماره موبایل)"), QStringLiteral("قفل کانال")};
    const QStringList tail{QStringLiteral("پیام گروهی"), posts};
    struct Case
    {
        const char* name;
        bool connected;
        // Modes by settings key. A key left out is answered as "shared", so the first case, with
        // an empty map, expects no section tiles at all.
        QMap<QString, QString> modes;
        // Expected titles in the page's order, not the map's: the second case gives home and
        // texts, and the texts tile comes first.
        QStringList sections;
    };
    const Case cases[] = {
        {"all shared", true, {}, {}},
        {"texts and home own", true, {{"home", "own"}, {"texts", "own"}},
         {QStringLiteral("متن\u200Cهای ربات"), QStringLiteral("صفحه خانگی")}},
        {"not connected, own sections", false, {{"payment", "own"}}, {QStringLiteral("پرداخت و چکاوت ربات")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's answers, so an "own" mode from one case can't carry over to
        // the next.
        primary->clearScripts();
        // Telegram is connected in every case, so a disabled tile can only follow from Bale's own
        // record.
        scriptChannels(Json::array({channel("telegram", true), channel("bale", c.connected, {{"bot_username", "shop_bale"}})}));
        for (const char* key : {"payment", "menu", "texts", "keyboard", "home", "support", "notifications"}) {
            const QString mode = c.modes.value(QString::fromLatin1(key), QStringLiteral("shared"));
            primary->script("GET", std::string("/channels/bale/settings/") + key,
                            Reply::json(Json{{"data", {{"mode", mode.toStdString()}, {"data", Json::object()}}}}));
        }
        ChannelsPage* page = openHub(ChannelsFocus::bale);
        EXPECT_EQ(tileTitles(page->body()), fixed + c.sections + tail);
        for (const QString& title : c.sections) {
            EXPECT_EQ(enabled(page->body(), title), c.connected);
            if (!c.connected)
                EXPECT_EQ(subtitle(page->body(), title), notConnected);
            else
                EXPECT_TRUE(subtitle(page->body(), title).endsWith(QStringLiteral(" · تنظیم مستقل بله")));
        }
        // Safir and connect react either way.
        EXPECT_TRUE(enabled(page->body(), fixed.at(0)));
        EXPECT_TRUE(enabled(page->body(), fixed.at(2)));
        // Unlike the two tiles above, the lock needs a connected bot. The sharing tile at index 1
        // is checked for its place only.
        EXPECT_EQ(enabled(page->body(), fixed.at(3)), c.connected);
        if (c.connected)
            EXPECT_EQ(subtitle(page->body(), fixed.at(3)), QStringLiteral("عضویت اجباری قبل از خرید — فقط بله"));
    }
}

// Runs once in Persian and once in English. No channel list is scripted, so the seeded store
// answers, where Instagram is not connected.
TEST_F(ChannelBodiesTest, InstagramToolsAreEnabledWithoutAConnection)
{
    registerChannelPages();
    for (const bool fa : {true, false}) {
        SCOPED_TRACE(fa);
        MemoryPrefs uiPrefs;
        LocaleController locale(uiPrefs);
        locale.setLocale(fa ? QStringLiteral("fa") : QStringLiteral("en"));
        // The locale has to be current before the hub opens, because the page's texts are compared
        // in that language.
        locale.registerAsCurrent();
        ChannelsPage* page = openHub(ChannelsFocus::instagram);
        const QStringList titles = tileTitles(page->body());
        // Stops the test before titles.first(), which must not be called on an empty list.
        ASSERT_EQ(titles.size(), 7);
        EXPECT_EQ(titles.first(), fa ? QStringLiteral("اتصال اینستاگرام") : QStringLiteral("Connect Instagram"));
        for (const QString& title : titles)
            EXPECT_TRUE(enabled(page->body(), title)) << title.toStdString();
        EXPECT_EQ(subtitle(page->body(), titles.first()),
                  fa ? QStringLiteral("حساب حرفه\u200Cای اینستاگرام") : QStringLiteral("Professional Instagram account"));
        // The Persian-only titles stay Persian.
        EXPECT_EQ(page->title(), fa ? QStringLiteral("تنظیمات اینستاگرام") : QStringLiteral("Instagram settings"));
    }
}

// The banner needs an active channel and a status that is present and not "ok". Only "down" gives
// the outage title; another status, such as "degraded", gives the warning title. An inactive
// channel shows no banner even when its status is "down".
TEST_F(ChannelBodiesTest, TheHealthBannerShowsOnlyOnAConnectedChannelThatIsNotOk)
{
    struct Case
    {
        const char* name;
        bool active;
        Json health;
        bool shown;
        bool down;
        bool message;
    };
    const Case cases[] = {
        {"ok", true, Json{{"status", "ok"}, {"message", "همه چیز خوب است"}}, false, false, false},
        {"no health", true, nullptr, false, false, false},
        {"no status", true, Json{{"message", "x"}}, false, false, false},
        {"down without a message", true, Json{{"status", "down"}, {"message", ""}}, true, true, false},
        {"down", true, Json{{"status", "down"}, {"message", "وب‌هوک پاسخ نمی‌دهد"}}, true, true, true},
        {"other status", true, Json{{"status", "degraded"}, {"message", "کند است"}}, true, false, true},
        {"inactive", false, Json{{"status", "down"}, {"message", "قطع"}}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scriptChannels(Json::array({channel("telegram", c.active, Json::object(), c.health)}));
        ChannelsPage* page = openHub(ChannelsFocus::telegram);
        auto* banner = named<ChannelHealthBanner>(page->body(), QStringLiteral("channelHealthBanner"));
        ASSERT_EQ(banner != nullptr, c.shown);
        if (!banner)
            continue;
        EXPECT_EQ(banner->isDown(), c.down);
        EXPECT_EQ(banner->titleLabel()->text(),
                  c.down ? QStringLiteral("اتصال کانال قطع است") : QStringLiteral("هشدار سلامت کانال"));
        // An empty message creates no label at all, so the check is for a null pointer rather than
        // for empty text.
        EXPECT_EQ(banner->messageLabel() != nullptr, c.message);
    }
}

// Whether the hub reloads depends on the tile as well as on the result. Connect reloads only when
// its page closes with true, the lock and Safir reload even on an empty result, and the menu
// doesn't reload even on true.
TEST_F(ChannelBodiesTest, PagesThatChangedSomethingMakeTheHubLoadAgain)
{
    struct Case
    {
        const char* name;
        ChannelsFocus focus;
        QString title;
        // What the opened page closes with; registerChannelPages() gives the same result to all
        // its routes.
        QVariant result;
        bool reloads;
        RouteId opened;
        bool bale;
    };
    const Case cases[] = {
        {"connect, no change", ChannelsFocus::telegram, QStringLiteral("اتصال بات"), QVariant(), false, RouteId::telegramConnect, false},
        {"connect, false", ChannelsFocus::telegram, QStringLiteral("اتصال بات"), QVariant(false), false, RouteId::telegramConnect, false},
        {"connect, changed", ChannelsFocus::telegram, QStringLiteral("اتصال بات"), QVariant(true), true, RouteId::telegramConnect, false},
        {"lock", ChannelsFocus::telegram, QStringLiteral("قفل کانال"), QVariant(), true, RouteId::telegramLock, false},
        {"menu", ChannelsFocus::telegram, QStringLiteral("منوی ثابت"), QVariant(true), false, RouteId::telegramMenu, false},
        {"bale lock", ChannelsFocus::bale, QStringLiteral("قفل کانال"), QVariant(), true, RouteId::telegramLock, true},
        {"bale safir", ChannelsFocus::bale, QStringLiteral("سفیر بله (پیام با شماره موبایل)"), QVariant(), true, RouteId::baleSafir, true},
        {"bale own texts", ChannelsFocus::bale, QStringLiteral("متن\u200Cهای ربات"), QVariant(), false, RouteId::telegramTexts, true},
        {"instagram connect", ChannelsFocus::instagram, QStringLiteral("اتصال اینستاگرام"), QVariant(true), true, RouteId::instagramConnect, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The registered pages hold their result by value, so the routes are cleared and
        // registered anew for each case. Clearing opened makes its front entry this case's own.
        Routes::clear();
        opened.clear();
        registerChannelPages(c.result);
        // The seeded Bale bot is not connected; here it is.
        scriptChannels(Json::array({channel("telegram", true), channel("bale", true), channel("instagram", true)}));
        ChannelsPage* page = openHub(c.focus);
        // The baseline is taken after the first load has settled, so any higher count later means
        // the hub asked for its channels again.
        const size_t loads = sentToEither("/channels").size();
        NavTile* target = tile(page->body(), c.title);
        ASSERT_NE(target, nullptr);
        target->activate();
        ASSERT_TRUE(test::waitUntil([&] { return !opened.empty(); }));
        EXPECT_EQ(opened.front().id, c.opened);
        EXPECT_EQ(opened.front().bale, c.bale);
        // Waits for the reload to start first; otherwise the idle check below could pass before
        // the request is sent.
        if (c.reloads)
            EXPECT_TRUE(test::waitUntil([&] { return sentToEither("/channels").size() > loads; }));
        ASSERT_TRUE(test::waitUntil([&] { return !page->state().isFetching(); }) && waitForIdle());
        // Checked in both directions once everything is idle, so a reload that wasn't expected
        // fails too.
        EXPECT_EQ(sentToEither("/channels").size() > loads, c.reloads);
    }
}

TEST_F(ChannelBodiesTest, ConnectPagesGetTheChannelRecord)
{
    registerChannelPages();
    ChannelsPage* page = openHub(ChannelsFocus::telegram);
    tile(page->body(), QStringLiteral("اتصال بات"))->activate();
    ASSERT_TRUE(test::waitUntil([&] { return !opened.empty(); }));
    // The name comes from the seeded store's Telegram record. If the hub passed no record, the
    // fixture would store a null Json and this comparison would fail.
    EXPECT_EQ(opened.front().record["config"]["bot_username"], "naghsh_gallery_bot");
}

// No route is registered for this tile's target: it opens a real page, which is looked for in the
// navigator instead of in opened.
TEST_F(ChannelBodiesTest, ThePostsTileOpensTheChannelPosts)
{
    ChannelsPage* page = openHub(ChannelsFocus::telegram);
    tile(page->body(), posts)->activate();
    ChannelPostsPage* list = nullptr;
    // The condition also assigns list. The cast stays null until the current page is a
    // ChannelPostsPage, and the assertion keeps the next line from using a null pointer.
    ASSERT_TRUE(test::waitUntil([&] { return (list = qobject_cast<ChannelPostsPage*>(navigator->currentPage())) != nullptr; }));
    EXPECT_EQ(list->currentTab(), QStringLiteral("all"));
}
