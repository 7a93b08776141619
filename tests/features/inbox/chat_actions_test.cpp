// The actions of one chat: resuming the automation, a support ticket, an
// order from the chat, deleting it and the assistant's usage.
#include "features/inbox/chat_composer.h"
#include "features/inbox/pending_reply_banner.h"
#include "inbox_fixture.h"

#include "core/async/launch.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/page_poll.h"
#include "seed_routes.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace orvanta;
using namespace orvanta::inbox;
using devserver::Reply;

namespace {

using ChatActionsTest = test::ChatTest;

TEST_F(ChatActionsTest, ResumingTheAutomationHidesItsBannerWithOrWithoutData)
{
    Json paused = test::chatRecord("instagram", true);
    paused["automation_paused"] = true;
    for (const bool withData : {true, false}) {
        SCOPED_TRACE(withData);
        primary->script("GET", "/conversations/303", Reply::json(Json{{"data", paused}}), 1);
        // In the second round the answer carries a message and no record, so the cleared flag
        // checked below cannot have come from that answer.
        if (!withData)
            primary->script("POST", "/conversations/303/resume-automation", Reply::json(Json{{"message", "ok"}}), 1);
        InboxChatPanel* panel = openChat(303);
        ASSERT_TRUE(panel->pausedBanner()->isVisibleTo(panel));
        // Zeroed once the chat is open, so the count of 1 waited for below belongs to the click.
        changes = 0;
        panel->resumeButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("اتوماسیون دوباره فعال شد") && changes == 1; }));
        EXPECT_FALSE(panel->pausedBanner()->isVisibleTo(panel));
        EXPECT_EQ(panel->conversation()["automation_paused"], false);
        // Both rounds wait for the same text, so the first snack bar is dismissed before the
        // second round starts.
        dismissSnacks();
    }
}

TEST_F(ChatActionsTest, ATicketIsMadeAndItsNumberTold)
{
    InboxChatPanel* panel = openChat(301);
    panel->ticketButton()->click();
    // The server picks the ticket's number, so the text is checked by its beginning here and by
    // its end below.
    ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown().startsWith(QStringLiteral("تیکت #")); }));
    const auto asked = sent("/conversations/301/support-ticket", "POST");
    ASSERT_EQ(asked.size(), 1u);
    // The chat is named by the path alone; the body is an empty object.
    EXPECT_EQ(asked[0].json(), Json::object());
    EXPECT_TRUE(snackBars->lastShown().endsWith(QStringLiteral(" ساخته شد")));

    // An answer without a ticket number still counts as success, and the message then leaves the
    // number out.
    primary->script("POST", "/conversations/301/support-ticket", Reply::json(Json{{"data", Json::object()}}), 1);
    dismissSnacks();
    panel->ticketButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("تیکت پشتیبانی ساخته شد"); }));
}

TEST_F(ChatActionsTest, AnOrderStartsFromTheChatsCustomerAndConversation)
{
    std::optional<RouteArgs> asked;
    // This handler takes the place of the order form: it keeps the arguments it was opened with
    // and returns 77 as the id of the new order, which the snack bar then shows in Persian digits
    // as ۷۷.
    Routes::addSheet(RouteId::orderForm, [&](RouteArgs args) -> QCoro::Task<QVariant> {
        asked = args;
        co_return QVariant::fromValue<qint64>(77);
    });
    InboxChatPanel* panel = openChat(301);
    ASSERT_FALSE(panel->orderButton()->isHidden());
    panel->orderButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("سفارش #۷۷ ثبت شد"); }));
    // Both values are dereferenced below, so the test stops here if either is absent.
    ASSERT_TRUE(asked && asked->record);
    EXPECT_EQ(asked->conversationId, 301);
    // The whole object is compared, so a missing key fails the test and so does an extra one.
    EXPECT_EQ(*asked->record, (Json{{"id", 23}, {"name", "سمیرا کریمی"}, {"phone", "09152220003"}, {"channel", "instagram"}, {"username", "samira.karimi"}}));

    // A chat whose customer has no id cannot become an order.
    asked.reset();
    dismissSnacks();
    InboxChatPanel* anonymous = openChat(304);
    anonymous->orderButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("مشتری این گفتگو پیدا نشد"); }));
    // It was reset before the second click, so an empty value shows that the sheet was not opened
    // for this chat.
    EXPECT_FALSE(asked);
}

// The test before this one registers orderForm, so this one can pass only if that registration
// does not outlive its test.
TEST_F(ChatActionsTest, ButtonsOfPagesNobodyRegisteredStayHidden)
{
    InboxChatPanel* panel = openChat(301);
    EXPECT_TRUE(panel->orderButton()->isHidden());
    EXPECT_TRUE(panel->profileButton()->isHidden());
}

TEST_F(ChatActionsTest, DeletingOnItsOwnPageGoesBackToTheInbox)
{
    // The root counts as depth 1 and the pushed page makes it 2, so a depth of 1 after the delete
    // means the page was left.
    navigator->setRoot(new QWidget);
    auto* page = new ConversationDetailPage(*session, 305);
    // The navigator and the page are passed as parameters and not captured: a coroutine copies its
    // parameters into its frame, while captures would live in the temporary lambda, which is gone
    // at the end of this statement.
    launch(navigator, [](Navigator* n, QWidget* p) -> OwnedTask<> { co_await n->push(p); }(navigator, page));
    ASSERT_TRUE(test::waitUntil([&] { return !page->panel()->state().isFetching() && page->panel()->state().hasContent(); }));
    EXPECT_EQ(page->title(), QStringLiteral("کاوه کریمی"));
    // The delete waits for its dialog, which the next line answers, so it is launched and left
    // running here.
    launch(page->panel(), page->panel()->deleteConversation());
    ASSERT_TRUE(answerDialog(QStringLiteral("deleteChatDialog")));
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 1; }));
    EXPECT_EQ(sent("/conversations/305", "DELETE").size(), 1u);
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("گفتگو حذف شد"));
}

TEST_F(ChatActionsTest, ARefusedDeleteKeepsTheChatOnItsPage)
{
    navigator->setRoot(new QWidget);
    auto* page = new ConversationDetailPage(*session, 305);
    launch(navigator, [](Navigator* n, QWidget* p) -> OwnedTask<> { co_await n->push(p); }(navigator, page));
    ASSERT_TRUE(test::waitUntil([&] { return !page->panel()->state().isFetching() && page->panel()->state().hasContent(); }));
    // Taken before the attempt, to compare with the list after the refusal.
    const size_t shown = page->panel()->messages().size();
    scriptEither("DELETE", "/conversations/305", Reply::error(403, "فقط مالک می‌تواند گفتگو را حذف کند."), 1);
    launch(page->panel(), page->panel()->deleteConversation());
    ASSERT_TRUE(answerDialog(QStringLiteral("deleteChatDialog")));
    ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("فقط مالک می‌تواند گفتگو را حذف کند."); }));
    // Idle first, so that a repeated request would already be in the log when the deletes are
    // counted.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sent("/conversations/305", "DELETE").size(), 1u);
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_TRUE(navigator->isCurrent(page));
    EXPECT_EQ(page->panel()->messages().size(), shown);
    // A refusal must also release the busy state, or the chat's menu would stay disabled.
    EXPECT_FALSE(page->panel()->actions().isBusy());
    EXPECT_TRUE(page->panel()->menuButton()->isEnabled());
}

TEST_F(ChatActionsTest, CancellingTheDeleteChangesNothing)
{
    InboxChatPanel* panel = openChat(305);
    launch(panel, panel->deleteConversation());
    // The false answers the dialog with a cancel. The wait for idle that follows gives a wrongly
    // sent request time to appear before its absence is checked.
    ASSERT_TRUE(answerDialog(QStringLiteral("deleteChatDialog"), false));
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sent("/conversations/305", "DELETE").empty());
    EXPECT_EQ(deletions, 0);
}

TEST_F(ChatActionsTest, TheAssistantsUsageIsToldInADialog)
{
    struct Case
    {
        Reply reply;
        QString text;
    };
    // The first case adds up input and output tokens with the fraction cut off: 1000.9 becomes
    // 1000, and with 240 that makes 1240, where rounding would give 1241. The second has tokens
    // and a cost but 0 replies, and is still told as no usage. The third has no data at all and
    // gets the same text.
    const Case cases[] = {
        {Reply::json(Json{{"data", Json{{"replies", 2}, {"total_input_tokens", 1000.9}, {"total_output_tokens", 240}, {"total_cost_toman", 800}}}}),
         QStringLiteral("2 پاسخ · 1240 توکن · ۸۰۰ تومان")},
        {Reply::json(Json{{"data", Json{{"replies", 0}, {"total_input_tokens", 9}, {"total_cost_toman", 5}}}}),
         QStringLiteral("هنوز مصرفی برای این گفتگو ثبت نشده.")},
        {Reply::json(Json::object()), QStringLiteral("هنوز مصرفی برای این گفتگو ثبت نشده.")},
    };
    InboxChatPanel* panel = openChat(302);
    for (const Case& c : cases) {
        primary->script("GET", "/conversations/302/ai-usage", c.reply, 1);
        launch(panel, panel->showAiUsage());
        QDialog* dialog = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            dialog = root->findChild<QDialog*>(QStringLiteral("aiUsageDialog"));
            return dialog && dialog->isVisible();
        }));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogText"))->text(), c.text);
        dialog->reject();
        // The closed dialog must be gone from the tree before the next round, or findChild could
        // return it with the previous text.
        ASSERT_TRUE(test::waitUntil([&] { return !root->findChild<QDialog*>(QStringLiteral("aiUsageDialog")); }));
    }
    primary->script("GET", "/conversations/302/ai-usage", Reply::error(500, "خطای مصرف"), 1);
    // With a failed request there is no dialog to answer, so the task can be run to its end here.
    test::run(panel->showAiUsage());
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("خطای مصرف"));
}

} // namespace
