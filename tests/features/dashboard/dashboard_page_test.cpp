/*
 * Drives the dashboard page against a scripted dev server and checks the cards, charts, page state
 * and the requests that were sent. A test signs in, sets up any scripted or held replies, opens
 * the page through the fixture and then reads widgets back by object name. Replies have to be in
 * place before the load they are meant for starts. The helpers look things up in the page opened
 * last, so they only work once a page has been shown. The final test lays out painted cards
 * directly and needs neither sign-in nor a reply.
 */
#include "features/dashboard/dashboard_page.h"

#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/l10n/locale_controller.h"
#include "core/prefs/prefs.h"
#include "core/orders/order_alert_prefs.h"
#include "core/page/page_state.h"
#include "features/dashboard/dashboard_charts.h"
#include "features/dashboard/dashboard_model.h"
#include "features/dashboard/dashboard_widgets.h"
#include "core/widgets/new_order_alert.h"
#include "seed_routes.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using namespace orvanta::dashboard;

using namespace orvanta;
using devserver::Reply;

namespace {

int g_sounds = 0;

class DashboardPageTest : public test::PageTest
{
protected:
    // The alert preferences and their sound player are static, so they outlive a single test.
    // Dropping the cache and installing the counter here keeps one test's sound setting from
    // reaching the next and keeps real audio out of the run.
    void SetUp() override
    {
        PageTest::SetUp();
        g_sounds = 0;
        OrderAlertPrefs::resetCacheForTesting();
        OrderAlertPrefs::setSoundPlayer([] { ++g_sounds; });
    }

    // Order matters here: the page is replaced as root and running work is waited out before the
    // sound player goes and the base fixture is taken down. The other way round, a late reply
    // could still run against a fixture that is half gone.
    void TearDown() override
    {
        navigator->setRoot(new QWidget);
        EXPECT_TRUE(waitForIdle());
        OrderAlertPrefs::setSoundPlayer(nullptr);
        OrderAlertPrefs::resetCacheForTesting();
        PageTest::TearDown();
    }

    // The settled check does not abort, so a page that stays busy is still returned and the
    // caller's own checks run too. Calling this again makes a fresh page and points `page` at it,
    // which the looping tests rely on.
    DashboardPage* open()
    {
        page = show(new DashboardPage(*session));
        EXPECT_TRUE(settled());
        return page;
    }

    // Waits first for the page's own state to leave both loading and fetching, then for the
    // remaining work to drain. If the first wait times out, the second is skipped and the result
    // is false.
    bool settled()
    {
        return test::waitUntil([this] { return !page->state().isFetching() && !page->state().isLoading(); })
            && waitForIdle();
    }

    // A running count, so tests that trigger a further load either expect the total or take a
    // `before` value and check for `before + 1`.
    size_t summaries() const { return sentToEither("/dashboard/summary").size(); }
    size_t walletReads() const { return sentToEither("/sms-wallet").size(); }

    // `tab` is the object name of the tab's widget, which must exist by now. The names are sorted
    // because findChildren follows the widget tree, so expected lists have to be written in
    // alphabetical order.
    QStringList cardNames(const QString& tab) const
    {
        QStringList names;
        auto* scroll = page->findChild<QWidget*>(tab);
        for (KpiCard* card : scroll->findChildren<KpiCard*>())
            names << card->objectName();
        names.sort();
        return names;
    }

    // Takes the short name: "orders" finds the child called "kpi_orders". The result is null when
    // the page built no such card, which some tests check for.
    KpiCard* card(const QString& name) const { return page->findChild<KpiCard*>(QStringLiteral("kpi_") + name); }

    // Wraps the figures in the `data` envelope the page unwraps. No use count is given, so the
    // reply keeps answering until it is replaced or cleared.
    void scriptSummary(const Json& data) { primary->script("GET", "/dashboard/summary", Reply::json(Json{{"data", data}})); }

    // The tip shown where the pointer comes to rest on a row of the chart
    // (at `height` of its view, 0 top, 1 bottom); empty when none shows.
    static QString restingTip(QWidget* chart, double height)
    {
        // The view is a scroll area, whose mouse and help events arrive at its viewport, so both
        // the positions and the events below are meant for that widget.
        QWidget* viewport = static_cast<QAbstractScrollArea*>(chart)->viewport();
        // A tip of another chart fades out first: the next one shown is this chart's.
        QToolTip::hideText();
        // A marker text comes back instead of an empty one, so that a failed check prints why
        // nothing was found.
        if (!test::waitUntil([] { return !QToolTip::isVisible(); }))
            return QStringLiteral("a tip stayed");
        // Sweeps one horizontal line and stops at the first tip. With a viewport 400 wide and 300
        // high and `height` 0.8, y is 240 and x runs 2, 6, 10 up to 398.
        const int y = int(viewport->height() * height);
        for (int x = 2; x < viewport->width(); x += 4) {
            const QPoint at(x, y);
            // The move lets the chart see what lies under the pointer. The help event is then sent
            // by hand, which spares the wait for Qt's hover delay, and as sendEvent is synchronous
            // the tip can be read straight after.
            QTest::mouseMove(viewport, at);
            QHelpEvent rest(QEvent::ToolTip, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &rest);
            if (QToolTip::isVisible() && !QToolTip::text().isEmpty()) {
                const QString text = QToolTip::text();
                // Moving to the top right corner before hiding takes the pointer off the item just
                // read.
                QTest::mouseMove(viewport, QPoint(viewport->width() - 1, 0));
                QToolTip::hideText();
                return text;
            }
        }
        return {};
    }

    // The page opened last, set by `open()` or directly by tests that must not wait for it to
    // settle.
    DashboardPage* page = nullptr;
};

TEST_F(DashboardPageTest, AnOwnerSeesEveryCardWithTheWalletsOwnBalance)
{
    signIn();
    open();
    const auto requests = sentToEither("/dashboard/summary");
    // Aborts on any other count, since the next lines index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].queryValue("period"), std::optional<std::string>("7d"));
    EXPECT_EQ(requests[0].header("x-store-id"), std::optional<std::string>("1"));
    // The summary grants finance: the SMS wallet is read and its balance shown.
    EXPECT_EQ(walletReads(), 1u);
    // The expected text goes through the same formatter as the card, so only the amount is under
    // test and not its digits or currency wording.
    EXPECT_EQ(card("wallet")->value(), AppFormatters::money(qint64(8500)));
    for (const char* name : {"orders", "revenue", "tickets", "inbox", "wallet", "inventory", "customers", "todos", "catalog"})
        EXPECT_NE(card(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("dashboardGreeting")), nullptr);
    // The reports, charts and all, are built when their tab is first shown.
    EXPECT_EQ(page->findChild<ChartCard*>(), nullptr);
    // Index 0 is the summary tab and index 1 the reports tab.
    page->tabBar()->setCurrentIndex(1);
    ASSERT_NE(page->findChild<RevenueTrendChart*>(), nullptr);
    // Drawn by the charts module, loaded from beside the app.
    EXPECT_NE(page->findChild<RevenueTrendChart*>()->chartView(), nullptr);
    EXPECT_NE(page->findChild<ChannelPieChart*>(), nullptr);
    EXPECT_NE(page->findChild<OrderStatusBarChart*>(), nullptr);
}

TEST_F(DashboardPageTest, AnOrderManagerSeesFewerCards)
{
    signIn(QStringLiteral("09120000003"));
    open();
    // Comparing the whole list also proves that no further card is on the tab, which looking up
    // single names would not.
    EXPECT_EQ(cardNames(QStringLiteral("dashboardSummaryTab")),
              (QStringList{"kpi_customers", "kpi_inbox", "kpi_orders", "kpi_todos"}));
    EXPECT_EQ(walletReads(), 0u);
    // Not a manager: no setup cards.
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("dashboardSetupCards")), nullptr);
}

// Three sources of the balance, traced: with finance granted the wallet's "12000" beats the
// summary's 5; when that read fails with a 500 the summary's "7000" is shown; without the
// capability no wallet read is sent and the summary's 5 stands. Balances sent as strings count as
// numbers.
TEST_F(DashboardPageTest, WalletMergeRules)
{
    signIn();
    struct Case
    {
        const char* name;
        Json summary;
        // Left empty when the case expects no wallet read, so that no reply is scripted for it.
        std::optional<Reply> wallet;
        size_t walletReads;
        QString balance;
    };
    const Case cases[] = {
        {"summary grants finance", Json{{"capabilities", {{"finance", true}}}, {"wallet", {{"balance", 5}}}},
         Reply::json(Json{{"data", {{"balance", "12000"}}}}), 1, AppFormatters::money(qint64(12000))},
        {"the wallet read fails", Json{{"capabilities", {{"finance", true}}}, {"wallet", {{"balance", "7000"}}}},
         Reply::error(500, "down"), 1, AppFormatters::money(qint64(7000))},
        // Finance only from the store record: the summary's figures stand.
        {"store grants finance", Json{{"wallet", {{"balance", 5}}}}, std::nullopt, 0, AppFormatters::money(qint64(5))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripts and the request log both carry over between rounds. Without clearing them, an
        // earlier wallet reply could answer a later case and `walletReads()` would add up across
        // cases.
        primary->clearScripts();
        clearSent();
        scriptSummary(c.summary);
        if (c.wallet)
            primary->script("GET", "/sms-wallet", *c.wallet);
        open();
        // Holds for the failing wallet read too: that failure must not turn the whole page into an
        // error.
        EXPECT_TRUE(page->state().hasContent());
        EXPECT_EQ(walletReads(), c.walletReads);
        ASSERT_NE(card("wallet"), nullptr);
        EXPECT_EQ(card("wallet")->value(), c.balance);
    }
}

// The order of the steps carries the counts: one summary after opening, still one after choosing
// the same period, two after the 30-day chip.
TEST_F(DashboardPageTest, PeriodsAndReloads)
{
    signIn();
    open();
    // The period already chosen sends nothing.
    page->setPeriod(QStringLiteral("7d"));
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(summaries(), 1u);
    page->findChild<QPushButton*>(QStringLiteral("period_30d"))->click();
    EXPECT_TRUE(settled());
    EXPECT_EQ(summaries(), 2u);
    EXPECT_EQ(sentToEither("/dashboard/summary").back().queryValue("period"), std::optional<std::string>("30d"));
    // The series has one point per day, so its length tells which period the figures belong to.
    // Later tests use the same sign.
    EXPECT_EQ((*page->data())["revenue"]["series"].size(), 30u);

    // A quiet reload that fails keeps the figures and shows no error.
    const Json shown = *page->data();
    // This refusal has no use count, so it answers both the quiet reload here and the refresh
    // click further down.
    primary->script("GET", "/dashboard/summary", Reply::error(500, "down"));
    test::run(page->load(true));
    EXPECT_TRUE(page->state().hasContent());
    EXPECT_EQ(*page->data(), shown);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("dashboardError")), nullptr);

    // A load that is not quiet shows the failure with a retry.
    page->refreshButton()->click();
    EXPECT_TRUE(settled());
    EXPECT_TRUE(page->state().hasError());
    EXPECT_EQ(page->state().errorMessage(), QStringLiteral("down"));
    // The refusal must be lifted before the retry button is pressed, or the retry would fail the
    // same way.
    primary->clearScripts();
    page->findChild<QWidget*>(QStringLiteral("dashboardError"))->findChild<QPushButton*>()->click();
    EXPECT_TRUE(settled());
    EXPECT_TRUE(page->state().hasContent());
}

TEST_F(DashboardPageTest, EveryChartTellsWhatIsUnderTheRestingPointerInEitherLanguage)
{
    signIn();
    // Tall enough for every chart of the tab to be under the pointer.
    root->resize(1280, 1800);
    for (const bool fa : {true, false}) {
        SCOPED_TRACE(fa);
        // Preferences and controller live for one round only. The language is set and registered
        // before `open()`, so the page is built in it from the start.
        MemoryPrefs uiPrefs;
        LocaleController locale(uiPrefs);
        locale.setLocale(fa ? QStringLiteral("fa") : QStringLiteral("en"));
        locale.registerAsCurrent();
        open();
        page->tabBar()->setCurrentIndex(1);
        ASSERT_NE(page->findChild<RevenueTrendChart*>(), nullptr);
        const Json& revenue = (*page->data())["revenue"];

        // A day of the trend: its label, its amount and its orders.
        const QString day = restingTip(page->findChild<RevenueTrendChart*>()->chartView(), 0.8);
        const QStringList dayLines = day.split(QLatin1Char('\n'));
        // Three lines are needed before the checks below may index them.
        ASSERT_EQ(dayLines.size(), 3) << day.toStdString();
        bool known = false;
        // The sweep may stop on any day, so the tip is compared with every point. Label and amount
        // have to match the same point; a label from one day with another day's amount does not
        // pass.
        for (const Json& point : revenue["series"]) {
            known = known
                || (json::text(point, "label") == dayLines[0]
                    && AppFormatters::money(dashboard::numberOf(json::field(point, "revenue"), true)) == dayLines[1]);
        }
        EXPECT_TRUE(known) << day.toStdString();
        // The same Persian ending is expected in both rounds, the English one included.
        EXPECT_TRUE(dayLines[2].endsWith(QStringLiteral(" سفارش")));

        // A slice: its channel in the page's language and its amount.
        const QString slice = restingTip(page->findChild<ChannelPieChart*>()->chartView(), 0.5);
        QStringList channels;
        // Each entry is the full tip text of one channel, label and amount joined by a newline.
        // `contains` on a string list compares whole entries, so a partial match fails.
        for (const Json& c : revenue["by_channel"])
            channels << AppLabels::orderChannel(json::field(c, "channel")) + QLatin1Char('\n')
                    + AppFormatters::money(dashboard::numberOf(json::field(c, "revenue"), true));
        EXPECT_TRUE(channels.contains(slice)) << slice.toStdString();

        // A bar: its status in the page's language and its count.
        const QString bar = restingTip(page->findChild<OrderStatusBarChart*>()->chartView(), 0.85);
        // Takes the text before the first newline, the status label, and looks for it among the
        // labels of the statuses the chart uses.
        const QString status = bar.section(QLatin1Char('\n'), 0, 0);
        bool isStatus = false;
        for (const char* code : dashboard::chartStatuses)
            isStatus = isStatus || AppLabels::orderStatus(code) == status;
        EXPECT_TRUE(isStatus) << bar.toStdString();

        // The page leaves the navigator and its work ends while `locale` still exists, because the
        // controller is destroyed at the end of this round.
        navigator->setRoot(new QWidget);
        ASSERT_TRUE(waitForIdle());
    }
}

TEST_F(DashboardPageTest, AnswerWithoutDataFailsWithTheDashboardsMessage)
{
    signIn();
    // The reply succeeds as a request, but its `data` is a string and not a map. The page must
    // treat that as a failure and supply its own message, since the server gave none.
    primary->script("GET", "/dashboard/summary", Reply::json(Json{{"data", "nothing"}}));
    open();
    EXPECT_TRUE(page->state().hasError());
    EXPECT_EQ(page->state().errorMessage(), QStringLiteral("بارگذاری داشبورد ممکن نشد."));
}

// The 7-day answer that comes last never replaces the 30 days chosen after it.
TEST_F(DashboardPageTest, TheLatestStartedLoadWins)
{
    signIn();
    // Keeps the first summary request waiting until `release()`; a later one passes.
    auto hold = primary->hold("GET", "/dashboard/summary", 1);
    // Not `open()`: that waits for the page to settle, which cannot happen while the reply is
    // held.
    page = show(new DashboardPage(*session));
    // The 7-day request must be the one that is caught before the period changes, otherwise the
    // 30-day request could be held in its place.
    ASSERT_TRUE(test::waitUntil([&] { return hold->arrived() == 1; }));
    page->setPeriod(QStringLiteral("30d"));
    ASSERT_TRUE(test::waitUntil([&] { return page->data().has_value(); }));
    EXPECT_EQ((*page->data())["revenue"]["series"].size(), 30u);
    hold->release();
    // The late 7-day answer is let through here, so the checks after this line are the ones that
    // show it being dropped.
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ((*page->data())["revenue"]["series"].size(), 30u);
    EXPECT_EQ(page->period(), QStringLiteral("30d"));
}

// A reload in the background (a new order) that fails, before or while a
// new period loads, never keeps the old period's figures under the new chip.
TEST_F(DashboardPageTest, AFailedBackgroundReloadNeverTakesTheNewPeriodsPlace)
{
    signIn();
    struct Case
    {
        const char* name;
        // True starts the reload first and then picks the period; false does it the other way
        // round.
        bool backgroundFirst;
    };
    const Case cases[] = {{"the period is chosen while the reload runs", true}, {"the reload comes while the period loads", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        // Each round has to start from the 7-day figures, or finding 30 points later would prove
        // nothing.
        ASSERT_EQ((*page->data())["revenue"]["series"].size(), 7u);
        const size_t before = summaries();
        // The first summary asked for next waits; a refusal answers the reload.
        auto hold = primary->hold("GET", "/dashboard/summary", 1);
        // Queues a single refusal on `primary` and on `fallback`, so that the reload is refused
        // whichever of them it asks.
        const auto refuse = [&] {
            primary->script("GET", "/dashboard/summary", Reply::error(500, "down"), 1);
            fallback->script("GET", "/dashboard/summary", Reply::error(500, "down"), 1);
        };
        if (c.backgroundFirst) {
            refuse();
            // Launched and not run to its end: the reload's request is being held, so waiting for
            // it here would never finish.
            launch(page, page->load(true));
            ASSERT_TRUE(test::waitUntil([&] { return hold->arrived() == 1; }));
            page->findChild<QPushButton*>(QStringLiteral("period_30d"))->click();
            // The new period's figures are in place before the reload's refusal is released, which
            // makes the refusal the last answer to come.
            ASSERT_TRUE(test::waitUntil([&] { return page->data() && (*page->data())["revenue"]["series"].size() == 30u; }));
        } else {
            page->findChild<QPushButton*>(QStringLiteral("period_30d"))->click();
            ASSERT_TRUE(test::waitUntil([&] { return hold->arrived() == 1; }));
            // Queued only after the period's own request has arrived, so that the refusal is aimed
            // at the reload and not at the period.
            refuse();
            launch(page, page->load(true));
        }
        hold->release();
        ASSERT_TRUE(settled());
        EXPECT_EQ(page->period(), QStringLiteral("30d"));
        EXPECT_EQ((*page->data())["revenue"]["series"].size(), 30u);
        EXPECT_TRUE(page->state().hasContent());
        auto* chip = page->findChild<QPushButton*>(QStringLiteral("period_30d"));
        ASSERT_NE(chip, nullptr);
        EXPECT_TRUE(chip->isChecked());
        // A reload that comes while another load is on its way sends nothing.
        if (!c.backgroundFirst)
            EXPECT_EQ(summaries(), before + 1);
        // When the reload sent nothing, its refusals are still queued and would hit the 7-day load
        // below.
        primary->clearScripts();
        fallback->clearScripts();
        // Going back to 7 days also shows that the page still loads normally after the refusal.
        page->setPeriod(QStringLiteral("7d"));
        ASSERT_TRUE(settled());
    }
}

TEST_F(DashboardPageTest, CardsOpenOnlyPagesThatExistAndReloadOnReturn)
{
    signIn();
    int todosOpened = 0;
    QString ordersQueue;
    // Stub pages are registered before the dashboard opens. The cards tested below as tappable are
    // those whose area has a page here, and the stubs record what they were opened with.
    Routes::addPage(RouteId::todos, [&](const RouteArgs&) -> QWidget* {
        ++todosOpened;
        return new QWidget;
    });
    Routes::addPage(RouteId::orders, [&](const RouteArgs& a) -> QWidget* {
        ordersQueue = a.section;
        return new QWidget;
    });
    QString supportTitle;
    Routes::addPage(RouteId::support, [&](const RouteArgs& a) -> QWidget* {
        supportTitle = a.name;
        return new QWidget;
    });
    open();
    EXPECT_TRUE(card("todos")->isTappable());
    EXPECT_TRUE(card("orders")->isTappable());
    // Areas without a page yet: the figures, not the tap.
    EXPECT_FALSE(card("inbox")->isTappable());
    EXPECT_FALSE(card("wallet")->isTappable());
    EXPECT_FALSE(card("revenue")->isTappable());

    card("todos")->tap();
    // Two entries on the navigator: the dashboard and the page just pushed.
    ASSERT_TRUE(test::waitUntil([&] { return navigator->count() == 2; }));
    EXPECT_EQ(todosOpened, 1);
    // Taken before the pop, so the check that follows sees exactly the one reload caused by coming
    // back.
    const size_t before = summaries();
    navigator->pop();
    EXPECT_TRUE(test::waitUntil([&] { return summaries() == before + 1; }));
    EXPECT_TRUE(settled());

    // The unpaid tile opens the orders on their queue.
    WorkTile* unpaid = nullptr;
    // The tile is found by its visible title. That title contains a zero-width non-joiner, written
    // as an escape because it cannot be seen in the source.
    for (WorkTile* tile : page->findChildren<WorkTile*>()) {
        if (tile->title() == QStringLiteral("پرداخت\u200Cنشده"))
            unpaid = tile;
    }
    ASSERT_NE(unpaid, nullptr);
    unpaid->tap();
    ASSERT_TRUE(test::waitUntil([&] { return navigator->count() == 2; }));
    EXPECT_EQ(ordersQueue, QStringLiteral("unpaid"));
    navigator->pop();
    EXPECT_TRUE(settled());

    // The tickets card opens the help desk under the card's name.
    card("tickets")->tap();
    ASSERT_TRUE(test::waitUntil([&] { return navigator->count() == 2; }));
    EXPECT_EQ(supportTitle, QStringLiteral("پشتیبانی"));
    navigator->pop();
    EXPECT_TRUE(settled());
}

TEST_F(DashboardPageTest, RolesWithoutReportsSeeTheEmptyStates)
{
    signIn();
    // Only two areas have figures and no capability is granted, so the summary tab shows two cards
    // and the reports tab its empty state.
    scriptSummary(Json{{"capabilities", Json::object()}, {"customers", {{"total", 3}}}, {"todos", {{"open", 1}}}});
    open();
    EXPECT_EQ(cardNames(QStringLiteral("dashboardSummaryTab")), (QStringList{"kpi_customers", "kpi_todos"}));
    page->tabBar()->setCurrentIndex(1);
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("dashboardReportsEmpty")), nullptr);
    page->tabBar()->setCurrentIndex(0);

    // The newer script takes over from the one above. With no figures left, the summary tab shows
    // its own empty state and drops the greeting as well.
    scriptSummary(Json{{"capabilities", Json::object()}});
    page->refreshButton()->click();
    EXPECT_TRUE(settled());
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("dashboardSummaryEmpty")), nullptr);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("dashboardGreeting")), nullptr);
}

TEST_F(DashboardPageTest, TheSoundSwitch)
{
    signIn();
    open();
    EXPECT_TRUE(page->soundEnabled());
    page->soundButton()->click();
    EXPECT_FALSE(page->soundEnabled());
    EXPECT_FALSE(OrderAlertPrefs::isSoundEnabled());
    EXPECT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("صدای سفارش جدید خاموش شد"); }));
    // Switching off stays silent; only switching on plays the sound once, as the count of 1 below
    // shows.
    EXPECT_EQ(g_sounds, 0);
    page->soundButton()->click();
    EXPECT_TRUE(OrderAlertPrefs::isSoundEnabled());
    EXPECT_EQ(g_sounds, 1);
    EXPECT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("صدای سفارش جدید روشن شد"); }));
}

TEST_F(DashboardPageTest, ANewOrderReloadsQuietly)
{
    signIn();
    open();
    // The alert needs to know the latest order first. Without that baseline, the check below would
    // have nothing to tell the added order apart from.
    ASSERT_TRUE(test::waitUntil([&] { return page->newOrderAlert()->latestId().has_value(); }));
    const size_t before = summaries();
    devserver::addGeneratedOrder(*primary, 1);
    test::run(page->newOrderAlert()->checkForNewOrders());
    // One new order leads to one further summary request and, below, one sound, while the content
    // stays up.
    EXPECT_TRUE(test::waitUntil([&] { return summaries() == before + 1; }));
    EXPECT_TRUE(settled());
    EXPECT_TRUE(page->state().hasContent());
    EXPECT_EQ(g_sounds, 1);
}

} // namespace

TEST_F(DashboardPageTest, TabsAreBuiltOnceTheyAreShownInTheirWindow)
{
    signIn();
    // A page made before it has a window built its tabs for the wrong width,
    // then again once placed.
    auto* made = new DashboardPage(*session, Json{{"capabilities", {{"orders", true}}}, {"orders", {{"needs_action", 3}}}});
    // The page already has figures from its constructor, so missing cards here mean the building
    // was put off, not that there was nothing to show.
    EXPECT_TRUE(made->findChildren<KpiCard*>().isEmpty());
    page = show(made);
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("dashboardSummaryTab"));
    ASSERT_NE(scroll, nullptr);
    // A guarded pointer turns null if the tab's content is deleted. A rebuild would therefore fail
    // the comparison at the end even if the new widget landed at the same address.
    const QPointer<QWidget> summary = scroll->widget();
    ASSERT_NE(summary, nullptr);
    EXPECT_FALSE(summary->findChildren<KpiCard*>().isEmpty());
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(scroll->widget(), summary.data());
}

// The painted cards: what a layout asks of them and where their parts go.
TEST_F(DashboardPageTest, PaintedCardsWrapMirrorAndFillFromTheStart)
{
    auto* host = new QWidget;
    host->setLayoutDirection(Qt::RightToLeft);
    show(host);
    const QString longSubtitle = QStringLiteral("سفارش‌های پرداخت‌نشده و ارسال‌نشده در بازه‌ی انتخاب‌شده از همه‌ی کانال‌ها");
    // The sixth argument is the tap action. Even an empty lambda makes the card tappable and gives
    // it a chevron.
    auto* card = new KpiCard(QStringLiteral("سفارش‌ها"), QStringLiteral("۲۱"), longSubtitle, QStringLiteral("receipt_long"),
                             {}, [] {}, host);
    // `partsAt` works out the geometry for a given width without resizing the card. QRect::right()
    // is the last pixel inside, so an icon 16 from the right edge of 600 ends at 583.
    const KpiCard::Parts wide = card->partsAt(600);
    // Right to left: the icon at the right edge, the title before it, the chevron at the left.
    EXPECT_EQ(wide.icon.right(), 600 - 16 - 1);
    EXPECT_LT(wide.title.right(), wide.icon.left());
    EXPECT_LT(wide.chevron.right(), wide.title.left());
    EXPECT_LT(wide.title.bottom(), wide.value.top());
    EXPECT_LT(wide.value.bottom(), wide.subtitle.top());
    // A narrow card wraps its subtitle and grows; the layout reads the same heights.
    const KpiCard::Parts narrow = card->partsAt(160);
    EXPECT_GT(narrow.subtitle.height(), wide.subtitle.height());
    EXPECT_GT(narrow.height, wide.height);
    EXPECT_EQ(card->heightForWidth(160), narrow.height);
    EXPECT_EQ(card->heightForWidth(600), wide.height);
    // The minimum height is that of an unlimited width, where the subtitle does not wrap.
    EXPECT_EQ(card->minimumSizeHint().height(), card->heightForWidth(QWIDGETSIZE_MAX));

    // Left to right the same parts go the other way; no chevron without an action.
    auto* still = new KpiCard(QStringLiteral("Orders"), QStringLiteral("21"), {}, QStringLiteral("receipt_long"), {}, {}, host);
    // Set explicitly, since a child otherwise takes the right-to-left direction of its host.
    still->setLayoutDirection(Qt::LeftToRight);
    const KpiCard::Parts ltr = still->partsAt(300);
    EXPECT_EQ(ltr.icon.left(), 16);
    EXPECT_GT(ltr.title.left(), ltr.icon.right());
    EXPECT_TRUE(ltr.chevron.isNull());
    EXPECT_TRUE(ltr.subtitle.isNull());
    EXPECT_FALSE(still->isTappable());

    // A bar fills from the start edge (its card's) by its fraction, clamped.
    for (const auto& [fraction, filled] : {std::pair{0.25, 100}, std::pair{1.7, 400}, std::pair{-1.0, 0}}) {
        // On a track of 400 the fraction 0.25 fills 100, 1.7 is clamped to the full 400 and -1.0
        // to nothing. The row takes its right-to-left direction from the host, hence the fill
        // starts at the right.
        BarRow row(QStringLiteral("تلگرام"), QStringLiteral("۱۲۰٬۰۰۰ تومان"), fraction, QStringLiteral("۴ سفارش"), host);
        const BarRow::Parts parts = row.partsAt(400);
        EXPECT_EQ(parts.fill.width(), filled) << fraction;
        // An empty fill has no edge worth comparing, so only real fills are checked.
        if (filled > 0)
            EXPECT_EQ(parts.fill.right(), parts.track.right()) << fraction;
        EXPECT_LT(parts.caption.bottom(), parts.track.top());
        EXPECT_EQ(row.heightForWidth(400), parts.height);
    }
}
