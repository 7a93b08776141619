/*
 * Runs the Instagram posts page, the comments panel of a post and the reply composer against the
 * development servers, checking both the widgets and the recorded requests. A typical reply test
 * loads a panel with panelFor, chooses a comment to bring up its composer, submits, and accepts
 * the confirmation, after which the POST goes out. The split flag decides whether the composer
 * sits beside the list or in a sheet, and so where a test has to look for it. Steps that wait for
 * a dialog or a held answer are started with launch, so the test can go on and act meanwhile; run
 * is for those that end by themselves. Counting the GETs of the comments tells whether a reply led
 * to a reload.
 */
#include "features/channels/instagram_comment_composer.h"
#include "features/channels/instagram_comments_page.h"
#include "features/channels/instagram_media_comments_panel.h"
#include "keyword_fixture.h"

#include "core/page/page_state.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/inbox_quick_replies_sheet.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/routes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

using namespace orvanta::channels;

namespace orvanta::test {
namespace {

// The id the server gives for the first post in the list. It is repeated in the path below, so the
// two have to change together.
const std::string firstPost = "17900000000000001";
const std::string commentsOfFirst = "/channels/instagram/media/17900000000000001/comments";

class CommentsPageTest : public KeywordTest
{
protected:
    // Shows a panel alone in a host widget, without the posts page around it. A load that ends in
    // an error ends the wait too, so the caller's own checks have to notice it.
    InstagramMediaCommentsPanel* panelFor(const QString& mediaId, bool split)
    {
        auto* host = show(new QWidget);
        auto* layout = new QVBoxLayout(host);
        auto* panel = new InstagramMediaCommentsPanel(*session, mediaId, QStringLiteral("کپشن"), std::nullopt, split, host);
        layout->addWidget(panel);
        EXPECT_TRUE(waitUntil([&] { return panel->state().hasContent() || panel->state().hasError(); }));
        EXPECT_TRUE(waitForIdle());
        return panel;
    }

    // Answers the confirmation the composer asks.
    void confirmReply()
    {
        QDialog* dialog = waitForDialog(QStringLiteral("confirmCommentReply"));
        // A failed ASSERT leaves this helper only, not the test that called it; the test then
        // fails at its own wait for the reply.
        ASSERT_NE(dialog, nullptr);
        dialog->accept();
    }

    // The composer on screen (beside the list or in its sheet), or null.
    InstagramCommentComposer* shownComposer() const
    {
        // Searched from the root, because a composer in a sheet need not be a child of the panel.
        // The visibility check passes over one that was closed but is still in the widget tree.
        for (InstagramCommentComposer* composer : root->findChildren<InstagramCommentComposer*>()) {
            if (composer->isVisible())
                return composer;
        }
        return nullptr;
    }

    // Chooses the first comment and gives its composer once it shows.
    InstagramCommentComposer* openFirst(InstagramMediaCommentsPanel* panel)
    {
        // Started without waiting for its end, since with a sheet the choice can still be running
        // while the composer is on screen.
        launch(panel, panel->openComment(0));
        InstagramCommentComposer* composer = nullptr;
        // The condition also stores what it finds. If no composer shows in time the result is
        // null, so callers check it before use.
        EXPECT_TRUE(waitUntil([&] { return (composer = shownComposer()) != nullptr; }));
        return composer;
    }
};

TEST(InstagramComment, AuthorsAndFlattening)
{
    struct Case
    {
        Json comment;
        QString author;
        Json body;
    };
    // The name inside "from" goes before the top-level one, and both name and id are trimmed: " 51
    // " is sent as "51". An empty id is left out of the body instead of being sent empty. In the
    // last row "from" is plain text and not an object, so it gives neither name nor id and the
    // author is the unknown user.
    const Case cases[] = {
        {Json{{"from", Json{{"id", " 51 "}, {"username", " sara "}}}, {"username", "other"}}, QStringLiteral("@sara"),
         Json{{"message", "m"}, {"mode", "both"}, {"from_id", "51"}, {"username", "sara"}}},
        {Json{{"from", Json{{"id", ""}}}, {"username", "guest"}}, QStringLiteral("@guest"), Json{{"message", "m"}, {"mode", "both"}, {"username", "guest"}}},
        {Json{{"from", "51"}}, QStringLiteral("کاربر ناشناس"), Json{{"message", "m"}, {"mode", "both"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(instagram_comment::author(c.comment), c.author);
        EXPECT_EQ(instagram_comment::replyBody(c.comment, QStringLiteral("m"), QStringLiteral("both")), c.body);
    }
    // Each comment is followed by its replies. "bad" and 4 are not objects and are skipped, and
    // "none" is not a list and counts as no replies, which leaves the rows 1, 1a and 2, with only
    // 1a indented.
    const Json rows = instagram_comment::flatten(Json::array({Json{{"id", "1"}, {"replies", Json::array({Json{{"id", "1a"}}, "bad", 4})}},
                                                              Json{{"id", "2"}, {"replies", "none"}}}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1]["comment"]["id"], "1a");
    EXPECT_EQ(rows[1]["indent"], true);
    EXPECT_EQ(rows[2]["indent"], false);
}

TEST(InstagramComment, CaptionLines)
{
    // Exactly at the limit the caption stays whole. One character more cuts it to 80 and adds the
    // ellipsis, so a cut line is 81 characters long.
    const QString eighty(80, QLatin1Char('a'));
    EXPECT_EQ(InstagramCommentsPage::captionLine(Json{{"caption", eighty.toStdString()}}, 80), eighty);
    EXPECT_EQ(InstagramCommentsPage::captionLine(Json{{"caption", (eighty + "b").toStdString()}}, 80), eighty + QStringLiteral("…"));
    EXPECT_EQ(InstagramCommentsPage::captionLine(Json{{"caption", "  "}}, 80), QStringLiteral("بدون کپشن"));
}

TEST_F(CommentsPageTest, PostsPageAndTheSplitFollowsTheWidth)
{
    auto* page = show(new InstagramCommentsPage(*session));
    ASSERT_TRUE(waitUntil([&] { return page->state().hasContent(); }));
    ASSERT_TRUE(waitForIdle());
    // The fixture's starting width is enough for the split; the end of the test narrows the window
    // to see it go.
    EXPECT_TRUE(page->isSplit());
    EXPECT_EQ(page->posts().size(), 20u);
    EXPECT_TRUE(page->loadMoreButton()->isVisibleTo(page));
    run(page->loadMore());
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(page->posts().size(), 40u);
    // The second page is asked for from where the first 20 posts ended, and its answer is
    // appended, giving 40.
    EXPECT_EQ(queryOf(sent("/channels/instagram/recent-media").back())["after"], "20");
    EXPECT_EQ(page->postList()->records()->records()[0]["label"], "شال نخی تابستانه با ۱۰٪ تخفیف");
    // A post without a caption.
    EXPECT_EQ(page->postList()->records()->records()[2]["label"], "بدون کپشن");

    // In the split the panel opens inside the page, so the call can be run to its end and the
    // panel read right after.
    run(page->openPost(0));
    ASSERT_NE(page->panel(), nullptr);
    EXPECT_EQ(page->panel()->mediaId(), QString::fromStdString(firstPost));
    ASSERT_TRUE(waitForIdle());

    // A fresh load that no longer holds the chosen post clears the choice.
    scriptBoth("GET", "/channels/instagram/recent-media",
               devserver::Reply::json(Json{{"data", Json::array({Json{{"id", "9"}, {"caption", "new"}}})}, {"meta", Json{{"has_more", "true"}}}}));
    page->reload();
    // The old list also counts as content, so the size is what shows that the new answer, with its
    // single post, has replaced the 40.
    ASSERT_TRUE(waitUntil([&] { return page->state().hasContent() && page->posts().size() == 1; }));
    EXPECT_FALSE(page->selectedId());
    EXPECT_EQ(page->panel(), nullptr);
    // has_more came as the text "true" and not as a boolean, and that does not count as more.
    EXPECT_FALSE(page->loadMoreButton()->isVisibleTo(page));
    ASSERT_TRUE(waitForIdle());

    resizeRoot(800);
    EXPECT_FALSE(page->isSplit());
}

TEST_F(CommentsPageTest, OnANarrowWindowAPostOpensItsOwnCommentsPage)
{
    auto* page = show(new InstagramCommentsPage(*session));
    ASSERT_TRUE(waitUntil([&] { return page->state().hasContent(); }));
    // Narrowed before the post is opened, because the width at that moment decides between the
    // panel beside the list and a page of its own.
    resizeRoot(800);
    ASSERT_FALSE(page->isSplit());
    launch(page, page->openPost(0));
    // The push does not happen at once, so the current page is polled until it has the expected
    // type.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<InstagramMediaCommentsPage*>(navigator->currentPage()) != nullptr; }));
    auto* pushed = qobject_cast<InstagramMediaCommentsPage*>(navigator->currentPage());
    ASSERT_TRUE(waitUntil([&] { return pushed->panel()->state().hasContent(); }));
    // The page has nothing of its own to load: no spinner stays over the comments.
    EXPECT_TRUE(pushed->state().hasContent());
    EXPECT_TRUE(pushed->panel()->isVisibleTo(pushed));
    EXPECT_EQ(pushed->panel()->mediaId(), QString::fromStdString(firstPost));
    EXPECT_FALSE(pushed->panel()->comments().empty());
    ASSERT_TRUE(waitForIdle());
}

TEST_F(CommentsPageTest, TheChosenCommentStaysInSightAboveTheComposer)
{
    InstagramMediaCommentsPanel* panel = panelFor(QString::fromStdString(firstPost), true);
    // A low window, so that the composer leaves the list little room and the last row would be out
    // of sight without scrolling.
    panel->window()->resize(900, 560);
    ASSERT_TRUE(drainEvents());
    RecordListView* list = panel->list();
    const int last = list->records()->rowCount() - 1;
    ASSERT_GT(last, 0);
    run(panel->openComment(last));
    ASSERT_NE(panel->composer(), nullptr);
    // The composer took most of the height; the chosen (last) row is shown.
    ASSERT_TRUE(waitUntil([&] {
        // The row's rectangle is measured against the viewport: a negative top or a bottom beyond
        // its height means the row is cut off. The height below 300 makes sure the composer has
        // already taken its share, or the check could pass on the layout from before.
        const QRect row = list->rowRect(last);
        return list->viewport()->height() < 300 && row.top() >= 0 && row.bottom() <= list->viewport()->height();
    })) << list->viewport()->height() << " " << list->rowRect(last).top();
}

TEST_F(CommentsPageTest, APrivateReplyOffersTheChatUntilActedOn)
{
    std::vector<qint64> opened;
    // Stands in for the chat: it records the conversation id it was opened with and returns at
    // once.
    Routes::addSheet(RouteId::conversationDetail, [&opened](RouteArgs args) -> QCoro::Task<QVariant> {
        opened.push_back(args.id);
        co_return QVariant();
    });
    InstagramMediaCommentsPanel* panel = panelFor(QString::fromStdString(firstPost), true);
    ASSERT_FALSE(panel->comments().empty());
    run(panel->openComment(0));
    ASSERT_NE(panel->composer(), nullptr);
    // With a comment chosen, the composer is shown and the hint is not.
    EXPECT_FALSE(panel->hint()->isVisibleTo(panel));
    panel->composer()->setMode(QStringLiteral("private"));
    // Padded on purpose; the body checked below must hold the trimmed text.
    panel->composer()->field()->setPlainText(QStringLiteral("  سلام، قیمت در دایرکت  "));
    launch(panel->composer(), panel->composer()->submit());
    confirmReply();
    ASSERT_TRUE(waitUntil([&] { return snackBars->lastShown() == QStringLiteral("دایرکت ارسال شد."); }));
    ASSERT_TRUE(waitForIdle());
    const auto posts = sent("/channels/instagram/comments/" + panel->comments()[0]["id"].get<std::string>() + "/reply", "POST");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].json()["message"], "سلام، قیمت در دایرکت");
    EXPECT_EQ(posts[0].json()["mode"], "private");
    // The composer went and the comments reloaded.
    EXPECT_EQ(panel->composer(), nullptr);
    // One load when the panel opened and one after the reply.
    EXPECT_EQ(sent(commentsOfFirst).size(), 2u);
    // The bar stays until its action is pressed.
    QWidget* bar = snackBars->currentBar();
    ASSERT_NE(bar, nullptr);
    auto* action = bar->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("باز کردن چت"));
    EXPECT_NE(bar->findChild<QPushButton*>(QStringLiteral("snackBarDismiss")), nullptr);
    action->click();
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    // The chat it opens is one the inbox has, with the private reply in it.
    const Json messages = run(session->api().get(QStringLiteral("/conversations/%1/messages").arg(opened[0])));
    const Json& list = json::field(messages, "data");
    ASSERT_TRUE(list.is_array()) << messages.dump();
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const Json& m) {
        return m.value("body", "") == "سلام، قیمت در دایرکت" && m.value("direction", "") == "outbound";
    })) << messages.dump();
}

TEST_F(CommentsPageTest, APublicReplyNeverOffersTheChat)
{
    // Even when the backend gives a conversation id.
    scriptBoth("POST", "/channels/instagram/comments/c1_0/reply",
               devserver::Reply::json(Json{{"data", Json{{"private", Json{{"conversation_id", 77}}}}}}));
    // The chat route is registered here, so the missing action below cannot be put down to there
    // being no chat to open.
    Routes::addSheet(RouteId::conversationDetail, [](RouteArgs) -> QCoro::Task<QVariant> { co_return QVariant(); });
    InstagramMediaCommentsPanel* panel = panelFor(QString::fromStdString(firstPost), true);
    // A left-to-right mark keeps the "@" ahead of the name in the right-to-left row.
    EXPECT_EQ(panel->list()->records()->records()[0]["author"], "‎@mina_m");
    run(panel->openComment(0));
    panel->composer()->field()->setPlainText(QStringLiteral("ممنون"));
    launch(panel->composer(), panel->composer()->submit());
    confirmReply();
    ASSERT_TRUE(waitUntil([&] { return snackBars->lastShown() == QStringLiteral("پاسخ ارسال شد"); }));
    ASSERT_TRUE(waitForIdle());
    // The bar itself must exist before it is searched, or the missing button would prove nothing.
    ASSERT_NE(snackBars->currentBar(), nullptr);
    EXPECT_EQ(snackBars->currentBar()->findChild<QPushButton*>(QStringLiteral("snackBarAction")), nullptr);
}

TEST_F(CommentsPageTest, BlankRepliesAndDraftsSendNothing)
{
    InstagramMediaCommentsPanel* panel = panelFor(QString::fromStdString(firstPost), true);
    run(panel->openComment(0));
    panel->composer()->field()->setPlainText(QStringLiteral("   "));
    // Run to its end without an answer to any dialog: a blank text stops the submit before the
    // confirmation is asked.
    run(panel->composer()->submit());
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("متن پاسخ…"));
    // Lets pending events run, so a dialog opened late would be there to be found.
    ASSERT_TRUE(drainEvents());
    EXPECT_EQ(root->findChild<QDialog*>(QStringLiteral("confirmCommentReply")), nullptr);

    dismissSnacks();
    const std::optional<QString> none = [&] {
        std::optional<QString> out;
        // The panel and the result are passed as arguments instead of being captured: a coroutine
        // keeps its parameters in its own frame, while captures live in the lambda object and are
        // gone with it.
        run([](InstagramMediaCommentsPanel* p, std::optional<QString>* o) -> OwnedTask<> {
            *o = co_await p->suggestAiDraft(QStringLiteral("  "), QStringLiteral("public"));
        }(panel, &out));
        return out;
    }();
    EXPECT_FALSE(none);
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("اول متن پیام یا کامنت مشتری لازم است."));
    ASSERT_TRUE(waitForIdle());
    // Checked once everything is idle, as an earlier look could miss a request still on its way.
    EXPECT_TRUE(sent("/channels/instagram/smart-assistant/draft", "POST").empty());
}

TEST_F(CommentsPageTest, TheAiDraftFillsTheFieldAfterTheCost)
{
    InstagramMediaCommentsPanel* panel = panelFor(QString::fromStdString(firstPost), true);
    run(panel->openComment(0));
    panel->composer()->setMode(QStringLiteral("both"));
    run(panel->composer()->suggestAi());
    ASSERT_TRUE(waitForIdle());
    const auto posts = sent("/channels/instagram/smart-assistant/draft", "POST");
    ASSERT_EQ(posts.size(), 1u);
    // The mode "both" asks for a draft on the private channel, not on a public one.
    EXPECT_EQ(posts[0].json()["channel"], "comment_private");
    EXPECT_FALSE(panel->composer()->field()->toPlainText().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return snackBars->lastShown() == QStringLiteral("پیش‌نویس در فیلد قرار گرفت؛ ویرایش کنید و ارسال کنید."); }));

    // A refused draft is told and leaves the field as it was; a second one can be asked for.
    ASSERT_TRUE(waitForIdle());
    dismissSnacks();
    const QString typed = panel->composer()->field()->toPlainText();
    // The closing 1 limits the script to one answer, so just the next draft request is refused.
    scriptBoth("POST", "/channels/instagram/smart-assistant/draft", devserver::Reply::error(402, "اعتبار کافی نیست."), 1);
    run(panel->composer()->suggestAi());
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("اعتبار کافی نیست."));
    EXPECT_EQ(panel->composer()->field()->toPlainText(), typed);
    // The button has to come back after a failure, or no second draft could be asked for.
    EXPECT_TRUE(panel->composer()->aiButton()->isEnabled());
}

TEST_F(CommentsPageTest, InTheSheetAFailedReplyKeepsItOpen)
{
    // Refuses the first reply only; the second attempt in this test gets the server's normal
    // answer.
    scriptBoth("POST", "/channels/instagram/comments/c1_0/reply", devserver::Reply::error(429, "سقف ساعتی پر شده است."), 1);
    InstagramMediaCommentsPanel* panel = panelFor(QString::fromStdString(firstPost), false);
    launch(panel, panel->openComment(0));
    InstagramCommentComposer* composer = nullptr;
    // With split off the composer is looked up from the root, since it is in the sheet and not
    // beside the list.
    ASSERT_TRUE(waitUntil([&] { return (composer = root->findChild<InstagramCommentComposer*>()) && composer->isVisible(); }));
    // The sheet's header is the only title and close.
    EXPECT_FALSE(composer->closeButton()->isVisibleTo(composer));
    composer->field()->setPlainText(QStringLiteral("سلام"));
    launch(composer, composer->submit());
    confirmReply();
    ASSERT_TRUE(waitUntil([&] { return snackBars->lastShown() == QStringLiteral("سقف ساعتی پر شده است."); }));
    ASSERT_TRUE(waitForIdle());
    // An ASSERT, because the composer is used again below and must not have been closed by the
    // failure.
    ASSERT_TRUE(composer->isVisible());
    EXPECT_EQ(composer->field()->toPlainText(), QStringLiteral("سلام"));
    // Sent again, it lands, and the sheet closes after the comments came again.
    launch(composer, composer->submit());
    confirmReply();
    // Gone or merely hidden both count as closed, since the widget may be deleted some time after
    // the sheet goes.
    ASSERT_TRUE(waitUntil([&] { return root->findChild<InstagramCommentComposer*>() == nullptr || !root->findChild<InstagramCommentComposer*>()->isVisible(); }));
    ASSERT_TRUE(waitForIdle());
    // The first load and the one after the successful reply; the refused attempt reloaded nothing.
    EXPECT_EQ(sent(commentsOfFirst).size(), 2u);
}

// A refused reply stays in its composer to be sent again. One whose answer
// was lost is looked for under the comment: there, it counts as sent (the
// composer goes, the comments reload); not there, it stays to be sent again.
TEST_F(CommentsPageTest, AFailedReplyStaysAndOneThatMayHaveLandedIsNotOfferedAgain)
{
    const std::string replyPath = "/channels/instagram/comments/c1_0/reply";
    struct Case
    {
        const char* name;
        bool split;
        devserver::Reply reply;
        bool composerStays;
        size_t loads; // of the comments, the first one included
        QString told;
    };
    // The load counts tell the paths apart. A refusal is a clear answer, so there is just the
    // first load. When the connection closes without an answer, a second load looks for the reply
    // and does not find it, so the composer stays. When the reply did land, the second load finds
    // it and a third refreshes the list.
    const Case cases[] = {
        {"refused beside the list", true, devserver::Reply::error(422, "متن پاسخ مجاز نیست."), true, 1, QStringLiteral("متن پاسخ مجاز نیست.")},
        {"lost before it arrived, beside the list", true, devserver::Reply::closeSilently(), true, 2, PageActions::notArrivedText()},
        {"lost after it landed, beside the list", true, devserver::Reply::answerLost(), false, 3, QStringLiteral("پاسخ ارسال شد")},
        {"lost after it landed, in the sheet", false, devserver::Reply::answerLost(), false, 3, QStringLiteral("پاسخ ارسال شد")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearSent();
        {
            // The server's data is shared with the threads that answer requests, so it is changed
            // under its mutex. Dropping this entry keeps a reply that landed in an earlier row
            // from being found in this one.
            std::lock_guard lock(primary->mutex());
            primary->data().erase("instagram_keyword");
        }
        scriptBoth("POST", replyPath, c.reply, 1);
        InstagramMediaCommentsPanel* panel = panelFor(QString::fromStdString(firstPost), c.split);
        InstagramCommentComposer* composer = openFirst(panel);
        ASSERT_NE(composer, nullptr);
        composer->field()->setPlainText(QStringLiteral("سلام"));
        // Empties the queue and the bar left by the row before, so that its message is not
        // mistaken for this one's.
        snackBars->clearQueue();
        snackBars->hideCurrent();
        launch(composer, composer->submit());
        confirmReply();
        // The order matters: the panel is not busy before the reply starts, so waiting for idle
        // actions first could pass before anything was sent.
        ASSERT_TRUE(waitUntil([&] { return !sent(replyPath, "POST").empty(); }));
        ASSERT_TRUE(waitUntil([&] { return !panel->actions().isBusy(); }));
        ASSERT_TRUE(waitForIdle());
        // Even when the answer is lost the reply goes out once; it is looked for, not posted
        // again.
        EXPECT_EQ(sent(replyPath, "POST").size(), 1u);
        EXPECT_EQ(sent(commentsOfFirst).size(), c.loads);
        EXPECT_EQ(snackBars->lastShown(), c.told);
        InstagramCommentComposer* after = shownComposer();
        EXPECT_EQ(after != nullptr, c.composerStays);
        if (after) {
            // A composer that stays has to be ready for another try, with its text kept and its
            // send button enabled.
            EXPECT_EQ(after->field()->toPlainText(), QStringLiteral("سلام"));
            EXPECT_TRUE(after->sendButton()->isEnabled());
        }
        // Clears the scripts of both servers before the next row; scriptPacks then sets its own
        // again, as they went with the rest.
        primary->clearScripts();
        fallback->clearScripts();
        scriptPacks();
    }
}

TEST_F(CommentsPageTest, AReplyThatLandsAfterItsSheetWasClosedTouchesNothingOfIt)
{
    InstagramMediaCommentsPanel* panel = panelFor(QString::fromStdString(firstPost), false);
    InstagramCommentComposer* composer = openFirst(panel);
    ASSERT_NE(composer, nullptr);
    composer->field()->setPlainText(QStringLiteral("سلام"));
    // Holds back the answer to the reply, which leaves time to close the sheet while the request
    // is under way.
    auto hold = primary->hold("POST", "/channels/instagram/comments/c1_0/reply");
    launch(composer, composer->submit());
    confirmReply();
    // Closing before the request has arrived would test a cancelled submit instead of a late
    // answer.
    ASSERT_TRUE(waitUntil([&] { return hold->arrived() >= 1; }));
    ASSERT_TRUE(closeSheet(composer));
    ASSERT_TRUE(waitUntil([&] { return shownComposer() == nullptr; }));
    // Gives the closed sheet's widgets the chance to be deleted before the answer comes in. From
    // here on the composer pointer must not be used.
    ASSERT_TRUE(drainEvents());
    hold->release();
    ASSERT_TRUE(waitForIdle());
    // The reply went out once and the comments came again.
    EXPECT_EQ(sent("/channels/instagram/comments/c1_0/reply", "POST").size(), 1u);
    EXPECT_EQ(sent(commentsOfFirst).size(), 2u);
}

// Coming back from the canned replies editor, the composer offers the new
// list and keeps what was typed and the mode chosen.
TEST_F(CommentsPageTest, EditingCannedRepliesKeepsAHalfWrittenReply)
{
    InstagramMediaCommentsPanel* panel = panelFor(QString::fromStdString(firstPost), true);
    run(panel->openComment(0));
    ASSERT_NE(panel->composer(), nullptr);
    panel->composer()->setMode(QStringLiteral("private"));
    panel->composer()->field()->setPlainText(QStringLiteral("سلام، قیمت"));
    panel->composer()->cannedRepliesChip()->click();
    // Found by its type, with an empty object name.
    auto* dialog = waitForDialog<QuickRepliesDialog>(QString());
    ASSERT_NE(dialog, nullptr);
    dialog->addCardButton()->click();
    // A new card is added at the end, so the last index is the one to fill in.
    const int card = dialog->cardCount() - 1;
    dialog->labelField(card)->setText(QStringLiteral("ارسال"));
    dialog->bodyField(card)->setPlainText(QStringLiteral("ارسال رایگان است"));
    dialog->confirmActions()->confirmButton()->click();
    // The settings may be missing, so they are checked before their list is searched for the new
    // label.
    const auto offered = [&] {
        return panel->settings() && std::any_of(panel->settings()->quickReplies.begin(), panel->settings()->quickReplies.end(),
                                                [](const InboxQuickReply& r) { return r.label == QStringLiteral("ارسال"); });
    };
    ASSERT_TRUE(waitUntil(offered));
    ASSERT_TRUE(waitForIdle());
    // Taken from the panel again, because the new list may have come with a new composer; an older
    // pointer could be stale.
    InstagramCommentComposer* composer = panel->composer();
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->field()->toPlainText(), QStringLiteral("سلام، قیمت"));
    EXPECT_EQ(composer->mode(), QStringLiteral("private"));
    // An ASSERT on the count, since back() on an empty list of chips is undefined.
    ASSERT_EQ(composer->quickReplyChips().size(), panel->settings()->quickReplies.size());
    composer->quickReplyChips().back()->click();
    // A canned reply replaces what was typed; it is not added to it.
    EXPECT_EQ(composer->field()->toPlainText(), QStringLiteral("ارسال رایگان است"));
}

TEST_F(CommentsPageTest, TheCommentAboveTheComposerRunsInItsOwnDirection)
{
    // The first text has a Latin "L" inside but begins in Persian and must run right to left. The
    // second is English and must run left to right, although the screen around it is Persian.
    const std::pair<QString, Qt::LayoutDirection> cases[] = {
        {QStringLiteral("سایز L دارید؟"), Qt::RightToLeft},
        {QStringLiteral("price please?"), Qt::LeftToRight},
    };
    for (const auto& [text, direction] : cases) {
        InstagramCommentComposer composer(QStringLiteral("@a"), text, {}, {}, true);
        auto* context = composer.findChild<QLabel*>(QStringLiteral("composerContext"));
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->text(), text);
        EXPECT_EQ(context->layoutDirection(), direction) << text.toStdString();
    }
}

TEST_F(CommentsPageTest, TheModeChoiceIsSegmentedFrom420)
{
    InstagramCommentComposer composer(QStringLiteral("@a"), QStringLiteral("text"), {}, {}, true);
    composer.resize(419, 400);
    // Qt holds back resize events for a widget that is not shown, so the composer has to be
    // visible for the width to take effect.
    composer.show();
    ASSERT_TRUE(drainEvents());
    EXPECT_FALSE(composer.usesSegments());
    EXPECT_TRUE(composer.chips()->isVisibleTo(&composer));
    // 420 is the first width with segments: 419 still shows the chips, and one pixel more swaps
    // the two.
    composer.resize(420, 400);
    ASSERT_TRUE(drainEvents());
    EXPECT_TRUE(composer.usesSegments());
    EXPECT_TRUE(composer.segments()->isVisibleTo(&composer));
    EXPECT_FALSE(composer.chips()->isVisibleTo(&composer));
}

TEST_F(CommentsPageTest, CommentsPageAndTheBusyPost)
{
    // The busy post has thousands: pages of 25, each appended to its own list.
    InstagramMediaCommentsPanel* panel = panelFor(QStringLiteral("17900000000000003"), true);
    EXPECT_EQ(panel->comments().size(), 25u);
    run(panel->loadMore());
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(panel->comments().size(), 50u);
    const auto gets = sent("/channels/instagram/media/17900000000000003/comments");
    // The next page starts after the 25 comments already held.
    EXPECT_EQ(queryOf(gets.back())["after"], "25");
    EXPECT_EQ(queryOf(gets.back())["limit"], "25");

    // An answer for an earlier list is not appended to a fresh one.
    auto hold = primary->hold("GET", "/channels/instagram/media/17900000000000003/comments", 2);
    launch(panel, panel->loadMore());
    // Waiting for the first arrival fixes the order: loadMore is certain to belong to the list
    // that load then replaces.
    ASSERT_TRUE(waitUntil([&] { return hold->arrived() >= 1; }));
    launch(panel, panel->load());
    ASSERT_TRUE(waitUntil([&] { return hold->arrived() >= 2; }));
    hold->release();
    ASSERT_TRUE(waitForIdle());
    // The fresh load brings 25. Had the late page been appended to it as well, there would be 50.
    EXPECT_EQ(panel->comments().size(), 25u);
}

} // namespace
} // namespace orvanta::test
