/*
 * Checks the poll that tells a store about new orders. The alert first learns the latest order id
 * from /orders/cursor without a sound; a later check compares the new answer with the stored id,
 * and a higher one reloads the host, plays the sound and shows a notice. The fixture counts
 * reloads and sounds, and the tests run against local servers whose orders or scripted answers
 * they change. Most tests call startAndLearn() first, since a check without a known id only
 * teaches it.
 */
#include "core/widgets/new_order_alert.h"

#include "core/orders/order_alert_prefs.h"
#include "core/widgets/bottom_sheet.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

// Lives outside the fixture and so outlasts a test, which is why SetUp sets it back to 0.
int g_sounds = 0;

class NewOrderAlertTest : public test::PageTest
{
protected:
    // The cached sound switch is dropped and the player replaced before the alert exists, so no
    // check can use what an earlier test left behind. Signing in also comes first, as the alert is
    // given the session.
    void SetUp() override
    {
        PageTest::SetUp();
        g_sounds = 0;
        OrderAlertPrefs::resetCacheForTesting();
        OrderAlertPrefs::setSoundPlayer([] { ++g_sounds; });
        signIn();
        host = show(new QWidget);
        alert = new NewOrderAlert(host, *session, [this] { ++reloads; });
    }

    void TearDown() override
    {
        // Undoes the faked background state even when its test stopped early, so nothing that
        // follows app states carries it into the next test.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        OrderAlertPrefs::setSoundPlayer(nullptr);
        OrderAlertPrefs::resetCacheForTesting();
        PageTest::TearDown();
    }

    // Starts the alert and waits for its first answer. Without the wait, an order added next could
    // be part of that first answer and would then never alert.
    void startAndLearn()
    {
        alert->start();
        ASSERT_TRUE(test::waitUntil([&] { return alert->latestId().has_value(); }));
    }

    void addOrder(long long storeId)
    {
        // Held over both the search and the insertion, because the server may be reading the same
        // data for a request.
        std::lock_guard lock(primary->mutex());
        Json& orders = primary->data()["orders"];
        // One above the highest id of all stores: ids 3 and 8 give 9. A new order thus raises the
        // cursor of its store, whichever store has the highest id so far.
        long long next = 1;
        for (const Json& o : orders)
            next = std::max(next, o.value("id", 0LL) + 1);
        orders.push_back(Json{{"id", next}, {"store_id", storeId}});
    }

    // Both bases answer alike, so a hedged request on a busy machine reads the same.
    void scriptCursor(const Json& body)
    {
        for (auto* server : {primary.get(), fallback.get()}) {
            // Old answers go first, so the next request cannot receive one left from the previous
            // step.
            server->clearScripts();
            server->script("GET", "/orders/cursor", Reply::json(body));
        }
    }

    // Counts requests on both bases, so one that went to the fallback is not missed.
    size_t cursorRequests() const { return sentToEither("/orders/cursor").size(); }

    void check() { test::run(alert->checkForNewOrders()); }

    QWidget* host = nullptr;
    NewOrderAlert* alert = nullptr;
    int reloads = 0;
};

TEST_F(NewOrderAlertTest, ExistingOrdersNeverAlertAndEachNewOneAlertsOnce)
{
    startAndLearn();
    EXPECT_TRUE(alert->isRunning());
    check();
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(g_sounds, 0);
    EXPECT_TRUE(snackBars->lastShown().isEmpty());

    addOrder(1);
    addOrder(1);
    // Two new orders before one check give one alert, since only the latest id is compared and not
    // the number of orders.
    check();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(g_sounds, 1);
    EXPECT_EQ(snackBars->lastShown(), NewOrderAlert::noticeText());

    check();
    EXPECT_EQ(reloads, 1);
}

TEST_F(NewOrderAlertTest, CursorAnswersAreReadTolerantly)
{
    struct Case
    {
        const char* name;
        Json first;
        Json second;
        bool alerts;
    };
    // The first answer is learned and the second is checked against it. An alert needs a higher id
    // after reading: text 7 then 8 alerts, 7.9 is read as 7 and a following 7 does not, and 1e300
    // is read as 0, so 2 alerts.
    const Case cases[] = {
        {"missing id counts as 0", Json::object(), Json{{"latest_id", 3}}, true},
        {"null counts as 0", Json{{"latest_id", nullptr}}, Json{{"latest_id", 1}}, true},
        {"real number is cut", Json{{"latest_id", 7.9}}, Json{{"latest_id", 7}}, false},
        {"numeric text", Json{{"latest_id", "7"}}, Json{{"latest_id", "8"}}, true},
        {"lower id (orders deleted) is stored quietly", Json{{"latest_id", 9}}, Json{{"latest_id", 4}}, false},
        {"out of range counts as 0", Json{{"latest_id", 1e300}}, Json{{"latest_id", 2}}, true},
        {"NaN text counts as 0", Json{{"latest_id", "NaN"}}, Json{{"latest_id", 2}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reloads = 0;
        // Scripted first: the request may leave on the network thread at once.
        scriptCursor(c.first);
        alert->resetCursor();
        ASSERT_TRUE(test::waitUntil([&] { return alert->latestId().has_value(); }));
        scriptCursor(c.second);
        check();
        EXPECT_EQ(reloads, c.alerts ? 1 : 0);
    }
}

TEST_F(NewOrderAlertTest, LowerIdIsStoredAndTheNextHigherOneAlerts)
{
    scriptCursor(Json{{"latest_id", 10}});
    startAndLearn();
    scriptCursor(Json{{"latest_id", 6}});
    check();
    EXPECT_EQ(alert->latestId(), 6);
    // 7 is below the first id, 10, but above the stored 6. It alerts only because the lower answer
    // replaced the old id.
    scriptCursor(Json{{"latest_id", 7}});
    check();
    EXPECT_EQ(reloads, 1);
}

TEST_F(NewOrderAlertTest, CoveredHostOrBackgroundAppSendsNothing)
{
    startAndLearn();
    addOrder(1);
    // Taken after the first id is known, so the learning request is not counted. The order added
    // above stays unreported until the app is active again at the end.
    const size_t before = cursorRequests();

    auto pushed = navigator->push(new QWidget);
    check();
    EXPECT_EQ(cursorRequests(), before);
    navigator->pop();
    ASSERT_TRUE(waitForIdle());

    auto sheet = showBottomSheet(host, new QLabel(QStringLiteral("x")), {});
    check();
    EXPECT_EQ(cursorRequests(), before);
    root->findChild<BottomSheet*>()->finish();
    ASSERT_TRUE(test::waitUntil([&] { return sheet.isReady(); }));

    // Emits the signal by hand, which fakes the background without touching the real window state.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    check();
    EXPECT_EQ(cursorRequests(), before);
    EXPECT_EQ(reloads, 0);

    // Back in the foreground a check runs at once.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(test::waitUntil([&] { return reloads == 1; }));
}

TEST_F(NewOrderAlertTest, SoundSwitchedOffStillReloadsAndNotifies)
{
    OrderAlertPrefs::setSoundEnabled(false);
    EXPECT_EQ(prefs.boolean(QString::fromLatin1(OrderAlertPrefs::prefKey)), false);
    startAndLearn();
    addOrder(1);
    check();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(g_sounds, 0);
    EXPECT_EQ(snackBars->lastShown(), NewOrderAlert::noticeText());
}

TEST_F(NewOrderAlertTest, SoundSwitchDefaultsOnAndIsCached)
{
    EXPECT_TRUE(OrderAlertPrefs::isSoundEnabled());
    prefs.setBoolean(QString::fromLatin1(OrderAlertPrefs::prefKey), false);
    // Cached for the life of the process: a write behind its back is not seen.
    EXPECT_TRUE(OrderAlertPrefs::isSoundEnabled());
    OrderAlertPrefs::resetCacheForTesting();
    EXPECT_FALSE(OrderAlertPrefs::isSoundEnabled());
}

TEST_F(NewOrderAlertTest, StoreSwitchNeverReportsTheOtherStoresOrders)
{
    startAndLearn();
    // Orders in the other store give it a higher latest id than the one known for the first store.
    // Comparing across the switch would alert for orders that were there all along.
    addOrder(2);
    addOrder(2);
    selectStore(2);
    // Before the host resets, an answer for the new store only teaches the id.
    check();
    EXPECT_EQ(reloads, 0);
    alert->resetCursor();
    ASSERT_TRUE(test::waitUntil([&] { return alert->latestId().has_value(); }));
    check();
    EXPECT_EQ(reloads, 0);
    addOrder(2);
    check();
    EXPECT_EQ(reloads, 1);
}

TEST_F(NewOrderAlertTest, FailedCheckKeepsTheKnownIdAndShowsNothing)
{
    startAndLearn();
    const auto known = alert->latestId();
    // Both bases fail once, so the fallback cannot rescue the check and the whole request fails.
    primary->script("GET", "/orders/cursor", Reply::error(500, "boom"), 1);
    fallback->script("GET", "/orders/cursor", Reply::error(500, "boom"), 1);
    check();
    EXPECT_EQ(alert->latestId(), known);
    EXPECT_FALSE(alert->isChecking());
    EXPECT_TRUE(snackBars->lastShown().isEmpty());
}

TEST_F(NewOrderAlertTest, TimerTicksAndStopsWithTheHost)
{
    // A 50 ms poll lets the timer itself find the order, as this test never calls check(). It is
    // set before the start, so the timer begins with the short interval.
    ScopedTimings fast(AppTimings{.apiHedge = std::chrono::milliseconds(300),
                                  .apiAttemptLimit = std::chrono::milliseconds(1500),
                                  .newOrderPoll = std::chrono::milliseconds(50)});
    startAndLearn();
    addOrder(1);
    ASSERT_TRUE(test::waitUntil([&] { return reloads == 1; }));
    alert->stop();
    EXPECT_FALSE(alert->isRunning());
    // A request already under way at the stop must end first, or it could be counted as a tick
    // after it.
    ASSERT_TRUE(waitForIdle());
    const size_t before = cursorRequests();
    // Ticks are timed: a running poll would ask a few times within this wait.
    EXPECT_FALSE(test::waitUntil([&] { return cursorRequests() > before; }, std::chrono::milliseconds(200)));
}

} // namespace
