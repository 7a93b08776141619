/*
 * Checks the activity log page, first through its static query and text helpers, then as a live
 * page fed by scripted servers. The fixture opens a page, waits until it is settled and scrolls
 * it; being near the end of the list is what asks for the next page. Requests can reach a primary
 * or a fallback server, so replies are scripted on both and requests are collected from both.
 */
#include "features/activity/activity_logs_page.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "features/activity/activity_row_delegate.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

using namespace orvanta::activity;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

TEST(ActivityLogsTest, QueryTitleAndTexts)
{
    const auto text = [](const Query& q) {
        QStringList parts;
        for (const auto& [k, v] : q)
            parts << k + QLatin1Char('=') + v;
        return parts.join(QLatin1Char('&'));
    };
    EXPECT_EQ(text(ActivityLogsPage::query(1, std::nullopt)), QStringLiteral("page=1&per_page=20"));
    EXPECT_EQ(text(ActivityLogsPage::query(3, 42)), QStringLiteral("page=3&per_page=20&actor_user_id=42"));
    EXPECT_EQ(ActivityLogsPage::titleFor({}), QStringLiteral("رصد فعالیت\u200cها"));
    EXPECT_EQ(ActivityLogsPage::titleFor(QStringLiteral("رضا")), QStringLiteral("فعالیت\u200cهای رضا"));

    // A null actor, an empty name and a missing key all fall back to the same label.
    const std::pair<Json, QString> actors[] = {
        {Json{{"actor", {{"name", "سارا"}}}}, QStringLiteral("سارا")},
        {Json{{"actor", nullptr}}, QStringLiteral("سیستم")},
        {Json{{"actor", {{"name", ""}}}}, QStringLiteral("سیستم")},
        {Json::object(), QStringLiteral("سیستم")},
    };
    for (const auto& [entry, actor] : actors)
        EXPECT_EQ(activityTexts(entry).actor, actor) << entry.dump();
    EXPECT_EQ(activityTexts(Json::object()).summary, QStringLiteral("—"));
    EXPECT_FALSE(activityTexts(Json{{"created_at", "2026-12-14T10:00:00Z"}}).time.isEmpty());
}

class ActivityLogsPageTest : public test::PageTest
{
protected:
    // A name is passed only along with an actor id; without one the page gets an empty name and
    // shows the general title.
    ActivityLogsPage* open(std::optional<qint64> actor = std::nullopt, bool embedded = false)
    {
        auto* page = show(new ActivityLogsPage(*session, actor, actor ? QStringLiteral("رضا") : QString(), embedded));
        EXPECT_TRUE(settled(page));
        return page;
    }

    // Needs content, so it also passes after a failed further page, when the first page's entries
    // remain. The idle wait runs only if the state was reached in time.
    bool settled(ActivityLogsPage* page)
    {
        return test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching() && !page->state().isLoadingMore(); }) && waitForIdle();
    }

    std::vector<devserver::RecordedRequest> asked() const { return sentToEither("/activity-logs"); }

    // The reply is scripted by method and path alone, whatever page is asked for. With times at 1,
    // a server that isn't asked can be left with its copy until clearScripts().
    void scriptBoth(const Reply& reply, int times)
    {
        primary->script("GET", "/activity-logs", reply, times);
        fallback->script("GET", "/activity-logs", reply, times);
    }

    // Ids count up from the second argument: entries(20) gives 0 to 19 and entries(20, 20) gives
    // 20 to 39.
    static Json entries(int count, int from = 0)
    {
        Json list = Json::array();
        for (int i = 0; i < count; ++i)
            list.push_back(Json{{"id", from + i}, {"actor", {{"name", "سارا"}}}, {"summary", "سفارش " + std::to_string(from + i)},
                                {"created_at", "2026-12-14T10:00:00Z"}});
        return list;
    }

    static void scrollTo(ActivityLogsPage* page, int fromEnd)
    {
        QScrollBar* bar = page->list()->verticalScrollBar();
        // The maximum is read anew on each call because it grows as pages append; a list shorter
        // than the distance is clamped to the top.
        bar->setValue(std::max(0, bar->maximum() - fromEnd));
        EXPECT_TRUE(test::drainEvents());
    }

};

TEST_F(ActivityLogsPageTest, PagesAppendNearTheEndOnly)
{
    signIn();
    auto* page = open();
    ASSERT_EQ(page->entries().size(), 20u);
    const qint64 total = page->total();
    EXPECT_GT(total, 200);
    EXPECT_EQ(page->countLabel()->text(), AppFormatters::integer(total) + QStringLiteral(" فعالیت"));
    EXPECT_EQ(asked().back().rawQuery, "page=1&per_page=20");

    // 421 px from the end asks for nothing; 420 asks for page 2.
    scrollTo(page, 421);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(asked().size(), 1u);
    scrollTo(page, 420);
    ASSERT_TRUE(test::waitUntil([&] { return page->entries().size() == 40u && !page->state().isLoadingMore(); }));
    bool second = false;
    for (const auto& r : asked())
        second |= r.rawQuery == "page=2&per_page=20";
    EXPECT_TRUE(second);
    EXPECT_EQ(page->total(), total);
}

TEST_F(ActivityLogsPageTest, MissingLastPageOrTotal)
{
    signIn();
    // No "last_page": one page only; no "total": the count of what came.
    scriptBoth(Reply::json(Json{{"data", entries(20)}}), 1);
    auto* page = open();
    EXPECT_EQ(page->total(), 20);
    EXPECT_EQ(page->countLabel()->text(), AppFormatters::integer(20) + QStringLiteral(" فعالیت"));
    // Even at the very end nothing is asked, since the missing last_page made page 1 the last.
    scrollTo(page, 0);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(asked().size(), 1u);

    // A later page without "total" keeps the count.
    primary->clearScripts();
    fallback->clearScripts();
    scriptBoth(Reply::json(Json{{"data", entries(20)}, {"last_page", 3}, {"total", 57}}), 1);
    page->reload();
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page->total(), 57);
    scriptBoth(Reply::json(Json{{"data", entries(20, 20)}, {"last_page", 3}}), 1);
    scrollTo(page, 0);
    ASSERT_TRUE(test::waitUntil([&] { return page->entries().size() == 40u; }));
    ASSERT_TRUE(settled(page));
    // The 57 from page 1 stands; falling back to the entry count here would give 40.
    EXPECT_EQ(page->total(), 57);
}

TEST_F(ActivityLogsPageTest, FailedNextPageIsAskedAgain)
{
    signIn();
    auto* page = open();
    // One scripted failure per server; once it is used up, the sample store answers page 2
    // normally.
    scriptBoth(Reply::error(500, "خطای موقت"), 1);
    scrollTo(page, 0);
    ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("خطای موقت"); }));
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page->entries().size(), 20u);
    // The page number must not move on failure, or the next request would skip to page 3.
    EXPECT_EQ(page->state().page(), 1);
    // The next scroll near the end asks for page 2 again, and it comes.
    scrollTo(page, 600);
    // The step back to 600 px is needed: the bar already sits at its end, and setValue() with an
    // unchanged value emits no signal.
    scrollTo(page, 0);
    ASSERT_TRUE(test::waitUntil([&] { return page->entries().size() == 40u; }));
    int secondPages = 0;
    for (const auto& r : asked())
        secondPages += r.rawQuery == "page=2&per_page=20";
    EXPECT_GE(secondPages, 2);
}

TEST_F(ActivityLogsPageTest, OneMembersLogEmbedded)
{
    signIn();
    auto* page = open(2, true);
    EXPECT_EQ(page->appBar(), nullptr);
    EXPECT_FALSE(page->rowDelegate()->showsActor());
    ASSERT_FALSE(page->entries().empty());
    for (const Json& e : page->entries())
        EXPECT_EQ(e["actor"].value("id", 0), 2) << e.dump();
    // Checked before the second page opens, whose requests carry no actor_user_id.
    for (const auto& r : asked())
        EXPECT_EQ(r.queryValue("actor_user_id"), std::optional<std::string>("2"));

    auto* whole = open();
    ASSERT_NE(whole->appBar(), nullptr);
    EXPECT_NE(whole->refreshButton(), nullptr);
    EXPECT_TRUE(whole->rowDelegate()->showsActor());
    EXPECT_EQ(whole->title(), QStringLiteral("رصد فعالیت\u200cها"));
    // Some entries of the sample store have no actor.
    bool system = false;
    // A missing actor key counts like a null one, since value() then returns the null default.
    for (const Json& e : whole->entries())
        system |= e.value("actor", Json()).is_null();
    EXPECT_TRUE(system);
}

TEST_F(ActivityLogsPageTest, DesktopRowBelow1024)
{
    signIn();
    auto* page = open();
    resizeRoot(1280);
    EXPECT_TRUE(page->rowDelegate()->isDesktop());
    const Json entry = page->entries()[0];
    const int wideHeight = page->rowDelegate()->rowHeight(entry, 1200);
    resizeRoot(500);
    // The heights are comparable only once the delegate has left desktop mode, so the switch is
    // awaited first.
    ASSERT_TRUE(test::waitUntil([&] { return !page->rowDelegate()->isDesktop(); }));
    // A column: the actor, the summary and the time under one another.
    EXPECT_GT(page->rowDelegate()->rowHeight(entry, 460), wideHeight);
}

} // namespace
