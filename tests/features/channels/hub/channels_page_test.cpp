// The hub: what it asks for per focus, what it falls back on, which load wins,
// and what an answer of the wrong shape does.
#include "features/channels/channels_fixture.h"

#include "core/widgets/app_error_state.h"
#include "features/channels/channels_page.h"

#include <gtest/gtest.h>

#include <QPushButton>

using namespace orvanta::channels;

using namespace orvanta;
using devserver::Reply;

namespace {

// Tests open hubs through openHub and shape the channel list through channel and scriptChannels.
// The session, the scripted server and the request log come from the base fixture.
class ChannelsPageTest : public test::ChannelsTest
{
protected:
    // Clears the request log before showing the page, so a later paths() holds only this hub's
    // requests even when one test opens several. It waits for the load to settle, whether in
    // content or in an error, so callers can check either state at once.
    ChannelsPage* openHub(ChannelsFocus focus)
    {
        clearSent();
        auto* page = show(new ChannelsPage(*session, focus));
        EXPECT_TRUE(settled(page));
        return page;
    }

    // `active` is Json and not bool so that tests can pass "true", 1 or null and see how strictly
    // the page reads the flag.
    static Json channel(const char* type, Json active, Json config = Json::object(), Json health = nullptr)
    {
        return Json{{"type", type}, {"is_active", std::move(active)}, {"config", std::move(config)}, {"health", std::move(health)}};
    }

    // Puts the list under "data", the one shape the hub accepts. No count is given, so the answer
    // is not used up by one request, unlike the scripts below that end in 1.
    void scriptChannels(Json list) { primary->script("GET", "/channels", Reply::json(Json{{"data", std::move(list)}})); }
};

// Asked for by every focus, in this order. The first three are required: if one fails, the whole
// load fails. The last is guarded and falls back to a default.
const std::vector<std::string> common{"GET /channels", "GET /stores/current/api-keys", "GET /sync-logs",
                                      "GET /stores/current"};

// Takes the list by value, so `common` stays as it is and each case extends its own copy.
std::vector<std::string> plus(std::vector<std::string> list, std::initializer_list<std::string> more)
{
    list.insert(list.end(), more);
    return list;
}

} // namespace

TEST_F(ChannelsPageTest, EachFocusAsksOneAfterAnotherForWhatItShows)
{
    // Bale's list is the longest: 4 common requests, the Telegram lock and 8 settings sections
    // make 13.
    std::vector<std::string> bale = plus(common, {"GET /channels/telegram/lock"});
    for (const char* section : {"payment", "menu", "texts", "keyboard", "home", "support", "notifications", "lock"})
        bale.push_back(std::string("GET /channels/bale/settings/") + section);
    struct Case
    {
        ChannelsFocus focus;
        QString title;
        std::vector<std::string> requests;
    };
    // The seeded store's Telegram bot is connected: its lock is asked about whatever the focus.
    const Case cases[] = {
        {ChannelsFocus::telegram, QStringLiteral("ربات تلگرام"), plus(common, {"GET /channels/telegram/lock"})},
        {ChannelsFocus::bale, QStringLiteral("ربات بله"), bale},
        {ChannelsFocus::wordpress, QStringLiteral("فروشگاه وب"), plus(common, {"GET /channels/telegram/lock"})},
        {ChannelsFocus::instagram, QStringLiteral("تنظیمات اینستاگرام"), plus(common, {"GET /channels/telegram/lock"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        ChannelsPage* page = openHub(c.focus);
        EXPECT_EQ(page->title(), c.title);
        std::vector<std::string> asked = paths();
        // The builders' own load belongs to the web store's section.
        std::erase(asked, "GET /integrations");
        // The vectors are compared element by element, so a missing, repeated or reordered request
        // fails the case.
        EXPECT_EQ(asked, c.requests);
        EXPECT_TRUE(page->state().hasContent());
    }
}

TEST_F(ChannelsPageTest, ADisconnectedTelegramBotIsNotAskedAboutItsLock)
{
    // "true" and 1 are not true: only the JSON value counts.
    for (const Json& active : {Json("true"), Json(1), Json(false), Json(nullptr)}) {
        SCOPED_TRACE(active.dump());
        scriptChannels(Json::array({channel("telegram", active)}));
        ChannelsPage* page = openHub(ChannelsFocus::telegram);
        // Equality with `common` proves that no lock request was sent. The flag below must then be
        // false by default and not by an answer.
        EXPECT_EQ(paths(), common);
        EXPECT_FALSE(page->data().telegramLockEnabled);
    }
}

TEST_F(ChannelsPageTest, TheLastItemOfATypeWinsAndOtherTypesAreSkipped)
{
    // The two Telegram items differ only in their username, which shows which one was kept. The
    // unknown type and the bare string must neither fail the load nor fill a slot.
    scriptChannels(Json::array({channel("telegram", true, {{"bot_username", "first_bot"}}), channel("whatsapp", true),
                                channel("telegram", true, {{"bot_username", "second_bot"}}), "not an object"}));
    ChannelsPage* page = openHub(ChannelsFocus::telegram);
    EXPECT_EQ(json::text(page->data().telegram["config"], "bot_username"), QStringLiteral("second_bot"));
    // A type absent from the list stays JSON null, not an empty object, so is_null() tells "not
    // listed" from "listed without settings".
    EXPECT_TRUE(page->data().bale.is_null());
    EXPECT_TRUE(page->data().instagram.is_null());
}

TEST_F(ChannelsPageTest, GuardedAnswersFallBackToTheirDefaults)
{
    // Kept to show at the end that a failed store request leaves the session's store untouched.
    const Json before = session->currentStore();
    primary->script("GET", "/stores/current", Reply::error(500, "boom"));
    primary->script("GET", "/channels/telegram/lock", Reply::error(500, "boom"));
    // Four of the eight sections fail. Three are checked through their mode and "lock" through its
    // own flag; the other four sections answer as usual.
    for (const char* section : {"payment", "texts", "home", "lock"})
        primary->script("GET", std::string("/channels/bale/settings/") + section, Reply::error(503, "boom"));
    ChannelsPage* page = openHub(ChannelsFocus::bale);
    // Six failed answers still end in content, because none of them belongs to a required request.
    ASSERT_TRUE(page->state().hasContent());
    const ChannelsHubData& data = page->data();
    // An empty optional says that no store was loaded; the settings read from it then take their
    // defaults.
    EXPECT_FALSE(data.store.has_value());
    EXPECT_FALSE(data.wordpress.pushPrices || data.wordpress.pushStock || data.wordpress.pushReady);
    EXPECT_FALSE(data.wordpress.siteUrl.has_value());
    EXPECT_FALSE(data.telegramLockEnabled);
    EXPECT_EQ(data.telegramLockChannels, 0);
    // The seeded texts and home sections are Bale's own; failed, they read as shared.
    for (const char* key : {"payment", "texts", "home"})
        EXPECT_EQ(data.baleModes.value(QString::fromLatin1(key)), QStringLiteral("shared")) << key;
    EXPECT_FALSE(data.baleLockEnabled);
    EXPECT_EQ(session->currentStore(), before);
}

TEST_F(ChannelsPageTest, TheLoadedStoreReplacesTheSessionsAndItsSettingsAreRead)
{
    // Starts from the session's own store so that the id matches; the page takes over only a
    // record of the current store.
    Json store = session->currentStore();
    // Mixes real booleans with the text "true": push_prices and wordpress_push_ready read as true,
    // push_stock as false.
    store["settings"] = {{"push_prices_to_wordpress", true}, {"push_stock_to_wordpress", "true"},
                         {"wordpress_push_ready", true}, {"wordpress_site_url", ""}};
    primary->script("GET", "/stores/current", Reply::json(Json{{"data", store}}));
    ChannelsPage* page = openHub(ChannelsFocus::wordpress);
    // The session takes the record whole, odd values included. The strict reading happens only in
    // the page's own data.
    EXPECT_EQ(session->currentStore(), store);
    EXPECT_TRUE(page->data().wordpress.pushPrices);
    EXPECT_FALSE(page->data().wordpress.pushStock);
    EXPECT_TRUE(page->data().wordpress.pushReady);
    // An empty address is none.
    EXPECT_FALSE(page->data().wordpress.siteUrl.has_value());

    // Another store's record (the user switched meanwhile) is not taken.
    Json foreign = store;
    // Only the id differs, so the id alone must be what makes the page refuse the record.
    foreign["id"] = 2;
    primary->script("GET", "/stores/current", Reply::json(Json{{"data", foreign}}));
    page->reload(LoadMode::quiet);
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(session->currentStore(), store);
}

TEST_F(ChannelsPageTest, AFailedRequiredAnswerShowsTheErrorAndKeepsThePreviousData)
{
    // This first load succeeds and gives the page data that the failures below must not wipe.
    ChannelsPage* page = openHub(ChannelsFocus::telegram);
    ASSERT_TRUE(channels_hub::isConnected(page->data().telegram));
    // These are the three required requests. Each round ends with a successful retry, so the next
    // one starts from a loaded page again.
    for (const char* path : {"/channels", "/stores/current/api-keys", "/sync-logs"}) {
        SCOPED_TRACE(path);
        // The count of 1 spends the failure on the reload, and the retry click further down gets a
        // normal answer.
        primary->script("GET", path, Reply::error(500, "سرویس در دسترس نیست"), 1);
        page->reload();
        ASSERT_TRUE(settled(page));
        ASSERT_TRUE(page->state().hasError());
        EXPECT_EQ(page->state().errorMessage(), QStringLiteral("سرویس در دسترس نیست"));
        // The error state and the data are separate: the error shows while the last good data
        // stays readable.
        EXPECT_TRUE(channels_hub::isConnected(page->data().telegram));
        auto* error = page->findChild<AppErrorState*>(QStringLiteral("pageError"));
        ASSERT_NE(error, nullptr);
        error->retryButton()->click();
        ASSERT_TRUE(settled(page));
        EXPECT_TRUE(page->state().hasContent());
    }
}

TEST_F(ChannelsPageTest, AnAnswerOfTheWrongShapeIsAFailedLoad)
{
    // An object where the list belongs, a bare array, and a list under another key. All three
    // arrive as successful replies, so the failure has to come from reading the body.
    const Json answers[] = {Json{{"data", Json::object()}}, Json::array(), Json{{"items", Json::array()}}};
    for (const Json& answer : answers) {
        SCOPED_TRACE(answer.dump());
        primary->script("GET", "/channels", Reply::json(answer), 1);
        ChannelsPage* page = openHub(ChannelsFocus::telegram);
        EXPECT_TRUE(page->state().hasError());
        // The server sent no error text here, so the page has to supply a message itself.
        EXPECT_FALSE(page->state().errorMessage().isEmpty());
    }
}

TEST_F(ChannelsPageTest, OnlyTheLatestLoadIsApplied)
{
    ChannelsPage* page = openHub(ChannelsFocus::telegram);
    // The first reload's channel list is held until the second reload has shown its own.
    const auto held = primary->hold("GET", "/channels", 1);
    page->reload(LoadMode::quiet);
    // The second reload may start only once the first one's request is held; otherwise the hold
    // could catch the wrong load.
    ASSERT_TRUE(test::waitUntil([&] { return held->arrived() == 1; }));
    primary->script("GET", "/channels",
                    Reply::json(Json{{"data", Json::array({channel("telegram", true, {{"bot_username", "late_bot"}})})}}), 1);
    page->reload(LoadMode::quiet);
    ASSERT_TRUE(test::waitUntil(
        [&] { return json::text(page->data().telegram["config"], "bot_username") == QLatin1String("late_bot"); }));
    // Scripted only after "late_bot" was used up and shown, so this answer is left for the held
    // request.
    primary->script("GET", "/channels",
                    Reply::json(Json{{"data", Json::array({channel("telegram", true, {{"bot_username", "stale_bot"}})})}}), 1);
    // Lets the older load run on to its lock request. That makes three in the log: one from
    // opening, one from the second reload and one from this load. Waiting for the third proves
    // that the old load really went on before the data is checked.
    held->release();
    // The first load ends after it, and changes nothing.
    ASSERT_TRUE(test::waitUntil([&] { return sentToEither("/channels/telegram/lock").size() >= 3; }) && waitForIdle());
    EXPECT_EQ(json::text(page->data().telegram["config"], "bot_username"), QStringLiteral("late_bot"));
    EXPECT_TRUE(page->state().hasContent());
}

TEST_F(ChannelsPageTest, RouteSectionsPickTheFocus)
{
    struct Case
    {
        const char* section;
        ChannelsFocus focus;
    };
    // An empty section and an unknown one both fall back to Telegram, so no route leaves the hub
    // without a focus.
    for (const Case c : {Case{"", ChannelsFocus::telegram}, Case{"telegram", ChannelsFocus::telegram},
                         Case{"bale", ChannelsFocus::bale}, Case{"wordpress", ChannelsFocus::wordpress},
                         Case{"instagram", ChannelsFocus::instagram}, Case{"unknown", ChannelsFocus::telegram}}) {
        EXPECT_EQ(ChannelsPage::focusOf(QString::fromLatin1(c.section)), c.focus) << c.section;
    }
}
