/*
 * Tests PageState, which tracks whether a page is loading, shown or failed and how far a list is
 * paged, while the caller keeps the data itself. Requests wait on a Gate, so a test decides in
 * which order answers arrive; requests without one finish inside launch. The first fixture covers
 * single loads and their modes, the second covers lists, next pages and quiet reloads. The thread
 * through both is that a newer load makes the answers of older ones void.
 */
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/page/page_state.h"
#include "support/gate.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

using namespace orvanta;
using orvanta::test::Gate;

namespace {

// An answer the test releases by opening its gate.
std::function<QCoro::Task<Json>()> answerAfter(Gate gate, Json answer)
{
    // The closure holds a copy of the Gate, yet opening the test's own Gate releases it, so copies
    // share one state. The answer is read from the closure after the wait, which means the closure
    // must stay alive until then.
    return [gate, answer]() mutable -> QCoro::Task<Json> {
        co_await gate;
        co_return answer;
    };
}

// Same as answerAfter, but the wait ends in an ApiException with status 503, thrown from inside
// the coroutine as a failed request would.
std::function<QCoro::Task<Json>()> failAfter(Gate gate, QString message)
{
    return [gate, message]() mutable -> QCoro::Task<Json> {
        co_await gate;
        throw ApiException(message, 503);
    };
}

Json page(std::initializer_list<int> ids, int current, int last)
{
    // Starting from an array keeps "data" a list even when no ids are given; a default Json would
    // be null.
    Json items = Json::array();
    for (const int id : ids)
        items.push_back(Json{{"id", id}});
    // The total is a fixed 100 and does not follow the ids; the tests here read only the items and
    // page numbers.
    return Json{{"data", items}, {"current_page", current}, {"last_page", last}, {"total", 100}};
}

QList<int> idsOf(const Json& list)
{
    QList<int> ids;
    // An item without an id is listed as 0, so a broken row shows up in the comparison instead of
    // being skipped.
    for (const Json& item : list)
        ids.append(item.value("id", 0));
    return ids;
}

class PageStateTest : public ::testing::Test
{
protected:
    // Passes three steps to load: the request, a reader that takes the object out of "data", and
    // an apply step that stores it in shown. When an answer is dropped, shown keeps its earlier
    // value, which is what the tests look at.
    OwnedTask<bool> loadObject(LoadMode mode, std::function<QCoro::Task<Json>()> request)
    {
        return state.load(mode, std::move(request), [](const Json& a) { return answer::dataObject(a); },
                          [this](Json&& record) { shown = std::move(record); });
    }

    PageState state;
    Json shown;
};

TEST_F(PageStateTest, OnlyTheLatestLoadIsApplied)
{
    Gate first, second;
    // Both loads are waiting after these two launches. The gates are then opened in reverse,
    // second before first, to make the older answer the late one.
    launch(&state, loadObject(LoadMode::loud, answerAfter(first, Json{{"data", {{"v", 1}}}})));
    launch(&state, loadObject(LoadMode::loud, answerAfter(second, Json{{"data", {{"v", 2}}}})));
    second.open();
    EXPECT_EQ(shown["v"], 2);
    EXPECT_TRUE(state.hasContent());
    first.open(); // the older answer arrives last and is dropped
    EXPECT_EQ(shown["v"], 2);

    // A failure of an older load is dropped too.
    Gate failing, fine;
    // Opened after the newer load has finished, this failure must neither replace the content with
    // an error nor touch shown, which stays at 3.
    launch(&state, loadObject(LoadMode::quiet, failAfter(failing, QStringLiteral("down"))));
    launch(&state, loadObject(LoadMode::quiet, answerAfter(fine, Json{{"data", {{"v", 3}}}})));
    fine.open();
    failing.open();
    EXPECT_TRUE(state.hasContent());
    EXPECT_EQ(shown["v"], 3);
}

TEST_F(PageStateTest, AnAnswerOfTheWrongShapeIsAnErrorWithRetryNeverASpinner)
{
    const std::pair<const char*, Json> shapes[] = {
        {"empty body", Json()},
        {"array", Json::array()},
        {"data missing", Json{{"total", 3}}},
        {"data of the wrong type", Json{{"data", "text"}}},
    };
    // One state goes through all the shapes, so each loud load also shows that loading starts
    // again from the error left by the round before.
    for (const auto& [name, body] : shapes) {
        SCOPED_TRACE(name);
        Gate gate;
        launch(&state, loadObject(LoadMode::loud, answerAfter(gate, body)));
        EXPECT_TRUE(state.isLoading());
        gate.open();
        EXPECT_TRUE(state.hasError());
        EXPECT_FALSE(state.isFetching());
        EXPECT_EQ(state.errorMessage(), answer::unreadableMessage());
    }
    // A reader that trips over a field is the same unreadable answer.
    Gate gate;
    // Here "data" is an object, but get<int>() on the text "x" throws a JSON type error. The load
    // has to turn that into its error state rather than let it escape.
    launch(&state, state.load(LoadMode::loud, answerAfter(gate, Json{{"data", {{"n", "x"}}}}),
                              [](const Json& a) { return a.at("data").at("n").get<int>(); }, [](int) {})
                       );
    gate.open();
    EXPECT_TRUE(state.hasError());
}

TEST_F(PageStateTest, LoadModesDecideWhatAFailureShows)
{
    struct Case
    {
        const char* name;
        LoadMode mode;
        bool keepsContent;
    };
    const Case cases[] = {
        {"loud", LoadMode::loud, false},
        {"quiet", LoadMode::quiet, false},
        {"background", LoadMode::background, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left an error, so content is set again; otherwise there would
        // be nothing for quiet and background to keep.
        state.setContent();
        QSignalSpy notices(&state, &PageState::notice);
        Gate gate;
        launch(&state, loadObject(c.mode, failAfter(gate, QStringLiteral("خطای سرور (503)"))));
        EXPECT_EQ(state.hasContent(), c.mode != LoadMode::loud); // quiet and background keep the screen meanwhile
        gate.open();
        // By now the failure has arrived. Quiet gives up the content for the error, while
        // background keeps it and reports the failure as one notice instead.
        EXPECT_EQ(state.hasContent(), c.keepsContent);
        EXPECT_EQ(notices.count(), c.keepsContent ? 1 : 0);
        if (!c.keepsContent)
            EXPECT_EQ(state.errorMessage(), QStringLiteral("خطای سرور (503)"));
    }
}

class PagedStateTest : public ::testing::Test
{
protected:
    // Answers page n from the map entry n, counting the request before it waits. The coroutine
    // holds references into the map, so the map must outlive the requests in flight. Adding
    // further entries is harmless, because std::map does not move its nodes.
    PageState::PageRequest pages(std::map<int, std::pair<Gate, Json>>* answers)
    {
        return [answers](int n) -> QCoro::Task<Json> {
            // A page that was not prepared gets a new entry here, with a closed gate and a null
            // body.
            auto& [gate, body] = (*answers)[n];
            ++requested[n];
            co_await gate;
            co_return body;
        };
    }

    // Always a loud load; tests that need another mode call loadList themselves. The page's items
    // replace the list.
    void loadFirst(PageState::PageRequest request)
    {
        launch(&state, state.loadList(LoadMode::loud, std::move(request), [this](answer::ListPage&& p) { list = std::move(p.items); })
                           );
    }
    // Items are appended, so a stale page that slipped through would show as extra ids at the end
    // of the list.
    void more(PageState::PageRequest request)
    {
        launch(&state, state.loadMore(std::move(request), [this](answer::ListPage&& p) {
                                for (const Json& item : p.items)
                                    list.push_back(item);
                            }));
    }

    // Static, so it is shared by every request made with pages() and survives from one test to the
    // next. A test that checks the counts has to clear it first.
    static inline std::map<int, int> requested;
    PageState state;
    Json list = Json::array();
};

TEST_F(PagedStateTest, ANextPageJoinsOnlyTheListItWasAskedFor)
{
    requested.clear();
    std::map<int, std::pair<Gate, Json>> answers;
    answers[1].second = page({1, 2}, 1, 3);
    answers[2].second = page({3, 4}, 2, 3);
    const auto request = pages(&answers);
    loadFirst(request);
    answers[1].first.open();
    ASSERT_EQ(idsOf(list), (QList<int>{1, 2}));
    ASSERT_TRUE(state.canLoadMore());

    more(request);
    more(request); // once per page: the second asks for nothing
    EXPECT_EQ(requested[2], 1);
    EXPECT_TRUE(state.isLoadingMore());

    // The list reloads (a new filter) while page 2 of the old one is on its way.
    std::map<int, std::pair<Gate, Json>> fresh;
    fresh[1].second = page({9}, 1, 1);
    loadFirst(pages(&fresh));
    // The new list is complete before the old page 2 is released. If that page were still
    // accepted, the list would read 9, 3, 4.
    fresh[1].first.open();
    answers[2].first.open();
    EXPECT_EQ(idsOf(list), (QList<int>{9}));
    EXPECT_FALSE(state.canLoadMore());
}

TEST_F(PagedStateTest, AFailedNextPageTellsAndIsAskedForAgain)
{
    requested.clear();
    Json first = page({1}, 1, 2);
    int attempt = 0;
    // No gate here, so each load is finished when launch returns. Page 1 always succeeds; page 2
    // fails on the first attempt and succeeds on the second.
    const PageState::PageRequest request = [&](int n) -> QCoro::Task<Json> {
        if (n == 1)
            co_return first;
        if (++attempt == 1)
            throw ApiException(QStringLiteral("قطع ارتباط"), 0);
        co_return page({2}, 2, 2);
    };
    loadFirst(request);
    QSignalSpy notices(&state, &PageState::notice);
    more(request);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(0).toString(), QStringLiteral("قطع ارتباط"));
    // The page number moves only when a page has arrived. Staying at 1 is what makes the next call
    // ask for page 2 again.
    EXPECT_EQ(state.page(), 1);
    ASSERT_TRUE(state.canLoadMore());
    more(request);
    EXPECT_EQ(idsOf(list), (QList<int>{1, 2}));
    EXPECT_EQ(state.page(), 2);
    EXPECT_FALSE(state.canLoadMore());
}

TEST_F(PagedStateTest, AFirstPageThatCameWithAnotherAnswerTakesThePlaceOfTheListsLoads)
{
    requested.clear();
    std::map<int, std::pair<Gate, Json>> answers;
    answers[1].second = page({1}, 1, 1);
    answers[2].second = page({7, 8}, 2, 3);
    // A filter's load of the list is on its way when the whole page's answer comes.
    loadFirst(pages(&answers));
    ASSERT_TRUE(state.isFetching());
    state.setFirstPage(answer::listPage(page({5, 6}, 1, 3)));
    // setFirstPage takes over the paging only; the rows belong to the caller, so the test puts
    // them in place itself.
    list = Json::array({Json{{"id", 5}}, Json{{"id", 6}}});
    EXPECT_FALSE(state.isFetching());
    EXPECT_TRUE(state.hasContent());
    EXPECT_EQ(state.page(), 1);
    EXPECT_EQ(state.lastPage(), 3);
    answers[1].first.open();
    EXPECT_EQ(idsOf(list), (QList<int>{5, 6})) << "the older load is dropped";
    // Its next page follows the page it was given.
    ASSERT_TRUE(state.canLoadMore());
    // The state was told page 1 of 3, so this asks for page 2, although the dropped load would
    // have said there was only one page.
    more(pages(&answers));
    answers[2].first.open();
    EXPECT_EQ(idsOf(list), (QList<int>{5, 6, 7, 8}));
    EXPECT_EQ(requested[2], 1);
}

// A list paged to its third page and loaded again quietly (back from one of
// its rows) gets its three pages back, applied together; a loud load, or a
// list whose request does not say it honours the page, starts at page 1.
TEST_F(PagedStateTest, AQuietReloadBringsBackEveryPageShown)
{
    const struct Case
    {
        const char* name;
        LoadMode mode;
        bool optedIn;
        int lastPageNow; // the last page the list has when it is loaded again
        int failing;     // a page that fails on the reload, or 0
        QList<int> asked;
        QList<int> shown;
        // This and shown are not checked when error is set; the empty list and the 0 in that row
        // only fill the fields.
        int pageAfter;
        bool error;
        int notices;
    } cases[] = {
        {"quiet", LoadMode::quiet, true, 5, 0, {1, 2, 3}, {11, 12, 21, 22, 31, 32}, 3, false, 0},
        {"background", LoadMode::background, true, 5, 0, {1, 2, 3}, {11, 12, 21, 22, 31, 32}, 3, false, 0},
        {"the list shrank", LoadMode::quiet, true, 2, 0, {1, 2}, {11, 12, 21, 22}, 2, false, 0},
        {"a later page failed", LoadMode::quiet, true, 5, 3, {1, 2, 3}, {11, 12, 21, 22}, 2, false, 1},
        {"the first page failed", LoadMode::quiet, true, 5, 1, {1}, {}, 0, true, 0},
        {"loud", LoadMode::loud, true, 5, 0, {1}, {11, 12}, 1, false, 0},
        {"not opted in", LoadMode::quiet, false, 5, 0, {1}, {11, 12}, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageState paged;
        paged.setReloadsPagesShown(c.optedIn);
        // The request reads lastPage and failing by reference. The set-up runs with five pages and
        // no failure, and the values of the case take effect just before the reload.
        int lastPage = 5;
        int failing = 0;
        QList<int> asked;
        const PageState::PageRequest request = [&](int n) -> QCoro::Task<Json> {
            asked.append(n);
            if (n == failing)
                throw ApiException(QStringLiteral("قطع ارتباط"), 0);
            // Ids carry their page number: page 3 gives 31 and 32, so the expected lists show
            // which pages were joined and in what order.
            co_return page({n * 10 + 1, n * 10 + 2}, n, lastPage);
        };
        Json rows = Json::array();
        const auto replace = [&](answer::ListPage&& p) { rows = std::move(p.items); };
        const auto append = [&](answer::ListPage&& p) {
            for (const Json& item : p.items)
                rows.push_back(item);
        };
        launch(&paged, paged.loadList(LoadMode::loud, request, replace));
        launch(&paged, paged.loadMore(request, append));
        launch(&paged, paged.loadMore(request, append));
        ASSERT_EQ(paged.page(), 3);
        // Forgets the three requests of the set-up, leaving only those of the reload.
        asked.clear();
        lastPage = c.lastPageNow;
        failing = c.failing;
        QSignalSpy notices(&paged, &PageState::notice);
        launch(&paged, paged.loadList(c.mode, request, replace));
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(paged.hasError(), c.error);
        EXPECT_EQ(notices.count(), c.notices);
        if (c.error)
            continue;
        EXPECT_EQ(idsOf(rows), c.shown);
        EXPECT_EQ(paged.page(), c.pageAfter);
        // Paging goes on from the pages brought back.
        if (paged.canLoadMore()) {
            // In the row where page 3 failed, pages 1 and 2 were kept, and page 3 must now be
            // asked for again and succeed. After a full reload of three pages the next one is 4.
            failing = 0;
            asked.clear();
            launch(&paged, paged.loadMore(request, append));
            EXPECT_EQ(asked, QList<int>{c.pageAfter + 1});
        }
    }
}

// Pages still coming for a quiet reload stop when a newer load begins: the
// older run asks for nothing more and applies nothing.
TEST_F(PagedStateTest, ANewerLoadStopsAReloadOfThePagesShown)
{
    state.setReloadsPagesShown(true);
    std::map<int, std::pair<Gate, Json>> answers;
    for (int n = 1; n <= 3; ++n)
        answers[n] = {Gate(), page({n}, n, 3)};
    // Opened in advance, so the set-up reaches page 3 without waiting. The gates in again stay
    // closed and are opened one at a time.
    for (int n = 1; n <= 3; ++n)
        answers[n].first.open();
    const auto request = pages(&answers);
    loadFirst(request);
    more(request);
    more(request);
    ASSERT_EQ(state.page(), 3);
    std::map<int, std::pair<Gate, Json>> again;
    for (int n = 1; n <= 3; ++n)
        again[n] = {Gate(), page({n * 10}, n, 3)};
    // The counts of the set-up are dropped here, because the requests from again and fresh add to
    // the same map.
    requested.clear();
    launch(&state, state.loadList(LoadMode::quiet, pages(&again), [this](answer::ListPage&& p) { list = std::move(p.items); }));
    // Page 1 of the reload arrives, and the run goes on to ask for page 2, which keeps it waiting.
    again[1].first.open();
    EXPECT_EQ(requested[2], 1);
    // A new filter's load begins while page 2 is on its way.
    std::map<int, std::pair<Gate, Json>> fresh;
    fresh[1].second = page({99}, 1, 1);
    loadFirst(pages(&fresh));
    // Page 2 of the reload says there is a third page, but the run has been overtaken. The count
    // for page 3 staying 0 shows that it stopped there; the new load itself asks only for page 1.
    again[2].first.open();
    EXPECT_EQ(requested[3], 0);
    fresh[1].first.open();
    EXPECT_EQ(idsOf(list), (QList<int>{99}));
    EXPECT_EQ(state.page(), 1);
}

} // namespace
