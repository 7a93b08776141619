/*
 * Tests the customer list page: its query, its paging, the delayed search, the filters and the
 * return from a customer. A test changes the page through its widgets or methods, waits until the
 * page has the newest list, then compares the rows with the requests the backend received. Held
 * answers let a slow response arrive after a newer one, which is how the tests check that old
 * answers are dropped. Request counts taken before a step show whether it sent something or
 * nothing.
 */
#include "features/customers/customers_page.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_filter_button.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/routes.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

using namespace orvanta::customers;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

class CustomersPageTest : public test::PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
    }

    void TearDown() override
    {
        // Replacing the root closes the page first, and the wait then lets its remaining requests
        // end before the base class tears down.
        navigator->setRoot(new QWidget);
        EXPECT_TRUE(waitForIdle());
        PageTest::TearDown();
    }

    CustomersPage* open()
    {
        page = show(new CustomersPage(*session));
        settle();
        return page;
    }

    // The latest list is shown (an older answer may still be held).
    void loaded()
    {
        ASSERT_TRUE(test::waitUntil([&] { return !page->isLoading() && !page->isLoadingMore() && !page->isSearchPending(); }));
    }
    // Stricter than loaded(): the backend must be idle too, so this doesn't suit a test that is
    // still holding an answer.
    void settle()
    {
        loaded();
        ASSERT_TRUE(waitForIdle());
    }

    QMap<QString, QString> lastQuery() const
    {
        const auto requests = sentToEither("/customers");
        QMap<QString, QString> query;
        if (!requests.empty()) {
            for (const auto& [key, value] : requests.back().query)
                query.insert(QString::fromStdString(key), QString::fromStdString(value));
        }
        return query;
    }

    size_t listRequests() const { return sentToEither("/customers").size(); }

    std::vector<qint64> ids() const
    {
        std::vector<qint64> out;
        for (const auto& c : page->customers())
            out.push_back(c.value("id", qint64(0)));
        return out;
    }

    // Builds a list answer without paging keys. The extra object adds them, and a key given there
    // replaces one of the same name.
    static Json listOf(std::initializer_list<long long> ids, Json extra = Json::object())
    {
        Json data = Json::array();
        for (long long id : ids)
            data.push_back(Json{{"id", id}, {"name", "م" + std::to_string(id)}, {"channel", "manual"}});
        Json body = Json{{"data", data}};
        for (auto& [k, v] : extra.items())
            body[k] = v;
        return body;
    }

    QString emptyText() const
    {
        // When the list shows rows or another kind of state, the result is an empty string, so a
        // comparison with a message fails instead of reading a null pointer.
        auto* empty = qobject_cast<AppEmptyState*>(page->list()->stateWidget());
        return empty ? empty->messageLabel()->text() : QString();
    }

    CustomersPage* page = nullptr;
};

using Pairs = QList<std::pair<QString, QString>>;

TEST_F(CustomersPageTest, QueryCarriesTheFiltersInOrder)
{
    open();
    EXPECT_EQ(page->query(1), (Pairs{{"page", "1"}, {"per_page", "20"}}));
    page->setChannel(QStringLiteral("bale"));
    // query() reads the field at once, without the typing pause: the outer spaces go and the
    // Persian digits become 0912.
    page->searchField()->setText(QStringLiteral("  ۰۹۱۲ "));
    EXPECT_EQ(page->query(3), (Pairs{{"page", "3"}, {"per_page", "20"}, {"channel", "bale"}, {"q", "0912"}}));
    // Text made of spaces alone counts as no search, so the q key is left out.
    page->searchField()->setText(QStringLiteral("   "));
    EXPECT_EQ(page->query(1), (Pairs{{"page", "1"}, {"per_page", "20"}, {"channel", "bale"}}));
    settle();
}

TEST_F(CustomersPageTest, PagesToTheLastPageAndNoFurther)
{
    open();
    EXPECT_EQ(page->customers().size(), 20u);
    const qint64 total = page->total();
    EXPECT_GT(total, 250);
    // Rounded up: 251 customers give (251 + 19) / 20 = 13 pages, where plain division would give
    // 12.
    EXPECT_EQ(page->lastPage(), int((total + 19) / 20));
    EXPECT_EQ(page->countLabel()->text(), AppFormatters::integer(total) + QStringLiteral(" مشتری"));
    EXPECT_TRUE(page->countLabel()->isVisibleTo(page));
    // The view asks for more by itself when its end shows; either way every
    // page is asked for once, in order.
    while (page->page() < page->lastPage()) {
        test::run(page->loadMore());
        settle();
    }
    QStringList pages;
    for (const auto& request : sentToEither("/customers"))
        pages << QString::fromStdString(request.queryValue("page").value_or(""));
    QStringList expected;
    for (int i = 1; i <= page->lastPage(); ++i)
        expected << QString::number(i);
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(qint64(page->customers().size()), total);
    const size_t before = listRequests();
    test::run(page->loadMore());
    EXPECT_EQ(listRequests(), before);
    // Every id once: pages joined in order, none twice.
    std::vector<qint64> all = ids();
    std::sort(all.begin(), all.end());
    // After sorting, equal ids would be neighbours; unique() returns the end just when it found
    // none.
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
}

TEST_F(CustomersPageTest, MissingPagingKeysAndAFailedNextPage)
{
    primary->script("GET", "/customers", Reply::json(listOf({5, 4, 3})), 1);
    open();
    // Without paging keys the answer counts as the whole list: one page, and a total taken from
    // its three rows.
    EXPECT_EQ(page->lastPage(), 1);
    EXPECT_EQ(page->total(), 3);
    const size_t before = listRequests();
    test::run(page->loadMore());
    EXPECT_EQ(listRequests(), before);

    // The newest script answers first: the reload gets the list, the next page the error.
    primary->script("GET", "/customers", Reply::error(500, "خطای سرور"), 1);
    // A last_page of 2, with two of four rows given, leaves a second page to ask for, and that
    // request meets the error.
    primary->script("GET", "/customers", Reply::json(listOf({9, 8}, Json{{"last_page", 2}, {"total", 4}})), 1);
    test::run(page->reloadAndWait(LoadMode::quiet));
    settle();
    // The list asks for the next page itself once its end is in view; unless
    // it already did, the page is asked here. Either way that one fails.
    if (snackBars->lastShown() != QStringLiteral("خطای سرور"))
        test::run(page->loadMore());
    // After a failed page the number and the rows stay as they were. Were the number raised before
    // the answer came, the retry would ask for page 3 and the rows of page 2 would be missing.
    EXPECT_EQ(page->page(), 1);
    EXPECT_EQ(ids(), (std::vector<qint64>{9, 8}));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("خطای سرور"));
    // The same page is asked for again.
    test::run(page->loadMore());
    EXPECT_EQ(lastQuery().value(QStringLiteral("page")), QStringLiteral("2"));
    EXPECT_EQ(page->page(), 2);
}

TEST_F(CustomersPageTest, TypingWaitsForThePauseAndEnterOrClearCancelIt)
{
    open();
    size_t before = listRequests();
    // Two edits in a row share one pause, so they lead to a single request with the final text.
    page->searchField()->setText(QStringLiteral("م"));
    page->searchField()->setText(QStringLiteral("مریم"));
    EXPECT_TRUE(page->isSearchPending());
    EXPECT_EQ(listRequests(), before);
    settle();
    EXPECT_EQ(listRequests(), before + 1);
    EXPECT_EQ(lastQuery().value(QStringLiteral("q")), QStringLiteral("مریم"));

    // Enter loads now, and the pause still running sends nothing more.
    before = listRequests();
    page->searchField()->setText(QStringLiteral("علی"));
    emit page->searchField()->returnPressed();
    EXPECT_FALSE(page->isSearchPending());
    settle();
    ASSERT_TRUE(waitForIdle());
    EXPECT_FALSE(page->isSearchPending());
    EXPECT_EQ(listRequests(), before + 1);

    before = listRequests();
    page->searchField()->setText(QStringLiteral("نگار"));
    ASSERT_TRUE(page->clearAction()->isVisible());
    // The clear action loads without the pause; the one still running must be cancelled, or a
    // second request would follow.
    page->clearAction()->trigger();
    EXPECT_FALSE(page->isSearchPending());
    settle();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(listRequests(), before + 1);
    EXPECT_FALSE(lastQuery().contains(QStringLiteral("q")));
    EXPECT_FALSE(page->clearAction()->isVisible());
}

TEST_F(CustomersPageTest, ChannelFilterNarrowsAndCountsAsAFilter)
{
    open();
    const size_t before = listRequests();
    // A fresh page already has no channel, so setting none again must not reload.
    page->setChannel(std::nullopt);
    EXPECT_EQ(listRequests(), before);

    page->setChannel(QStringLiteral("instagram"));
    settle();
    EXPECT_EQ(lastQuery().value(QStringLiteral("channel")), QStringLiteral("instagram"));
    EXPECT_EQ(page->filterButton()->activeCount(), 1);
    EXPECT_TRUE(page->chipRow()->isVisibleTo(page));
    ASSERT_FALSE(page->customers().empty());
    for (const auto& c : page->customers()) {
        // A customer matches by its own channel or by one in its list of channels, and that list
        // may be missing.
        const Json channels = c.value("channels", Json::array());
        EXPECT_TRUE(c["channel"] == "instagram" || std::find(channels.begin(), channels.end(), Json("instagram")) != channels.end());
    }

    // No match: the filtered empty text; none at all: the first-use text.
    primary->script("GET", "/customers", Reply::json(listOf({})), 1);
    page->setChannel(QStringLiteral("bale"));
    settle();
    EXPECT_TRUE(page->customers().empty()) << page->customers().dump();
    EXPECT_EQ(emptyText(), QStringLiteral("مشتری\u200Cای با این فیلترها پیدا نشد."));
    // A blank search doesn't count as a filter: once the channel is removed too, the first-use
    // text appears instead of the filtered one.
    page->searchField()->setText(QStringLiteral("   "));
    emit page->searchField()->returnPressed();
    settle();
    primary->script("GET", "/customers", Reply::json(listOf({})), 1);
    page->setChannel(std::nullopt);
    settle();
    EXPECT_FALSE(lastQuery().contains(QStringLiteral("q")));
    EXPECT_EQ(emptyText(), QStringLiteral("هنوز مشتری\u200Cای ثبت نشده است."));
    EXPECT_EQ(page->filterButton()->activeCount(), 0);
}

TEST_F(CustomersPageTest, LateAnswersNeverReplaceOrJoinANewerList)
{
    // The request made on opening takes this script and is held, so row 999 comes back after the
    // newer channel's list is shown.
    primary->script("GET", "/customers", Reply::json(listOf({999}, Json{{"total", 1}, {"last_page", 1}})), 1);
    auto firstPage = primary->hold("GET", "/customers");
    page = show(new CustomersPage(*session));
    ASSERT_TRUE(test::waitUntil([&] { return firstPage->arrived() == 1; }));
    page->setChannel(QStringLiteral("bale"));
    loaded();
    firstPage->release();
    ASSERT_TRUE(waitForIdle());
    ASSERT_FALSE(page->customers().empty());
    for (const auto& c : page->customers())
        EXPECT_NE(c["id"], 999);

    // A next page that answers after a new first page started is not appended.
    page->setChannel(std::nullopt);
    settle();
    primary->script("GET", "/customers", Reply::json(listOf({777, 776}, Json{{"total", 99}, {"last_page", 5}})), 1);
    auto nextPage = primary->hold("GET", "/customers");
    // The load is started without waiting for its end, since test::run() would not come back while
    // the answer is held.
    auto more = page->loadMore();
    ASSERT_TRUE(page->isLoadingMore());
    ASSERT_TRUE(test::waitUntil([&] { return nextPage->arrived() == 1; }));
    page->setChannel(QStringLiteral("telegram"));
    loaded();
    nextPage->release();
    ASSERT_TRUE(waitForIdle());
    // Had the old page been joined, the number would have moved on, and the next load would skip a
    // page of the new list.
    EXPECT_EQ(page->page(), 1);
    for (const auto& c : page->customers())
        EXPECT_NE(c["id"], 777);
}

TEST_F(CustomersPageTest, AStoreChangeStartsOver)
{
    open();
    page->setChannel(QStringLiteral("instagram"));
    page->searchField()->setText(QStringLiteral("زهرا"));
    emit page->searchField()->returnPressed();
    settle();
    // The store changes while the page is hidden. Once it is shown and settled, the channel and
    // the search are cleared and the latest request carries neither.
    page->hide();
    selectStore(2);
    page->show();
    settle();
    EXPECT_FALSE(page->channel().has_value());
    EXPECT_TRUE(page->searchField()->text().isEmpty());
    EXPECT_EQ(lastQuery(), (QMap<QString, QString>{{"page", "1"}, {"per_page", "20"}}));
    EXPECT_EQ(sentToEither("/customers").back().header("x-store-id"), "2");
    // The second store's ids lie above 1000, so a row such as 11 left over from the first store
    // would fail here.
    for (const auto& c : page->customers())
        EXPECT_GT(c["id"].get<long long>(), 1000);

    // On screen, it starts over at once.
    page->setChannel(QStringLiteral("instagram"));
    settle();
    selectStore(1);
    settle();
    EXPECT_FALSE(page->channel().has_value());
    EXPECT_EQ(sentToEither("/customers").back().header("x-store-id"), "1");
}

TEST_F(CustomersPageTest, ReturningFromACustomerReloadsQuietly)
{
    int opened = 0;
    Routes::addPage(RouteId::customerDetail, [&](const RouteArgs& args) -> QWidget* {
        ++opened;
        EXPECT_EQ(args.id, 4242);
        return new QWidget;
    });
    open();
    const size_t before = listRequests();
    auto task = page->openCustomer(4242);
    ASSERT_TRUE(test::waitUntil([&] { return opened == 1; }));
    EXPECT_EQ(listRequests(), before);
    navigator->pop();
    ASSERT_TRUE(test::waitUntil([&] { return listRequests() == before + 1; }));
    // The rows stayed on screen while it loaded.
    EXPECT_FALSE(page->isLoading());
    settle();
}

// Back from a customer opened on the list's third page, every page shown
// comes back: the same rows at the same place, the customer's row changed.
TEST_F(CustomersPageTest, BackFromACustomerBeyondTheFirstPageTheListIsWhereItWas)
{
    Routes::addPage(RouteId::customerDetail, [](const RouteArgs&) -> QWidget* { return new QWidget; });
    // A set window size keeps the list's height, and with it the scroll positions compared below,
    // the same from run to run.
    resizeRoot(1280, 640);
    open();
    RecordListView* list = page->list();
    QScrollBar* bar = list->verticalScrollBar();
    // Scrolling to the end is what loads the next page; at 20 rows a page, 60 rows take three
    // pages.
    while (list->records()->rowCount() < 60) {
        const int rows = list->records()->rowCount();
        // The rows that came are laid out before the end moves past them.
        ASSERT_TRUE(test::waitUntil([&] { return bar->maximum() > bar->value(); }));
        bar->setValue(bar->maximum());
        ASSERT_TRUE(test::waitUntil([&] { return list->records()->rowCount() > rows && !page->isLoadingMore(); }));
    }
    list->scrollToRow(45);
    settle();
    // Row count, id and rectangle describe the place to come back to. The rectangle moves with the
    // scroll offset, so it reveals a shift that the row index alone would miss.
    const int rows = list->records()->rowCount();
    const qint64 id = list->records()->idAt(45).value_or(0);
    const QRect shown = list->rowRect(45);
    ASSERT_GT(bar->value(), 0);
    auto task = page->openCustomer(id);
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 2; }));
    {
        // The backend's data is changed under its mutex, because requests may be answered from it
        // at the same time. The new name later proves that the row was read again and not just
        // kept.
        std::lock_guard lock(primary->mutex());
        for (Json& c : primary->data()["customers"])
            if (c["id"] == id)
                c["name"] = "نام تازه";
    }
    const size_t before = listRequests();
    navigator->pop();
    // The first request is not the end of the reload, so the test also waits until the task
    // started by openCustomer() is ready.
    ASSERT_TRUE(test::waitUntil([&] { return listRequests() > before && task.isReady(); }));
    settle();
    EXPECT_EQ(list->records()->rowCount(), rows);
    ASSERT_EQ(list->records()->idAt(45), id);
    EXPECT_EQ(json::text(list->records()->record(45), "name"), QStringLiteral("نام تازه"));
    EXPECT_EQ(list->rowRect(45), shown);
}

} // namespace
