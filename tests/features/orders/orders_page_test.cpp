/*
 * Drives the orders page the way a user does, against a primary and a fallback server run by the
 * fixture, and checks the query builder beneath it. The first two tests need no page: they turn
 * filters into a query and count the active ones. The others open the page, act on it, wait until
 * loading and requests are over, and compare the latest /orders request with the rows shown.
 * Answers are scripted or held before the action that asks for them, which makes failures and late
 * arrivals repeatable.
 */
#include "features/orders/orders_page.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/new_order_alert.h"
#include "core/orders/order_alert_prefs.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_filter_button.h"
#include "core/widgets/app_filter_sheet.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/shamsi_date_picker.h"
#include "features/orders/order_detail_page.h"
#include "core/widgets/routes.h"
#include "features/orders/order_list_query.h"
#include "seed_routes.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace orvanta::orders;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

using Pairs = QList<std::pair<QString, QString>>;

// Joins the pairs in their given order and without percent-encoding, so the expected strings below
// fix the order of the parameters as well as their values.
QString q(const Query& query)
{
    QStringList parts;
    for (const auto& [key, value] : query)
        parts << key + QLatin1Char('=') + value;
    return parts.join(QLatin1Char('&'));
}

TEST(OrderListQueryTest, FiltersSortsAndRanges)
{
    // A fixed day keeps the expected ranges independent of the clock.
    const QDate today(2026, 12, 3);
    struct Case
    {
        const char* name;
        std::function<void(OrderListFilters&)> set;
        QString query;
    };
    // Ranges include both ends: 7 days back from 3 December start on 27 November, six days
    // earlier, and 30 days start on 4 November, 29 days earlier. One custom date is enough to set
    // the preset aside, and the other end then stays open.
    const Case cases[] = {
        {"defaults still send sort and per_page", [](OrderListFilters&) {}, QStringLiteral("page=1&per_page=20&sort=newest")},
        {"white-space search sends no q", [](OrderListFilters& f) { f.search = QStringLiteral("   "); },
         QStringLiteral("page=1&per_page=20&sort=newest")},
        {"search in Persian digits goes as ASCII", [](OrderListFilters& f) { f.search = QStringLiteral("۰۹۱۲"); },
         QStringLiteral("page=1&per_page=20&sort=newest&q=0912")},
        {"queue wins over status", [](OrderListFilters& f) { f.queue = QStringLiteral("unshipped"); f.status = QStringLiteral("paid"); },
         QStringLiteral("page=1&per_page=20&sort=newest&queue=unshipped")},
        {"status", [](OrderListFilters& f) { f.status = QStringLiteral("paid"); }, QStringLiteral("page=1&per_page=20&sort=newest&status=paid")},
        {"channel and customer", [](OrderListFilters& f) { f.channel = QStringLiteral("bale"); f.customerId = 42; },
         QStringLiteral("page=1&per_page=20&sort=newest&channel=bale&customer_id=42")},
        {"oldest", [](OrderListFilters& f) { f.sort = OrderSort::Oldest; }, QStringLiteral("page=1&per_page=20&sort=oldest")},
        {"total desc", [](OrderListFilters& f) { f.sort = OrderSort::TotalDesc; }, QStringLiteral("page=1&per_page=20&sort=total_desc")},
        {"total asc", [](OrderListFilters& f) { f.sort = OrderSort::TotalAsc; }, QStringLiteral("page=1&per_page=20&sort=total_asc")},
        {"today", [](OrderListFilters& f) { f.timePreset = OrderTimePreset::Today; },
         QStringLiteral("page=1&per_page=20&sort=newest&from=2026-12-03&to=2026-12-03")},
        {"7 days reach into the previous month", [](OrderListFilters& f) { f.timePreset = OrderTimePreset::Days7; },
         QStringLiteral("page=1&per_page=20&sort=newest&from=2026-11-27&to=2026-12-03")},
        {"30 days", [](OrderListFilters& f) { f.timePreset = OrderTimePreset::Days30; },
         QStringLiteral("page=1&per_page=20&sort=newest&from=2026-11-04&to=2026-12-03")},
        {"custom start only, preset not consulted",
         [](OrderListFilters& f) { f.fromDate = QDate(2026, 3, 21); f.timePreset = OrderTimePreset::Today; },
         QStringLiteral("page=1&per_page=20&sort=newest&from=2026-03-21")},
        {"custom end only", [](OrderListFilters& f) { f.toDate = QDate(2027, 1, 5); }, QStringLiteral("page=1&per_page=20&sort=newest&to=2027-01-05")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh defaults, so nothing set by one carries over into the next.
        OrderListFilters filters;
        c.set(filters);
        EXPECT_EQ(q(orderListQuery(filters, 1, today)), c.query);
    }
    OrderListFilters filters;
    // The page number is passed in separately; it is not part of the filters.
    EXPECT_EQ(q(orderListQuery(filters, 7, today)), QStringLiteral("page=7&per_page=20&sort=newest"));
}

TEST(OrderListQueryTest, ActiveFilterCount)
{
    OrderListFilters f;
    EXPECT_FALSE(f.hasActive());
    EXPECT_EQ(f.activeCount(), 0);
    f.queue = QStringLiteral("unpaid");
    f.status = QStringLiteral("paid"); // one for the two together
    f.fromDate = QDate(2026, 1, 1);
    f.toDate = QDate(2026, 2, 1); // one for the range
    // Four fields are set but they count as two: queue with status, and start with end.
    EXPECT_EQ(f.activeCount(), 2);
    f.search = QStringLiteral("x");
    f.channel = QStringLiteral("bale");
    f.customerId = 1;
    f.timePreset = OrderTimePreset::Days7;
    // Search, channel, customer and preset add one each to the two above. The preset counts here
    // even though a custom range keeps it out of the query.
    EXPECT_EQ(f.activeCount(), 6);
    EXPECT_TRUE(f.hasActive());
}

// Counts the sounds played. It lives outside the fixture so that a lambda without captures can
// reach it, and therefore has to be set back to 0 for each test.
int g_sounds = 0;

class OrdersPageTest : public test::PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        g_sounds = 0;
        // The cache outlives a single test, so a sound switch turned off in one would otherwise
        // still be off in the next.
        OrderAlertPrefs::resetCacheForTesting();
        OrderAlertPrefs::setSoundPlayer([] { ++g_sounds; });
        signIn();
    }

    void TearDown() override
    {
        // The page goes first and the requests it left running finish while
        // the session still lives: the client must not be gone under them.
        navigator->setRoot(new QWidget);
        // EXPECT and not ASSERT: an ASSERT would return here and leave the sound player and the
        // base fixture's teardown undone.
        EXPECT_TRUE(waitForIdle());
        OrderAlertPrefs::setSoundPlayer(nullptr);
        OrderAlertPrefs::resetCacheForTesting();
        PageTest::TearDown();
    }

    // Shows a new page and returns once its first list is in and no request is running. A test
    // that holds back the first answer can't use this, since the wait would not end in time.
    OrdersPage* open(OrdersPage::Options options = {})
    {
        page = show(new OrdersPage(*session, options));
        settle();
        return page;
    }

    // The latest list is shown (an older answer may still be held).
    void loaded() { ASSERT_TRUE(test::waitUntil([&] { return !page->isLoading() && !page->isLoadingMore(); })); }
    // loaded() looks at the page alone and may be satisfied while an overtaken request still runs;
    // waitForIdle() covers those as well. An ASSERT in these helpers ends the helper and not the
    // test that called it.
    void settle()
    {
        loaded();
        ASSERT_TRUE(waitForIdle());
    }

    // The query of the latest list request.
    QMap<QString, QString> lastQuery() const
    {
        // Requests to both servers are looked at, since the client may have moved to the fallback.
        // With no request yet the map stays empty, and value() then gives an empty string.
        const auto requests = sentToEither("/orders");
        QMap<QString, QString> query;
        if (!requests.empty()) {
            for (const auto& [key, value] : requests.back().query)
                query.insert(QString::fromStdString(key), QString::fromStdString(value));
        }
        return query;
    }

    // The number includes the load that opened the page, so tests note it before an action and
    // compare afterwards.
    size_t listRequests() const { return sentToEither("/orders").size(); }

    int rowCount() const { return page->list()->records()->rowCount(); }

    // Clicks a row of the list where it is painted.
    void clickRow(int row, Qt::MouseButton button = Qt::LeftButton)
    {
        // The row has to be in view first; the centre of a row that is scrolled away lies outside
        // the viewport and the click would miss it.
        page->list()->scrollToRow(row);
        QTest::mouseClick(page->list()->viewport(), button, {}, page->list()->rowRect(row).center());
    }

    long long storeCount(long long storeId)
    {
        // The server's data is shared with its request handling, so it is read under the server's
        // mutex.
        std::lock_guard lock(primary->mutex());
        long long n = 0;
        for (const Json& o : primary->data()["orders"])
            n += o.value("store_id", 0LL) == storeId ? 1 : 0;
        return n;
    }

    // The ids in the order the page holds them. A record without an id gives 0.
    std::vector<qint64> ids() const
    {
        std::vector<qint64> out;
        for (const auto& o : page->orders())
            out.push_back(o.value("id", qint64(0)));
        return out;
    }

    // Builds a list answer without any paging keys, unless extra brings them. The rows are all of
    // channel "manual" and status "pending", so they stand out in a list filtered for something
    // else.
    static Json listOf(std::initializer_list<long long> ids, Json extra = Json::object())
    {
        Json data = Json::array();
        for (long long id : ids)
            data.push_back(Json{{"id", id}, {"status", "pending"}, {"channel", "manual"}, {"total", 1000}});
        Json body = Json{{"data", data}};
        for (auto& [k, v] : extra.items())
            body[k] = v;
        return body;
    }

    // The page shown last. It is not owned here: it goes when TearDown gives the navigator another
    // root.
    OrdersPage* page = nullptr;
};

TEST_F(OrdersPageTest, LoadsTheFirstPageWithItsSummary)
{
    open();
    EXPECT_EQ(page->orders().size(), 20u);
    EXPECT_EQ(page->total(), storeCount(1));
    // Adding 19 before dividing by 20 rounds up: 20 orders make one page, 21 make two.
    EXPECT_EQ(page->lastPage(), int((storeCount(1) + 19) / 20));
    EXPECT_EQ(rowCount(), 20);
    EXPECT_EQ(page->summaryLabel()->text(),
              AppFormatters::integer(storeCount(1)) + QStringLiteral(" سفارش · ") + QStringLiteral("جدیدترین"));
    EXPECT_EQ(lastQuery().value(QStringLiteral("sort")), QStringLiteral("newest"));
    EXPECT_FALSE(page->chipsRow()->isVisibleTo(page));
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("سفارش\u200Cها"));
    // Every record belongs to the current store, newest first.
    const auto& orders = page->orders();
    // The times are compared as text, which gives the order in time as long as they share one ISO
    // form.
    for (size_t i = 1; i < orders.size(); ++i)
        EXPECT_GE(orders[i - 1]["created_at"].get<std::string>(), orders[i]["created_at"].get<std::string>());
}

TEST_F(OrdersPageTest, FilterChangesReloadWithTheirQuery)
{
    open({.initialQueue = QStringLiteral("unshipped")});
    EXPECT_EQ(lastQuery().value(QStringLiteral("queue")), QStringLiteral("unshipped"));
    // The "unshipped" queue holds orders that are paid and not yet sent on, so a single status is
    // expected.
    for (const auto& o : page->orders())
        EXPECT_EQ(o["status"], "paid");

    // Queue and status exclude each other: choosing a status drops the queue, and choosing a queue
    // further down drops the status.
    page->chooseStatus(QStringLiteral("paid"));
    settle();
    EXPECT_EQ(lastQuery().value(QStringLiteral("status")), QStringLiteral("paid"));
    EXPECT_FALSE(lastQuery().contains(QStringLiteral("queue")));

    page->chooseQueue(QStringLiteral("unpaid"));
    settle();
    EXPECT_EQ(lastQuery().value(QStringLiteral("queue")), QStringLiteral("unpaid"));
    EXPECT_FALSE(lastQuery().contains(QStringLiteral("status")));
    for (const auto& o : page->orders())
        EXPECT_TRUE(o["status"] == "pending" || o["status"] == "confirmed");

    // The same sort or channel again sends nothing.
    const size_t before = listRequests();
    page->chooseSort(OrderSort::Newest);
    page->chooseChannel(std::nullopt);
    // A request sent by mistake would need a moment to arrive, so the count is compared once the
    // client is idle.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(listRequests(), before);

    page->chooseChannel(QStringLiteral("bale"));
    settle();
    for (const auto& o : page->orders())
        EXPECT_EQ(o["channel"], "bale");
    page->chooseSort(OrderSort::TotalDesc);
    settle();
    EXPECT_EQ(lastQuery().value(QStringLiteral("sort")), QStringLiteral("total_desc"));
    // The two are the queue and the channel. The sort is changed as well but does not count as a
    // filter.
    EXPECT_EQ(page->filterButton()->activeCount(), 2);
    EXPECT_TRUE(page->chipsRow()->isVisibleTo(page));

    // Deleting the channel chip clears it and reloads.
    QWidget* chips = page->chipsRow();
    QList<QToolButton*> deletes = chips->findChildren<QToolButton*>(QStringLiteral("chipDelete"));
    ASSERT_EQ(deletes.size(), 2);
    // The chips stand in the order queue, channel, so the last delete button belongs to the
    // channel.
    deletes.last()->click();
    // The click may take effect a little later. Without this wait, settle() could find an idle
    // page and return before the reload has begun.
    ASSERT_TRUE(test::waitUntil([&] { return !page->filters().channel.has_value(); }));
    settle();
    EXPECT_FALSE(lastQuery().contains(QStringLiteral("channel")));
}

TEST_F(OrdersPageTest, SearchIsAppliedOnSubmitOnly)
{
    open();
    const size_t before = listRequests();
    // Setting the text alone must send nothing. The spaces around the name are there to show that
    // submitting trims it.
    page->searchField()->setText(QStringLiteral("  مریم  "));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(listRequests(), before);
    // Emitting the signal stands in for the Enter key and needs no keyboard focus.
    emit page->searchField()->returnPressed();
    settle();
    EXPECT_EQ(page->filters().search, QStringLiteral("مریم"));
    EXPECT_EQ(lastQuery().value(QStringLiteral("q")), QStringLiteral("مریم"));
    ASSERT_FALSE(page->orders().empty());
    for (const auto& o : page->orders())
        EXPECT_NE(o["customer"]["name"].get<std::string>().find("مریم"), std::string::npos);

    page->searchField()->setText(QStringLiteral("zzzz-none"));
    page->submitSearch();
    settle();
    // body() is the widget now shown in place of the list. The cast gives null if it is another
    // kind, so the ASSERT has to come before its label is read.
    auto* empty = qobject_cast<AppEmptyState*>(page->body());
    ASSERT_NE(empty, nullptr);
    // The wording speaks of filters; a store that has no orders at all shows another message.
    EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("سفارشی با این فیلترها پیدا نشد."));

    // Clearing empties the field and reloads in one step, with no separate submit.
    page->clearSearch();
    settle();
    EXPECT_TRUE(page->searchField()->text().isEmpty());
    EXPECT_FALSE(lastQuery().contains(QStringLiteral("q")));
}

TEST_F(OrdersPageTest, PagesUpToTheEndAndNoFurther)
{
    open({.initialQueue = QStringLiteral("unshipped")});
    const qint64 total = page->total();
    // With 20 orders or fewer the loop below would not run and the test would show nothing.
    ASSERT_GT(total, 20);
    while (page->page() < page->lastPage()) {
        const int before = page->page();
        test::run(page->loadMore());
        // An ASSERT, because a page that fails to advance would keep the loop going forever.
        ASSERT_EQ(page->page(), before + 1);
        EXPECT_EQ(lastQuery().value(QStringLiteral("page")), QString::number(before + 1));
        EXPECT_EQ(lastQuery().value(QStringLiteral("queue")), QStringLiteral("unshipped"));
    }
    // The total was taken from the first answer, and the rows gathered page by page have to add up
    // to it.
    EXPECT_EQ(qint64(page->orders().size()), total);
    EXPECT_EQ(rowCount(), total);
    const size_t before = listRequests();
    // On the last page loadMore() finishes without sending a request.
    test::run(page->loadMore());
    EXPECT_EQ(listRequests(), before);
    // No id twice across the pages.
    auto all = ids();
    // Sorting brings equal ids next to each other, which is where adjacent_find looks for them.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST_F(OrdersPageTest, MissingPagingKeysFallBackToWhatArrived)
{
    // This answer holds data and nothing else, so the total of 3 comes from counting the rows and
    // the last page falls back to 1.
    primary->script("GET", "/orders", Reply::json(listOf({5, 4, 3})), 1);
    open();
    EXPECT_EQ(page->lastPage(), 1);
    EXPECT_EQ(page->total(), 3);
    const size_t before = listRequests();
    test::run(page->loadMore());
    EXPECT_EQ(listRequests(), before);

    // A failed next page keeps the rows and tells why. The failure is scripted
    // before the reload (the newest script wins, so the reload still takes its
    // page), on both servers: the list may ask for the next page itself as soon
    // as the reload shows its end, and a failed page may be asked of the
    // fallback too.
    primary->script("GET", "/orders", Reply::error(500, "خطای سرور"));
    fallback->script("GET", "/orders", Reply::error(500, "خطای سرور"));
    primary->script("GET", "/orders", Reply::json(listOf({9, 8}, Json{{"last_page", 2}, {"total", 4}})), 1);
    test::run(page->reloadAndWait(LoadMode::quiet));
    // The list may have asked for more itself as the end came into view; then
    // this call finds a page on its way and returns: the failure tells later.
    test::run(page->loadMore());
    EXPECT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("خطای سرور"); }));
    // The page number moves on success only, so after the failure it still names the last page
    // that arrived, and the rows 9 and 8 stay.
    EXPECT_EQ(page->page(), 1);
    EXPECT_EQ(ids(), (std::vector<qint64>{9, 8}));
}

// Every number of the list answer out of range (ids, totals, paging): the
// list shows what arrived, its paging read as absent.
TEST_F(OrdersPageTest, NumbersOutOfRangeReadAsAbsent)
{
    // Rewriting a whole answer takes the local backend a while under the
    // sanitizers: more than the usual attempt limit.
    ScopedTimings patient([] {
        AppTimings t = AppTimings::current();
        t.apiAttemptLimit = std::chrono::seconds(20);
        return t;
    }());
    for (const char* wild : {"1e300", "-1", "\"NaN\"", "9223372036854775808", "1.5"}) {
        SCOPED_TRACE(wild);
        // Scripted for one request, so each round of the loop gets its own damaged answer for the
        // page it opens.
        primary->script("GET", "/orders", Reply::wildNumbers(wild), 1);
        open();
        ASSERT_FALSE(page->orders().empty());
        // With the total unreadable, the page counts the records that arrived instead.
        EXPECT_EQ(page->total(), qint64(page->orders().size()));
        EXPECT_EQ(page->lastPage(), 1);
        // The ids are unreadable too, yet each record keeps a row of its own instead of being
        // dropped or merged with the others.
        EXPECT_EQ(page->list()->records()->rowCount(), int(page->orders().size()));
    }
}

TEST_F(OrdersPageTest, LateAnswersNeverReplaceANewerList)
{
    // A first page that answers late, overtaken by a filter change.
    primary->script("GET", "/orders", Reply::json(listOf({999}, Json{{"total", 1}, {"last_page", 1}})), 1);
    auto firstPage = primary->hold("GET", "/orders");
    // Shown without open(), which would wait for the answer being held.
    page = show(new OrdersPage(*session));
    // The filter may change only after the first request has reached the server; otherwise there
    // would be no older answer to come in late.
    ASSERT_TRUE(test::waitUntil([&] { return firstPage->arrived() == 1; }));
    page->chooseChannel(QStringLiteral("bale"));
    // loaded() and not settle(): the held request keeps the client from becoming idle, while the
    // newer list is already complete.
    loaded();
    firstPage->release();
    ASSERT_TRUE(waitForIdle());
    ASSERT_FALSE(page->orders().empty());
    // The late answer holds order 999 of channel "manual", which would fail this check if it
    // replaced the list.
    for (const auto& o : page->orders())
        EXPECT_EQ(o["channel"], "bale");

    // A next page that answers after a new first page started is not appended.
    page->chooseChannel(std::nullopt);
    settle();
    primary->script("GET", "/orders", Reply::json(listOf({777, 776}, Json{{"total", 99}, {"last_page", 5}})), 1);
    auto nextPage = primary->hold("GET", "/orders");
    // The task starts running at once, so isLoadingMore() is already true on the next line. It is
    // not awaited, as its answer is being held.
    auto more = page->loadMore();
    ASSERT_TRUE(page->isLoadingMore());
    ASSERT_TRUE(test::waitUntil([&] { return nextPage->arrived() == 1; }));
    page->chooseStatus(QStringLiteral("cancelled"));
    loaded();
    nextPage->release();
    ASSERT_TRUE(waitForIdle());
    // The overtaken answer said five pages and 99 orders; none of that may reach the new list. The
    // loading flag has to be down as well, although the page it stood for was never appended.
    EXPECT_EQ(page->page(), 1);
    EXPECT_FALSE(page->isLoadingMore());
    for (const auto& o : page->orders())
        EXPECT_EQ(o["status"], "cancelled");
    const auto shown = ids();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 777), 0);
}

TEST_F(OrdersPageTest, FailedLoadShowsTheErrorAndRetries)
{
    // Both servers fail, since a request refused by the primary may be tried on the fallback. Each
    // fails just once, so the retry further down gets the real list.
    primary->script("GET", "/orders", Reply::error(503, "سرویس در دسترس نیست"), 1);
    fallback->script("GET", "/orders", Reply::error(503, "سرویس در دسترس نیست"), 1);
    open();
    ASSERT_TRUE(page->error().has_value());
    auto* error = qobject_cast<AppErrorState*>(page->body());
    ASSERT_NE(error, nullptr);
    // After a failed first load there is no count to show, so the summary is hidden instead of
    // showing zero.
    EXPECT_FALSE(page->summaryLabel()->isVisibleTo(page));
    error->retryButton()->click();
    settle();
    EXPECT_FALSE(page->error().has_value());
    EXPECT_EQ(page->orders().size(), 20u);
}

TEST_F(OrdersPageTest, EmptyStoreShowsZeroAndTheEmptyState)
{
    primary->script("GET", "/orders", Reply::json(Json{{"data", Json::array()}, {"total", 0}, {"last_page", 1}}), 1);
    open();
    // An empty answer is not an error: the summary stays and shows a zero in Persian digits.
    EXPECT_EQ(page->summaryLabel()->text(), QStringLiteral("۰ سفارش · جدیدترین"));
    auto* empty = qobject_cast<AppEmptyState*>(page->body());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("هنوز سفارشی ثبت نشده است."));
    // The channels page is not here yet: no dead button.
    EXPECT_EQ(empty->actionButton(), nullptr);
    // With no rows there is nothing to select.
    EXPECT_FALSE(page->selectButton()->isEnabled());

    // With the area installed, the action opens it.
    Routes::addPage(RouteId::channelsHub, [](const RouteArgs&) -> QWidget* {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("channels"));
        return w;
    });
    // The answer leaves out last_page this time, which an empty list has to cope with as well.
    primary->script("GET", "/orders", Reply::json(Json{{"data", Json::array()}, {"total", 0}}), 1);
    test::run(page->reloadAndWait());
    // The reload may have built a new body, so the widget is fetched again rather than using the
    // earlier pointer.
    empty = qobject_cast<AppEmptyState*>(page->body());
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->actionButton(), nullptr);
    EXPECT_EQ(empty->actionButton()->text(), QStringLiteral("اتصال کانال فروش"));
    empty->actionButton()->click();
    EXPECT_EQ(navigator->currentPage()->objectName(), QStringLiteral("channels"));
}

TEST_F(OrdersPageTest, SelectionPrintsSortedIdsAndFollowsReloads)
{
    open();
    EXPECT_FALSE(page->selectButton()->isVisibleTo(page)); // no print sheets yet
    QList<qint64> printed;
    int sheets = 0;
    // Stands in for a print sheet: it notes the ids it was given and finishes at once. It must
    // receive a list of ids and no single record.
    const auto sheet = [&](RouteArgs args) -> QCoro::Task<QVariant> {
        printed = args.ids;
        ++sheets;
        EXPECT_FALSE(args.record.has_value());
        co_return QVariant();
    };
    Routes::addSheet(RouteId::printLabels, sheet);
    Routes::addSheet(RouteId::printInvoices, sheet);
    test::run(page->reloadAndWait());
    ASSERT_TRUE(page->selectButton()->isVisibleTo(page));
    page->selectButton()->click();
    EXPECT_TRUE(page->isSelectMode());
    // Select mode starts with nothing chosen, so printing is off until the first row is picked.
    EXPECT_FALSE(page->printLabelsButton()->isEnabled());
    const auto shown = ids();
    // Picked out of order on purpose, so that the sorted list expected below can't come from the
    // order of the clicks.
    for (qint64 id : {shown[5], shown[1], shown[9]})
        page->toggleSelected(id);
    EXPECT_EQ(page->selectedIds().size(), 3);
    EXPECT_TRUE(page->printLabelsButton()->isEnabled());
    test::run(page->printSelectedLabels());
    QList<qint64> expected{shown[5], shown[1], shown[9]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(printed, expected);
    // Printing leaves the selection mode on, so the same orders can go to the other sheet next.
    EXPECT_TRUE(page->isSelectMode());

    // A tap toggles in select mode; a long press changes nothing.
    clickRow(2);
    EXPECT_TRUE(page->selectedIds().contains(shown[2]));

    // A reload keeps only ids still on the first page.
    page->chooseStatus(QStringLiteral("cancelled"));
    settle();
    EXPECT_TRUE(page->selectedIds().isEmpty() || page->orders().size() > 0);
    const auto now = ids();
    // A chosen id that is no longer listed must be dropped, or an order that can't be seen would
    // be printed.
    for (qint64 id : page->selectedIds())
        EXPECT_NE(std::find(now.begin(), now.end(), id), now.end());

    // Cancelling does two things: it leaves the mode and also empties the selection, so the next
    // one starts clean.
    page->cancelSelectButton()->click();
    EXPECT_FALSE(page->isSelectMode());
    EXPECT_TRUE(page->selectedIds().isEmpty());
}

TEST_F(OrdersPageTest, SoundSwitchSavesAndPlays)
{
    open();
    EXPECT_TRUE(page->isSoundOn());
    // The tooltip names what a click will do, not the present state, so it speaks of muting while
    // the sound is on.
    EXPECT_EQ(page->soundButton()->toolTip(), QStringLiteral("قطع صدای سفارش جدید"));
    page->soundButton()->click();
    EXPECT_FALSE(page->isSoundOn());
    EXPECT_FALSE(OrderAlertPrefs::isSoundEnabled());
    // Read from the stored preferences and not through the cache. Comparing with an optional tells
    // a saved "off" from a value that was never saved.
    EXPECT_EQ(prefs.boolean(QString::fromLatin1(OrderAlertPrefs::prefKey)), std::optional<bool>(false));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("صدای سفارش جدید خاموش شد"));
    // Turning the sound off is silent; turning it on again below plays it once.
    EXPECT_EQ(g_sounds, 0);
    page->soundButton()->click();
    EXPECT_TRUE(OrderAlertPrefs::isSoundEnabled());
    EXPECT_EQ(g_sounds, 1);
    EXPECT_EQ(page->soundButton()->toolTip(), QStringLiteral("قطع صدای سفارش جدید"));
}

TEST_F(OrdersPageTest, ANewOrderReloadsTheListQuietly)
{
    open();
    NewOrderAlert* alert = page->newOrderAlert();
    ASSERT_TRUE(alert->isRunning());
    // The alert needs a latest id to compare with. An order added before that could become the
    // starting point and raise no notice.
    ASSERT_TRUE(test::waitUntil([&] { return alert->latestId().has_value(); }));
    const Json added = devserver::addGeneratedOrder(*primary, 1);
    const size_t before = listRequests();
    // The check is run by hand so that the test does not depend on the alert's own timing.
    test::run(alert->checkForNewOrders());
    // The reload follows on its own, so the wait asks for a new request, a finished load and the
    // new order in front. The check for an empty list has to come before front().
    ASSERT_TRUE(test::waitUntil([&] { return listRequests() > before && !page->isLoading() && !ids().empty() && ids().front() == added["id"]; }));
    EXPECT_EQ(snackBars->lastShown(), NewOrderAlert::noticeText());
    EXPECT_EQ(g_sounds, 1);
    EXPECT_EQ(page->total(), storeCount(1));
}

TEST_F(OrdersPageTest, AnotherStoreResetsTheFiltersButNotTheCustomer)
{
    // The customer is given when the page is opened and so belongs to the page itself; the
    // channel, preset and sort below are choices made on it.
    open({.customerId = 105});
    page->chooseChannel(QStringLiteral("telegram"));
    page->choosePreset(OrderTimePreset::Days30);
    page->chooseSort(OrderSort::Oldest);
    settle();
    selectStore(2);
    // Hiding and showing stands for leaving the page and coming back, the point at which it has to
    // take up the other store.
    page->hide();
    page->show();
    settle();
    EXPECT_FALSE(page->filters().channel.has_value());
    EXPECT_EQ(page->filters().timePreset, OrderTimePreset::All);
    EXPECT_EQ(page->filters().sort, OrderSort::Newest);
    EXPECT_EQ(page->filters().customerId, 105);
    // The store travels in a request header and not in the query, so the filters alone would not
    // show a list loaded for the wrong store.
    EXPECT_EQ(sentToEither("/orders").back().header("x-store-id"), std::optional<std::string>("2"));
    for (const auto& o : page->orders())
        EXPECT_EQ(o["store_id"], 2);
}

TEST_F(OrdersPageTest, FilterSheetAppliesAChoiceAndCloses)
{
    open({.initialQueue = QStringLiteral("unshipped")});
    // The sheet on screen (a closed one is deleted later).
    AppFilterSheetContent* content = nullptr;
    // Besides answering, this points content at the visible sheet. A closed sheet may linger until
    // it is deleted, so it has to run again before content is used for a sheet opened later.
    auto sheetShown = [&] {
        content = nullptr;
        for (auto* c : root->findChildren<AppFilterSheetContent*>())
            if (c->isVisible())
                content = c;
        return content != nullptr;
    };
    // The sheet's task ends when the sheet does, so it is kept and not awaited; awaiting it here
    // would block the clicks below.
    auto sheet = page->openFilters();
    ASSERT_TRUE(test::waitUntil(sheetShown));
    auto* paid = content->findChild<QPushButton*>(QStringLiteral("status_paid"));
    auto* unshipped = content->findChild<QPushButton*>(QStringLiteral("queue_unshipped"));
    ASSERT_NE(paid, nullptr);
    // The sheet opens with the page's current filters marked.
    EXPECT_TRUE(unshipped->isChecked());
    EXPECT_FALSE(paid->isChecked());
    paid->click();
    settle();
    EXPECT_EQ(page->filters().status, QStringLiteral("paid"));
    // Status and queue exclude each other in the sheet just as they do on the page.
    EXPECT_FALSE(page->filters().queue.has_value());
    ASSERT_TRUE(test::waitUntil([&] { return !sheetShown(); }));

    // The active queue chosen again clears it.
    page->chooseQueue(QStringLiteral("unpaid"));
    settle();
    auto again = page->openFilters();
    ASSERT_TRUE(test::waitUntil(sheetShown));
    // The queue is already active, so this click works as a toggle and clears it.
    content->findChild<QPushButton*>(QStringLiteral("queue_unpaid"))->click();
    settle();
    EXPECT_FALSE(page->filters().queue.has_value());
}

TEST_F(OrdersPageTest, CustomJalaliDateIsSentAsItsGregorianDay)
{
    open();
    // A preset is set first to show that a custom date takes it back to All.
    page->choosePreset(OrderTimePreset::Days7);
    settle();
    // True asks for the start of the range, false for its end, as the second half of the test
    // does.
    auto pick = page->pickCustomDate(true);
    ShamsiDatePickerDialog* picker = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (picker = root->findChild<ShamsiDatePickerDialog*>()) != nullptr && picker->isVisible(); }));
    picker->dayCell(1)->click();
    // Read from the picker before it is confirmed, so the expected day follows whatever month it
    // shows. The conversion to a Gregorian date is the one the query must carry.
    const QDate expected = picker->state().selectedDate().toDate();
    picker->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return page->filters().fromDate.has_value(); }));
    settle();
    EXPECT_EQ(page->filters().timePreset, OrderTimePreset::All);
    EXPECT_EQ(lastQuery().value(QStringLiteral("from")), expected.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_FALSE(lastQuery().contains(QStringLiteral("to")));
    const QLabel* chip = page->chipsRow()->findChild<QLabel*>(QStringLiteral("chipText"));
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->text().startsWith(QStringLiteral("تاریخ: ")));
    // With no end date the chip leaves that side open with dots.
    EXPECT_TRUE(chip->text().endsWith(QStringLiteral(" تا ...")));

    // A cancelled picker changes nothing.
    const size_t before = listRequests();
    auto cancel = page->pickCustomDate(false);
    // The first picker may still exist although it is hidden, so the search goes by visibility and
    // not by the first one found.
    ASSERT_TRUE(test::waitUntil([&] {
        for (auto* p : root->findChildren<ShamsiDatePickerDialog*>())
            if (p->isVisible())
                return (picker = p) != nullptr;
        return false;
    }));
    picker->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !picker->isVisible(); }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(listRequests(), before);
    EXPECT_FALSE(page->filters().toDate.has_value());
}

TEST_F(OrdersPageTest, ScrollingToTheEndAsksForTheNextPageOnce)
{
    // The requests are counted on the primary: a slow answer must not move
    // the client to the fallback half-way, nor run into the attempt limit.
    ScopedTimings patient([] {
        AppTimings t = AppTimings::current();
        t.apiAttemptLimit = std::chrono::seconds(20);
        return t;
    }());
    open();
    // The test goes on to page 3, so two pages would not be enough.
    ASSERT_GT(page->lastPage(), 2);
    QScrollBar* bar = page->list()->verticalScrollBar();
    ASSERT_TRUE(test::waitUntil([&] { return bar->maximum() > 0; }));
    const size_t before = listRequests();
    // Kept to tell later when the new rows have been laid out, since only then does the scroll
    // range grow.
    const int firstEnd = bar->maximum();
    bar->setValue(bar->maximum());
    // Reaching the end asks for the page within setValue() itself, so no waiting is needed here.
    ASSERT_TRUE(page->isLoadingMore());
    // Moving about the end while the page is on its way asks for nothing more.
    bar->setValue(bar->maximum() - 100);
    bar->setValue(bar->maximum());
    settle();
    // The extra scrolling above added no request: one more than before, and 20 + 20 rows.
    ASSERT_EQ(listRequests(), before + 1);
    EXPECT_EQ(lastQuery().value(QStringLiteral("page")), QStringLiteral("2"));
    EXPECT_EQ(rowCount(), 40);
    // The next end, once the new rows are laid out, asks for the next page.
    ASSERT_TRUE(test::waitUntil([&] { return bar->maximum() > firstEnd; }));
    bar->setValue(bar->maximum());
    settle();
    EXPECT_EQ(listRequests(), before + 2);
    EXPECT_EQ(lastQuery().value(QStringLiteral("page")), QStringLiteral("3"));
}

TEST_F(OrdersPageTest, HoldingARowStartsSelectingWithIt)
{
    open();
    const auto sheet = [](RouteArgs) -> QCoro::Task<QVariant> { co_return QVariant(); };
    // Selecting is there for printing, so the sheets have to be installed before a hold can start
    // it.
    Routes::addSheet(RouteId::printLabels, sheet);
    Routes::addSheet(RouteId::printInvoices, sheet);
    test::run(page->reloadAndWait());
    const qint64 third = page->list()->records()->idAt(2).value_or(0);
    const QPoint at = page->list()->rowRect(2).center();
    // A long press and a right click both reach the list as a context menu event, so sending one
    // to the viewport covers the gesture without real waiting.
    QContextMenuEvent right(QContextMenuEvent::Mouse, at, page->list()->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(page->list()->viewport(), &right);
    EXPECT_TRUE(page->isSelectMode());
    EXPECT_TRUE(page->list()->isCheckMode());
    // The row that was held is chosen straight away, not just the mode switched on.
    EXPECT_EQ(page->selectedIds(), (QSet<qint64>{third}));
    EXPECT_TRUE(page->printLabelsButton()->isEnabled());
    // Ctrl+click adds another; the count in the bar follows.
    const qint64 fifth = page->list()->records()->idAt(4).value_or(0);
    page->list()->scrollToRow(4);
    // Holding Ctrl must add to the selection; the row chosen first stays in it.
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, Qt::ControlModifier, page->list()->rowRect(4).center());
    EXPECT_EQ(page->selectedIds(), (QSet<qint64>{third, fifth}));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("selectTitle"))->text(), QStringLiteral("۲ انتخاب\u200Cشده"));
}

// The select toolbar takes the place of the usual one at its height: a hold
// that starts selecting, and leaving it, move no row from under the pointer.
TEST_F(OrdersPageTest, SelectingMovesNoRow)
{
    const auto sheet = [](RouteArgs) -> QCoro::Task<QVariant> { co_return QVariant(); };
    Routes::addSheet(RouteId::printLabels, sheet);
    Routes::addSheet(RouteId::printInvoices, sheet);
    // A narrow and a wide window, as the toolbars may be laid out differently in each.
    for (const int width : {500, 1280}) {
        SCOPED_TRACE(width);
        resizeRoot(width, 700);
        open();
        RecordListView* list = page->list();
        // Measured in the window and not in the viewport: if a taller toolbar pushed the whole
        // list down, rowRect() alone would stay the same and hide it.
        const auto rowInWindow = [&] { return QRect(list->viewport()->mapTo(root.get(), list->rowRect(2).topLeft()), list->rowRect(2).size()); };
        const QRect before = rowInWindow();
        const QPoint at = list->rowRect(2).center();
        QContextMenuEvent hold(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &hold);
        ASSERT_TRUE(page->isSelectMode());
        // Layout changes are carried out by posted events, so these have to run before the row is
        // measured again.
        ASSERT_TRUE(test::drainEvents());
        EXPECT_EQ(rowInWindow(), before);
        page->cancelSelectButton()->click();
        ASSERT_FALSE(page->isSelectMode());
        ASSERT_TRUE(test::drainEvents());
        EXPECT_EQ(rowInWindow(), before);
    }
}

TEST_F(OrdersPageTest, LoadingShowsOneSpinner)
{
    open();
    const auto spinners = [&] {
        int shown = 0;
        for (ProgressRing* ring : root->findChildren<ProgressRing*>())
            shown += ring->isVisible() ? 1 : 0;
        return shown;
    };
    EXPECT_EQ(spinners(), 0);
    // Two reloads overlap on purpose and neither is awaited, so the spinner can be counted while
    // both are under way.
    auto first = page->reloadAndWait();
    auto second = page->reloadAndWait();
    EXPECT_EQ(spinners(), 1);
    // The overtaken reload must not leave its spinner behind either.
    settle();
    EXPECT_EQ(spinners(), 0);
}

TEST_F(OrdersPageTest, ALongSearchIsCutAndItsChipStaysInTheWindow)
{
    resizeRoot(500);
    open();
    page->searchField()->setText(QString(5000, QChar(u'ب')));
    page->submitSearch();
    settle();
    // The text is cut from 5000 characters to 200 before it is sent, and the chip's tooltip below
    // shows the same 200.
    EXPECT_EQ(lastQuery().value(QStringLiteral("q")).size(), 200);
    auto* text = page->chipsRow()->findChild<QLabel*>(QStringLiteral("chipText"));
    ASSERT_NE(text, nullptr);
    // The label is shortened further to fit the window; the whole search text is left to the
    // tooltip.
    EXPECT_TRUE(text->text().endsWith(QStringLiteral("…")));
    EXPECT_EQ(text->toolTip(), QStringLiteral("جستجو: ") + QString(200, QChar(u'ب')));
    auto* remove = page->chipsRow()->findChild<QToolButton*>(QStringLiteral("chipDelete"));
    // The delete button is what a long chip would push out of view, so its place is worked out in
    // the page's own coordinates.
    const QRect shown(remove->mapTo(page, QPoint(0, 0)), remove->size());
    EXPECT_TRUE(page->rect().contains(shown)) << shown.x() << "," << shown.width();
}

TEST_F(OrdersPageTest, TheSortMenuOpensUnderItsButtonInsideTheWindow)
{
    resizeRoot(500);
    // Right to left is the harder case for a narrow window, because the menu has to line up
    // without running over the edge.
    root->setLayoutDirection(Qt::RightToLeft);
    open();
    QToolButton* button = page->sortButton();
    button->click();
    QMenu* menu = page->sortMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    const QRect under(button->mapToGlobal(QPoint(0, 0)), button->size());
    const QRect window(root->mapToGlobal(QPoint(0, 0)), root->size());
    // QRect::bottom() is the last row of pixels inside the button, so the menu begins one below
    // it.
    EXPECT_EQ(menu->geometry().top(), under.bottom() + 1);
    EXPECT_TRUE(window.contains(menu->geometry())) << menu->geometry().x() << "," << menu->geometry().width();
    // The current sort is marked; another one reloads with it.
    ASSERT_EQ(menu->actions().size(), 4);
    // The entries have fixed places: the first is the default, newest, and the third is
    // total_desc.
    EXPECT_TRUE(menu->actions().at(0)->isChecked());
    menu->actions().at(2)->trigger();
    // trigger() runs the action without closing the menu as a real click would, so it is closed by
    // hand.
    menu->close();
    settle();
    EXPECT_EQ(lastQuery().value(QStringLiteral("sort")), QStringLiteral("total_desc"));
}

TEST_F(OrdersPageTest, OpeningAnOrderPushesItsPageAndReloadsOnReturn)
{
    open();
    // Read before the click, while the row is known to be the one about to be opened.
    const qint64 id = page->list()->records()->idAt(0).value_or(0);
    clickRow(0);
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<OrderDetailPage*>(navigator->currentPage()) != nullptr; }));
    EXPECT_EQ(qobject_cast<OrderDetailPage*>(navigator->currentPage())->orderId(), id);
    const size_t before = listRequests();
    navigator->pop();
    // The request is waited for first: right after pop() nothing may be running yet, and settle()
    // alone could return too early.
    ASSERT_TRUE(test::waitUntil([&] { return listRequests() > before; }));
    settle();
    EXPECT_EQ(page->orders().size(), 20u);
}

// Back from an order opened in the middle of the list, the list shows what it
// showed: the quiet reload keeps its place (another sort starts at the top).
TEST_F(OrdersPageTest, BackFromAnOrderTheListIsWhereItWas)
{
    // A low window makes sure that the list has to scroll to reach row 12.
    resizeRoot(1280, 640);
    open();
    RecordListView* list = page->list();
    ASSERT_GE(rowCount(), 15);
    clickRow(12);
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<OrderDetailPage*>(navigator->currentPage()) != nullptr; }));
    // Read with the order open, after clickRow() has scrolled to the row; this is the place the
    // list has to come back to.
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    const QRect shown = list->rowRect(12);
    const size_t before = listRequests();
    navigator->pop();
    ASSERT_TRUE(test::waitUntil([&] { return listRequests() > before; }));
    settle();
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(list->rowRect(12), shown);

    // Here the order of the rows changes, so keeping the old place would have no meaning and the
    // list starts at the top.
    page->chooseSort(OrderSort::TotalDesc);
    settle();
    ASSERT_GE(rowCount(), 15);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
}

// Back from an order opened on the list's third page, the reload brings back
// every page shown: the same rows at the same place, the order's row showing
// what changed while it was open.
TEST_F(OrdersPageTest, BackFromAnOrderBeyondTheFirstPageTheListIsWhereItWas)
{
    resizeRoot(1280, 640);
    open();
    RecordListView* list = page->list();
    QScrollBar* bar = list->verticalScrollBar();
    while (rowCount() < 60) {
        const int rows = rowCount();
        // The rows that came are laid out before the end moves past them.
        ASSERT_TRUE(test::waitUntil([&] { return bar->maximum() > bar->value(); }));
        bar->setValue(bar->maximum());
        // Both conditions matter: the new rows have to be there, and the page must be ready to
        // take the next request before the end is reached again.
        ASSERT_TRUE(test::waitUntil([&] { return rowCount() > rows && !page->isLoadingMore(); }));
    }
    clickRow(45);
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<OrderDetailPage*>(navigator->currentPage()) != nullptr; }));
    settle();
    // Counted again after settling, since scrolling to the row may have brought in one more page
    // than the 60 rows above.
    const int rows = rowCount();
    const qint64 id = list->records()->idAt(45).value_or(0);
    const QRect shown = list->rowRect(45);
    ASSERT_GT(bar->value(), 0);
    // If the order were already cancelled, the change made below would not show.
    ASSERT_NE(json::text(list->records()->record(45), "status"), QStringLiteral("cancelled"));
    {
        // The order is changed in the server's own data, so the page can learn of it only by
        // reloading the page that row is on.
        std::lock_guard lock(primary->mutex());
        for (Json& o : primary->data()["orders"])
            if (o["id"] == id)
                o["status"] = "cancelled";
    }
    const size_t before = listRequests();
    navigator->pop();
    ASSERT_TRUE(test::waitUntil([&] { return listRequests() > before; }));
    settle();
    EXPECT_EQ(rowCount(), rows);
    // The page number has to match what was brought back: 60 rows make page 3, so that paging goes
    // on with page 4.
    EXPECT_EQ(page->page(), rows / 20);
    ASSERT_EQ(list->records()->idAt(45), id);
    EXPECT_EQ(json::text(list->records()->record(45), "status"), QStringLiteral("cancelled"));
    EXPECT_EQ(list->rowRect(45), shown);
    // Paging goes on after the pages brought back.
    bar->setValue(bar->maximum());
    settle();
    // Had the reload fetched just the first page, this would ask for page 2 again and double the
    // rows.
    EXPECT_EQ(lastQuery().value(QStringLiteral("page")), QString::number(rows / 20 + 1));
}

TEST_F(OrdersPageTest, TheCreateButtonOpensTheOrderFormAndANewOrderReloads)
{
#if !__has_include("features/orders/order_form_page.h")
    GTEST_SKIP() << "the order form is not built yet";
#endif
    open();
    ASSERT_TRUE(page->createButton()->isVisibleTo(page));
    EXPECT_EQ(page->createButton()->text(), QStringLiteral("سفارش"));
    auto form = page->openManualOrder();
    // Depth 2 is the list with the form on top of it.
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 2; }));
    QWidget* formPage = navigator->currentPage();
    // Compared by class name, so this test needs no include of the form's header, which may be
    // absent from the build.
    EXPECT_EQ(QString::fromLatin1(formPage->metaObject()->className()), QStringLiteral("orvanta::orders::OrderFormPage"));

    // Backing out reloads nothing; a created order reloads quietly.
    size_t before = listRequests();
    // Popped without a result, which the page takes as nothing created.
    navigator->pop();
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 1; }));
    ASSERT_TRUE(waitForIdle());
    // The client was idle before this comparison, so a reload started by mistake would have been
    // counted.
    EXPECT_EQ(listRequests(), before);
    auto again = page->openManualOrder();
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 2; }));
    // The form returns the id of the new order as its result. Any id will do here, as the page
    // just reloads its list and does not have to find 4242 in it.
    navigator->pop(QVariant::fromValue<qint64>(4242));
    ASSERT_TRUE(test::waitUntil([&] { return listRequests() > before; }));
    settle();
    EXPECT_FALSE(page->isLoading());
}

} // namespace
