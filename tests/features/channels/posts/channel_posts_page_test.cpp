// The channel posts list: its tabs, each post's menu, and the actions.
#include "features/channels/channels_fixture.h"

#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "features/channels/channel_post_record.h"
#include "features/channels/channel_posts_page.h"
#include "features/channels/compose_channel_post_page.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>
#include <QTabBar>

using namespace orvanta::channels;

using namespace orvanta;
using devserver::Reply;

namespace {

// Adds to the shared fixture what these cases repeat: opening the list, waiting for it to come to
// rest, building a post and reading a menu as plain text.
class ChannelPostsPageTest : public test::ChannelsTest
{
protected:
    // The request log is cleared before the page is made, so the page's own first load is still
    // counted afterwards. It uses EXPECT because ASSERT cannot return from a function that has a
    // value to give back.
    ChannelPostsPage* openList(const QString& tab = QStringLiteral("all"))
    {
        clearSent();
        auto* page = show(new ChannelPostsPage(*session, tab));
        EXPECT_TRUE(settled(page));
        return page;
    }

    void waitIdle(ChannelPostsPage* page)
    {
        // An action may finish before the reload it starts, so both the action and the fetch must
        // be over, and then the fixture must be idle as well. A failed ASSERT leaves only this
        // helper; the calling case goes on.
        ASSERT_TRUE(test::waitUntil([&] { return !page->actions().isBusy() && !page->state().isFetching(); }) && waitForIdle());
    }

    static Json post(long long id, const char* status, Json more = Json::object())
    {
        Json p{{"id", id}, {"title", "پست"}, {"body", "متن"}, {"status", status}, {"target_channels", {"telegram"}}};
        // Keys in more replace the defaults, which is how a case gets a null title without
        // building the whole post.
        p.update(more);
        return p;
    }

    static QStringList menuOf(ChannelPostsPage* page, const Json& p)
    {
        QMenu menu;
        page->fillMenu(menu, p);
        QStringList entries;
        // Separators are written as a dash, so one list comparison covers the entries, their order
        // and their grouping. The texts are copied out before the menu on the stack goes away.
        for (QAction* action : menu.actions())
            entries << (action->isSeparator() ? QStringLiteral("—") : action->text());
        return entries;
    }
};

// The labels must match the page's text exactly, including the zero-width non-joiner, which is
// written as an escape because it cannot be seen in the source.
const QString publish = QStringLiteral("ارسال فوری به کانال\u200Cها");
const QString cancel = QStringLiteral("لغو زمان\u200Cبندی");
const QString edit = QStringLiteral("ویرایش");
const QString removeEntry = QStringLiteral("حذف");

} // namespace

TEST_F(ChannelPostsPageTest, EachTabAsksForTheFirstPageOfItsStatus)
{
    ChannelPostsPage* page = openList();
    struct Case
    {
        QString tab;
        std::string query;
    };
    // The page opens on "all", so the loop visits the other tabs first and ends on "all". The row
    // count after the loop relies on that last step.
    for (const Case& c : {Case{QStringLiteral("scheduled"), "page=1&status=scheduled"},
                          Case{QStringLiteral("published"), "page=1&status=published"},
                          Case{QStringLiteral("draft"), "page=1&status=draft"}, Case{QStringLiteral("all"), "page=1"}}) {
        SCOPED_TRACE(c.query);
        // Cleared for each tab, so the count of one below belongs to this switch alone.
        clearSent();
        page->selectTab(c.tab);
        waitIdle(page);
        const auto asked = sentToEither("/channel-posts");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.front().rawQuery, c.query);
    }
    // The seeded store: a published, a draft, a failed and a scheduled post; failed ones are under "all" only.
    EXPECT_EQ(page->list()->records()->rowCount(), 4);
    page->selectTab(QStringLiteral("scheduled"));
    waitIdle(page);
    ASSERT_EQ(page->list()->records()->rowCount(), 1);
    EXPECT_EQ(page->list()->records()->record(0)["status"], "scheduled");
    // A tab the caller names that does not exist opens on the first.
    EXPECT_EQ(openList(QStringLiteral("nothing"))->currentTab(), QStringLiteral("all"));
}

TEST_F(ChannelPostsPageTest, TheMenuOffersWhatTheStatusAllows)
{
    ChannelPostsPage* page = openList();
    struct Case
    {
        const char* status;
        QStringList entries;
        QString badge;
    };
    // Publishing is offered for each status here except published, and cancelling for scheduled
    // alone. "archived" stands for a status the page does not know: it gets the draft's menu and
    // the draft's badge.
    const Case cases[] = {
        {"published", {edit, QStringLiteral("—"), removeEntry}, QStringLiteral("منتشرشده")},
        {"scheduled", {publish, cancel, edit, QStringLiteral("—"), removeEntry}, QStringLiteral("زمان\u200Cبندی\u200Cشده")},
        {"failed", {publish, edit, QStringLiteral("—"), removeEntry}, QStringLiteral("خطا در ارسال")},
        {"draft", {publish, edit, QStringLiteral("—"), removeEntry}, QStringLiteral("پیش\u200Cنویس")},
        {"archived", {publish, edit, QStringLiteral("—"), removeEntry}, QStringLiteral("پیش\u200Cنویس")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const Json p = post(1, c.status);
        EXPECT_EQ(menuOf(page, p), c.entries);
        EXPECT_EQ(channel_post::badgeLabel(channel_post::statusOf(p)), c.badge);
    }
    // A post with no status at all is treated as a draft as well.
    EXPECT_EQ(menuOf(page, Json{{"id", 1}}), (QStringList{publish, edit, QStringLiteral("—"), removeEntry}));
}

TEST_F(ChannelPostsPageTest, DateLinesAndTitlesFollowTheRecord)
{
    struct Case
    {
        const char* name;
        Json post;
        QString line;
    };
    // Each status reads its own date: published_at for published, scheduled_at for scheduled. A
    // failed post shows the draft line even though it carries published_at, and a missing or
    // unreadable schedule does the same. Dates come out in the Persian calendar, so 2026-03-21
    // becomes 1405/01/01, with the clock time unchanged.
    const Case cases[] = {
        {"published", Json{{"status", "published"}, {"published_at", "2026-03-21T08:30:00"}},
         QStringLiteral("منتشر شده در: ۱۴۰۵/۰۱/۰۱، ۰۸:۳۰")},
        {"scheduled", Json{{"status", "scheduled"}, {"scheduled_at", "2026-03-21T18:05:00"}},
         QStringLiteral("زمان ارسال: ۱۴۰۵/۰۱/۰۱، ۱۸:۰۵")},
        {"scheduled without a time", Json{{"status", "scheduled"}, {"scheduled_at", nullptr}}, QStringLiteral("پیش\u200Cنویس ذخیره\u200Cشده")},
        {"scheduled with an unreadable time", Json{{"status", "scheduled"}, {"scheduled_at", "soon"}},
         QStringLiteral("پیش\u200Cنویس ذخیره\u200Cشده")},
        {"failed", Json{{"status", "failed"}, {"published_at", "2026-03-21T08:30:00"}}, QStringLiteral("پیش\u200Cنویس ذخیره\u200Cشده")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(channel_post::dateLine(c.post), c.line) << c.name;
    // Only a null title gets the placeholder; an empty string is kept as it is.
    EXPECT_EQ(channel_post::title(Json{{"title", nullptr}}), QStringLiteral("بدون عنوان"));
    EXPECT_EQ(channel_post::title(Json{{"title", ""}}), QString());
    EXPECT_EQ(channel_post::path(Json{{"id", 12}}, QStringLiteral("/publish")), QStringLiteral("/channel-posts/12/publish"));
    // An id that is no number gives an empty path, so its slash cannot end up inside a request
    // path.
    EXPECT_TRUE(channel_post::path(Json{{"id", "x/1"}}).isEmpty());
}

TEST_F(ChannelPostsPageTest, PublishAndDeleteAskFirstCancellingAScheduleDoesNot)
{
    ChannelPostsPage* page = openList();
    const Json draft = post(2, "draft", {{"title", nullptr}});
    // Publish: no, then yes.
    for (const bool yes : {false, true}) {
        clearSent();
        // The task is kept, not awaited, because it cannot finish until the dialog it opens has
        // been answered below.
        auto publishing = page->publishNow(draft);
        QDialog* dialog = openDialog(QStringLiteral("publishPostDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogText"))->text(),
                  QStringLiteral("آیا می\u200Cخواهید پست «بدون عنوان» همین حالا ارسال شود؟"));
        answer(dialog, yes);
        ASSERT_TRUE(test::waitUntil([&] { return publishing.isReady(); }));
        waitIdle(page);
        // Answering no must send nothing, answering yes must send the publish request.
        EXPECT_EQ(!pathsTo("/channel-posts/2/publish").empty(), yes);
    }
    // The seeded store's Telegram bot is connected: the post went out and the list came again.
    EXPECT_EQ(lastSnack(), QStringLiteral("پست در کانال\u200Cها منتشر شد."));
    // The log was cleared at the start of the "yes" round, so these two are the publish request
    // and the reload.
    EXPECT_EQ(pathsTo("/channel-posts").size(), 2u);

    // Cancel a schedule: at once.
    clearSent();
    // No dialog stands in the way, so the task can simply be run to its end.
    test::run(page->cancelSchedule(post(4, "scheduled")));
    waitIdle(page);
    EXPECT_EQ(pathsTo("/channel-posts/4/cancel-schedule"), std::vector<std::string>{"POST /channel-posts/4/cancel-schedule"});
    EXPECT_EQ(lastSnack(), QStringLiteral("زمان\u200Cبندی پست لغو شد و به پیش\u200Cنویس برگشت."));

    // Delete: a refusal is told and the list stays as it was.
    primary->script("DELETE", "/channel-posts/1", Reply::error(403, "اجازه ندارید"), 1);
    // The scripted 403 is good for one reply, so the first round is refused and the second reaches
    // the store and succeeds.
    for (const bool works : {false, true}) {
        clearSent();
        auto deleting = page->deletePost(post(1, "published"));
        QDialog* dialog = openDialog(QStringLiteral("deletePostDialog"));
        ASSERT_NE(dialog, nullptr);
        answer(dialog, true);
        ASSERT_TRUE(test::waitUntil([&] { return deleting.isReady(); }));
        waitIdle(page);
        EXPECT_EQ(lastSnack(), works ? QStringLiteral("پست با موفقیت حذف شد.") : QStringLiteral("اجازه ندارید"));
        // The reload comes after a successful delete only.
        EXPECT_EQ(sentToEither("/channel-posts").size(), works ? 1u : 0u);
    }
}

TEST_F(ChannelPostsPageTest, AnEmptyListOffersTheFirstPostAndAFailureOffersARetry)
{
    // One empty reply is scripted, and it goes to the load that openList starts.
    primary->script("GET", "/channel-posts", Reply::json(Json{{"data", Json::array()}}), 1);
    ChannelPostsPage* page = openList();
    auto* empty = qobject_cast<AppEmptyState*>(page->list()->stateWidget());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->messageLabel()->text(),
              QStringLiteral("هنوز پستی ثبت نشده است.\nمی\u200Cتوانید با دکمه «پست جدید» اولین محتوای کانال خود را بسازید یا "
                             "زمان\u200Cبندی کنید."));
    ASSERT_NE(empty->actionButton(), nullptr);
    empty->actionButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<ComposeChannelPostPage*>(navigator->currentPage()) != nullptr; }));
    // Popped without a result, which the page takes as "nothing saved"; the last case here pops
    // with true instead.
    navigator->pop();
    waitIdle(page);
    // Leaving the composer without a save loads nothing.
    EXPECT_EQ(sentToEither("/channel-posts").size(), 1u);

    primary->script("GET", "/channel-posts", Reply::error(500, "خطای سرور"), 1);
    page->selectTab(QStringLiteral("draft"));
    waitIdle(page);
    ASSERT_TRUE(page->state().hasError());
    // The scripted 500 was used up by the tab switch, so the retry gets a real answer. The query
    // checked below shows that the retry stays on the draft tab.
    page->findChild<AppErrorState*>(QStringLiteral("pageError"))->retryButton()->click();
    waitIdle(page);
    EXPECT_TRUE(page->state().hasContent());
    EXPECT_EQ(sentToEither("/channel-posts").back().rawQuery, "page=1&status=draft");
}

TEST_F(ChannelPostsPageTest, ASavedPostFromTheComposerReloadsTheList)
{
    ChannelPostsPage* page = openList();
    auto opening = page->openComposer(std::nullopt);
    ComposeChannelPostPage* composer = nullptr;
    // The lambda stores the page as soon as it is on top, so composer is set once the wait
    // succeeds.
    ASSERT_TRUE(test::waitUntil([&] { return (composer = qobject_cast<ComposeChannelPostPage*>(navigator->currentPage())); }));
    ASSERT_TRUE(settled(composer));
    // Cleared after the composer has settled, so neither the list's first load nor the composer's
    // own requests are counted.
    clearSent();
    // The true result is what tells the list that something was saved. The openComposer task ends
    // after this pop, and a single reload follows.
    navigator->popPage(composer, QVariant(true));
    ASSERT_TRUE(test::waitUntil([&] { return opening.isReady(); }));
    waitIdle(page);
    EXPECT_EQ(sentToEither("/channel-posts").size(), 1u);
}
