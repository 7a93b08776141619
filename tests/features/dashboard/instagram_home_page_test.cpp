/*
 * Runs the Instagram home page against a local backend and checks the requests it sends, the
 * widgets it builds from the replies and what is left when replies fail or overlap. A test signs
 * in, picks a store and sets preferences, routes and scripted replies first, because open() starts
 * the load at once and returns only when it has settled. Assertions then look widgets up by object
 * name and count requests in the backend's log. The last part builds the same page through the
 * route table instead of constructing it directly.
 */
#include "features/dashboard/instagram_home_page.h"

#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/json.h"
#include "core/prefs/prefs.h"
#include "core/widgets/onboarding_controller.h"
#include "core/widgets/onboarding_service.h"
#include "features/dashboard/dashboard_routes.h"
#include "features/dashboard/instagram_automation_card.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>

using namespace orvanta::dashboard;

using namespace orvanta;
using devserver::Reply;

namespace {

// Holds the page under test. The pointer is null until open() sets it, and the helpers dereference
// it unchecked, so open() has to come before them.
class InstagramHomePageTest : public test::PageTest
{
protected:
    // An empty root replaces the page first, and waitForIdle() lets its remaining work end while
    // the base fixture is still up. Tearing the base down first would leave that work running
    // against a fixture being dismantled.
    void TearDown() override
    {
        navigator->setRoot(new QWidget);
        EXPECT_TRUE(waitForIdle());
        PageTest::TearDown();
    }

    // The pointer has to be assigned before settled() runs, since settled() polls the page through
    // it. A load that never settles is recorded as a failure, but the page is still returned.
    InstagramWorkspaceHomePage* open(std::function<void()> onOpenInbox = {})
    {
        page = show(new InstagramWorkspaceHomePage(*session, std::move(onOpenInbox)));
        EXPECT_TRUE(settled());
        return page;
    }

    // The loading flag is awaited first, then whatever requests and tasks are still outstanding.
    // If the flag never drops, the && stops there and the result is false without waiting for
    // idle.
    bool settled() { return test::waitUntil([this] { return !page->isLoading(); }) && waitForIdle(); }

    // Marks the tour done so that it stays out of the way.
    void tourDone(qint64 user) { prefs.setBoolean(OnboardingService::prefKey(OnboardingTour::instagramHome, user), true); }

    QString statusTitle() const { return page->findChild<QLabel*>(QStringLiteral("instagramStatusTitle"))->text(); }
    // A running total for the test, not a count since the last call, so a later check has to
    // compare it with an earlier reading.
    size_t automationReads() const { return sentToEither("/channels/instagram/automation-status").size(); }

    InstagramWorkspaceHomePage* page = nullptr;
};

// There is no selectStore() here: the store the user lands in has no Instagram connection. The
// page must then skip the automation read, yet still ask once for today's summary and fill
// workToday() from it.
TEST_F(InstagramHomePageTest, NotConnectedReadsNoAutomation)
{
    signIn();
    // The preference key contains the user id, and signIn() without an argument signs in user 1.
    // Another id here would leave the tour free to start over the page.
    tourDone(1);
    open();
    EXPECT_FALSE(page->isConnected());
    EXPECT_EQ(automationReads(), 0u);
    EXPECT_EQ(statusTitle(), QStringLiteral("اینستاگرام متصل نیست"));
    EXPECT_EQ(page->findChild<InstagramAutomationStatusCard*>(), nullptr);
    const auto summary = sentToEither("/dashboard/summary");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].queryValue("period"), std::optional<std::string>("today"));
    EXPECT_TRUE(page->workToday().has_value());
}

TEST_F(InstagramHomePageTest, AConnectedStoreShowsItsAutomationAndBadges)
{
    signIn();
    tourDone(1);
    selectStore(2);
    // The keywords tool is listed only if dmAutomation has a page, so the route is added before
    // open() builds the list. An empty widget will do, as nothing here navigates to it.
    Routes::addPage(RouteId::dmAutomation, [](const RouteArgs&) -> QWidget* { return new QWidget; });
    open();
    EXPECT_TRUE(page->isConnected());
    EXPECT_EQ(page->username(), QStringLiteral("termeh.wear"));
    EXPECT_EQ(automationReads(), 1u);
    EXPECT_NE(page->findChild<InstagramAutomationStatusCard*>(), nullptr);
    // U+2066 and U+2069 isolate the handle as left-to-right text, which keeps the @ in front of
    // the name inside a right-to-left layout.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("instagramStatusSubtitle"))->text(), QStringLiteral("\u2066@termeh.wear\u2069"));
    // Only tools whose page exists are listed; the badge reads rules_count
    // (the one DM rule the local backend seeds).
    QWidget* keywords = page->findChild<QWidget*>(QStringLiteral("tool_keywords"));
    ASSERT_NE(keywords, nullptr);
    EXPECT_EQ(keywords->findChild<QLabel*>(QStringLiteral("toolBadge"))->text(), QStringLiteral("1 قانون"));
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("tool_commentToDm")), nullptr);
}

TEST_F(InstagramHomePageTest, FailedSecondaryReadsAreSilent)
{
    signIn();
    tourDone(1);
    selectStore(2);
    Routes::addPage(RouteId::dmAutomation, [](const RouteArgs&) -> QWidget* { return new QWidget; });
    primary->script("GET", "/channels/instagram/automation-status", Reply::error(500, "down"));
    primary->script("GET", "/dashboard/summary", Reply::error(500, "down"));
    open();
    // Only the channel list decides whether the load failed. The two failed reads leave their
    // optionals empty and their widgets unbuilt, while the connection is still reported.
    EXPECT_FALSE(page->error().has_value());
    EXPECT_TRUE(page->isConnected());
    EXPECT_FALSE(page->automationStatus().has_value());
    EXPECT_FALSE(page->workToday().has_value());
    EXPECT_EQ(page->findChild<InstagramAutomationStatusCard*>(), nullptr);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("toolBadge")), nullptr);
    // The work section keeps its place for the tour, empty.
    EXPECT_EQ(page->tourKeys().work.widget()->findChildren<QLabel*>().size(), 0);

    // The channel list failing is an error with a retry.
    primary->script("GET", "/channels", Reply::error(503, "نیست"));
    page->refreshButton()->click();
    EXPECT_TRUE(settled());
    // The server's own message is what the page reports as its error.
    EXPECT_EQ(page->error(), QStringLiteral("نیست"));
    EXPECT_TRUE(page->refreshButton()->isEnabled());
}

// tourDone() is left out on purpose, so the tour starts by itself after the first load.
TEST_F(InstagramHomePageTest, TheTourForAManagerAndForStaff)
{
    signIn();
    selectStore(2);
    open();
    // A manager's first visit runs the five-step tour.
    ASSERT_TRUE(test::waitUntil([&] { return page->tour().isActive(); }));
    EXPECT_EQ(page->tour().totalSteps(), 5);
    // Skipping counts as having seen the tour: it stores the preference for user 1, and that
    // stored value keeps the reload below from starting it again.
    test::run(page->tour().skip());
    EXPECT_TRUE(test::waitUntil([&] { return prefs.boolean(OnboardingService::prefKey(OnboardingTour::instagramHome, 1)).value_or(false); }));
    // A reload does not start it again; the help button replays it.
    test::run(page->load());
    EXPECT_FALSE(page->tour().isActive());
    page->helpButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return page->tour().isActive(); }));
    EXPECT_EQ(page->tour().index(), 0);
    // Ends the replay, so that no step is still active when TearDown() replaces the page.
    test::run(page->tour().skip());
}

// This account is staff in the same store 2. Without the right to manage, the tour has four steps
// instead of five, and neither the automation card nor the connect button is built.
TEST_F(InstagramHomePageTest, StaffGetFourStepsAndNoManagerCards)
{
    signIn(QStringLiteral("09120000005"));
    selectStore(2);
    open();
    ASSERT_TRUE(test::waitUntil([&] { return page->tour().isActive(); }));
    EXPECT_EQ(page->tour().totalSteps(), 4);
    test::run(page->tour().skip());
    EXPECT_FALSE(page->canManage());
    EXPECT_EQ(page->findChild<InstagramAutomationStatusCard*>(), nullptr);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("instagramConnectButton")), nullptr);
}

// A page that becomes visible again reads the automation status anew without being told to, and
// rebuilds its content only if the reply differs.
TEST_F(InstagramHomePageTest, ShownAgainAfterRulesWereAddedElsewhereTheCardCountsThem)
{
    signIn();
    tourDone(1);
    selectStore(2);
    Routes::addPage(RouteId::dmAutomation, [](const RouteArgs&) -> QWidget* { return new QWidget; });
    open();
    // Looks the widgets up afresh on each call and gives an empty string when one is absent, so it
    // can be polled while the content is being replaced. A kept pointer could dangle after the
    // rebuild.
    const auto keywordDetail = [this] {
        auto* card = page->findChild<InstagramAutomationStatusCard*>();
        QWidget* row = card ? card->findChild<QWidget*>(QStringLiteral("automationRow_dm_automation")) : nullptr;
        QLabel* detail = row ? row->findChild<QLabel*>(QStringLiteral("automationDetail")) : nullptr;
        return detail ? detail->text() : QString();
    };
    const auto keywordBadge = [this] {
        QWidget* tool = page->findChild<QWidget*>(QStringLiteral("tool_keywords"));
        QLabel* badge = tool ? tool->findChild<QLabel*>(QStringLiteral("toolBadge")) : nullptr;
        return badge ? badge->text() : QString();
    };
    ASSERT_EQ(keywordDetail(), QStringLiteral("1 کلیدواژه"));

    // The owner goes elsewhere (a page over the home) and adds two rules there.
    auto elsewhere = navigator->push(new QWidget);
    ASSERT_TRUE(test::drainEvents());
    EXPECT_FALSE(page->isVisible());
    Json settings = json::field(test::run(session->api().get(QStringLiteral("/channels/instagram/dm-automations"))), "data");
    for (const char* keyword : {"سایز", "ارسال"}) {
        // Copying the seeded rule fills in the remaining fields; only the id and keyword change,
        // so the ids stay distinct. One seeded rule plus two copies gives the three expected
        // below.
        Json rule = settings["rules"][0];
        rule["id"] = std::string("kw_") + keyword;
        rule["keyword"] = keyword;
        settings["rules"].push_back(rule);
    }
    test::run(session->api().put(QStringLiteral("/channels/instagram/dm-automations"), settings));

    // Back on the home, which nobody reloaded: the card and the badge count three.
    navigator->pop();
    ASSERT_TRUE(test::waitUntil([&] { return keywordDetail() == QStringLiteral("3 کلیدواژه"); })) << keywordDetail().toStdString();
    EXPECT_EQ(keywordBadge(), QStringLiteral("3 قانون"));
    EXPECT_TRUE(waitForIdle());
    EXPECT_FALSE(page->isLoading());

    // Shown again with nothing changed: read, and the content stays the very same widgets.
    QWidget* content = page->findChild<QWidget*>(QStringLiteral("instagramHomeContent"));
    // Taken after the earlier refresh has finished, so the difference of one below belongs to this
    // return alone.
    const size_t reads = automationReads();
    auto again = navigator->push(new QWidget);
    ASSERT_TRUE(test::drainEvents());
    navigator->pop();
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(automationReads(), reads + 1);
    // Compares addresses: the same pointer means that the content was kept rather than built again
    // with equal text.
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("instagramHomeContent")), content);
}

TEST_F(InstagramHomePageTest, LatestStartedLoadWins)
{
    signIn();
    tourDone(1);
    selectStore(2);
    open();
    // The first reload's channel list is held; a second reload sees the store disconnected.
    auto hold = primary->hold("GET", "/channels", 1);
    launch(page, page->load());
    // The first request must have taken the single hold before the second load starts, otherwise
    // the second load could be the one held.
    ASSERT_TRUE(test::waitUntil([&] { return hold->arrived() == 1; }));
    primary->script("GET", "/channels", Reply::json(Json{{"data", Json::array()}}));
    test::run(page->load());
    EXPECT_FALSE(page->isConnected());
    // With the script gone, the held request gets the backend's own list, in which store 2 is
    // connected. Had the late reply been applied, isConnected() would turn true again.
    primary->clearScripts();
    hold->release();
    EXPECT_TRUE(waitForIdle());
    EXPECT_FALSE(page->isConnected());
}

} // namespace

namespace {

// Has no TearDown() of its own, so a test that shows a page must replace it before returning.
class DashboardRoutesTest : public test::PageTest
{
};

// The home of each workspace mode, and the briefing link's sheet.
TEST_F(DashboardRoutesTest, EachModeHasItsHome)
{
    signIn();
    // No tour: it would still be on its first step's pause when the page goes.
    prefs.setBoolean(OnboardingService::prefKey(OnboardingTour::instagramHome, 1), true);
    registerDashboardRoutes();
    EXPECT_TRUE(Routes::has(RouteId::dashboard, WorkspaceMode::full));
    EXPECT_FALSE(Routes::has(RouteId::dashboard, WorkspaceMode::instagramDm));
    EXPECT_TRUE(Routes::has(RouteId::instagramHome, WorkspaceMode::instagramDm));
    EXPECT_FALSE(Routes::has(RouteId::instagramHome, WorkspaceMode::full));
    EXPECT_TRUE(Routes::has(RouteId::briefing));
    RouteArgs args;
    args.session = session.get();
    args.mode = WorkspaceMode::instagramDm;
    int inbox = 0;
    // The callback refers to a local variable, so the page that receives it has to be replaced
    // before this test returns.
    args.onOpenInbox = [&inbox] { ++inbox; };
    // The cast gives null if the route builds another type of widget, which the assertion below
    // turns into a failure.
    auto* home = qobject_cast<InstagramWorkspaceHomePage*>(Routes::build(RouteId::instagramHome, args));
    ASSERT_NE(home, nullptr);
    show(home);
    EXPECT_TRUE(test::waitUntil([home] { return !home->isLoading(); }));
    EXPECT_TRUE(waitForIdle());
    navigator->setRoot(new QWidget);
    EXPECT_TRUE(waitForIdle());
}

} // namespace
