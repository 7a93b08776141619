// The inbox page around its chats: the split view and the chat's own page,
// the selection, deletion, clearing by role and the empty list.
#include "features/inbox/inbox_chat_panel.h"
#include "features/inbox/inbox_page.h"
#include "inbox_fixture.h"

#include "core/async/launch.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/page_actions.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

using namespace orvanta;
using namespace orvanta::inbox;

namespace {

// Drives a loaded inbox page against the local backend and checks what the page shows, which
// requests it sent and which message the snack bar gave. Each test opens the page, acts on it
// through its own methods and waits for the result, because loads and deletions finish later on
// the event loop. A deletion or a clearing has to be launched first and its dialog answered
// afterwards. The tests rely on the servers, navigator and snack bars that the fixture shares with
// the page.
class InboxChatsTest : public test::InboxPageBase
{
};

TEST_F(InboxChatsTest, ASplitViewOpensTheChatBesideTheListAndANarrowOneOnItsOwnPage)
{
    InboxPage* page = open();
    ASSERT_TRUE(page->isSplit());
    // With nothing selected, the space beside the list holds the prompt, not a chat panel.
    EXPECT_EQ(page->findChild<QStackedWidget*>(QStringLiteral("inboxChatHost"))->currentWidget(), page->selectPrompt());
    page->select(302);
    ASSERT_TRUE(page->chatPanel());
    EXPECT_EQ(page->chatPanel()->conversationId(), 302);
    EXPECT_TRUE(page->chatPanel()->isEmbedded());
    EXPECT_EQ(page->selectedId(), 302);

    // Narrower than 1024 the list stands alone and the selection stays.
    resizeRoot(800);
    EXPECT_FALSE(page->isSplit());
    EXPECT_FALSE(page->findChild<QStackedWidget*>(QStringLiteral("inboxChatHost"))->isVisible());
    EXPECT_EQ(page->selectedId(), 302);
    // In the narrow layout the same call pushes a page instead of filling the space beside the
    // list, so the navigator's depth goes to 2.
    page->select(301);
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 2; }));
    auto* detail = qobject_cast<ConversationDetailPage*>(navigator->currentPage());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->panel()->conversationId(), 301);
    EXPECT_FALSE(detail->panel()->isEmbedded());
    // Forgets the earlier loads, so the single request counted below can only come from closing
    // the chat's page.
    clearSent();
    navigator->pop();
    // The list loads again when the chat's page closes.
    ASSERT_TRUE(test::waitUntil([&] { return sent("/conversations").size() == 1 && !page->state().isFetching(); }));
}

TEST_F(InboxChatsTest, ALoadThatNoLongerListsTheOpenChatClosesIt)
{
    InboxPage* page = open();
    page->select(301);
    ASSERT_TRUE(page->chatPanel());
    // The answer lists 302 alone, so the open chat 301 is missing from it.
    primary->script("GET", "/conversations", test::listReply(Json::array({test::conversationRecord(302, "2026-12-14T10:00:00.000Z")})), 1);
    // Changing the filter is what starts the load that receives the scripted list.
    page->setFilter(QStringLiteral("needs_reply"));
    ASSERT_TRUE(test::waitUntil([&] { return !page->state().isFetching() && !page->selectedId(); }));
    // Waited for separately, as the panel may go later than the selection.
    ASSERT_TRUE(test::waitUntil([&] { return !page->chatPanel(); }));
    EXPECT_EQ(page->findChild<QStackedWidget*>(QStringLiteral("inboxChatHost"))->currentWidget(), page->selectPrompt());
}

TEST_F(InboxChatsTest, DeletingTheOpenChatFromItsRowClosesIt)
{
    InboxPage* page = open();
    page->select(305);
    // Launching returns while the deletion still waits for its dialog, which lets the test go on
    // and answer it.
    launch(page, page->deleteConversation(305));
    ASSERT_TRUE(answerDialog(QStringLiteral("deleteChatDialog")));
    ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("گفتگو حذف شد"); }));
    ASSERT_EQ(sent("/conversations/305", "DELETE").size(), 1u);
    // Checked without waiting: by the time the message shows, the selection, the panel and the row
    // must already be gone.
    EXPECT_FALSE(page->selectedId());
    EXPECT_FALSE(page->chatPanel());
    for (const Json& row : page->conversations())
        EXPECT_NE(row["id"], 305);
}

TEST_F(InboxChatsTest, ARefusedDeleteKeepsTheRowAndTheOpenChat)
{
    InboxPage* page = open();
    page->select(305);
    const size_t rows = page->conversations().size();
    // The server's own words for the 403 must reach the snack bar unchanged.
    scriptEither("DELETE", "/conversations/305", devserver::Reply::error(403, "فقط مالک می‌تواند گفتگو را حذف کند."), 1);
    launch(page, page->deleteConversation(305));
    ASSERT_TRUE(answerDialog(QStringLiteral("deleteChatDialog")));
    ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("فقط مالک می‌تواند گفتگو را حذف کند."); }));
    // Lets all pending work finish first, so a row or panel removed late would still fail the
    // checks below.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(page->conversations().size(), rows);
    EXPECT_EQ(page->selectedId(), 305);
    ASSERT_TRUE(page->chatPanel());
    EXPECT_EQ(page->chatPanel()->conversationId(), 305);
    // A refusal must also release the busy state, or the page would go on looking occupied.
    EXPECT_FALSE(page->actions().isBusy());
}

TEST_F(InboxChatsTest, OnlyOwnersAndAdminsClearTheHistory)
{
    InboxPage* page = open();
    EXPECT_TRUE(page->canClearHistory());
    EXPECT_FALSE(page->menuButton()->isHidden());
    launch(page, page->clearHistory());
    ASSERT_TRUE(answerDialog(QStringLiteral("clearHistoryDialog")));
    ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("تاریخچه دایرکت خالی شد"); }));
    const auto cleared = sent("/conversations", "DELETE");
    ASSERT_EQ(cleared.size(), 1u);
    // Compares the whole query, so a missing channel or an extra parameter fails.
    EXPECT_EQ(queryOf(cleared[0]), (std::map<QString, QString>{{"channel", "instagram"}}));
    EXPECT_TRUE(page->conversations().empty());
    // The newest time has to be emptied together with the rows.
    EXPECT_EQ(page->newestMessageAt(), QString());

    // A support agent of the store deletes single chats but sees no "Clear history".
    signIn(QStringLiteral("09120000003"));
    // The store is chosen again after signing in, in the same order as the fixture's own setup.
    selectStore(2);
    InboxPage* agentPage = open();
    EXPECT_FALSE(agentPage->canClearHistory());
    // Asks for the button's own hidden flag, which does not depend on whether its parents are on
    // screen.
    EXPECT_TRUE(agentPage->menuButton()->isHidden());
}

TEST_F(InboxChatsTest, AnEmptyListSaysWhetherInstagramIsConnected)
{
    // The full store has no Instagram account: its empty inbox says so, with
    // a way to connect only once that page is registered.
    selectStore(1);
    InboxPage* page = open();
    auto* empty = qobject_cast<AppEmptyState*>(page->list()->stateWidget());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("اینستاگرام متصل نیست. برای دریافت دایرکت، حساب را وصل کنید."));
    // Has to be checked before the route is registered below, as the registration is what brings
    // the button.
    EXPECT_FALSE(empty->actionButton());

    Routes::addPage(RouteId::instagramConnect, [](const RouteArgs&) -> QWidget* { return new QWidget; });
    page->reload(LoadMode::quiet);
    ASSERT_TRUE(test::waitUntil([&] { return !page->state().isFetching(); }));
    // The state widget is fetched again after the reload instead of trusting the earlier pointer,
    // as the list may have built a new one.
    empty = qobject_cast<AppEmptyState*>(page->list()->stateWidget());
    ASSERT_TRUE(empty && empty->actionButton());
    EXPECT_EQ(empty->actionButton()->text(), QStringLiteral("اتصال اینستاگرام"));

    selectStore(2);
    // Store 2 has its account, so an empty list there must give the plain "nothing found" text and
    // not the one about connecting.
    primary->script("GET", "/conversations", test::listReply(Json::array()), 1);
    InboxPage* connected = open();
    empty = qobject_cast<AppEmptyState*>(connected->list()->stateWidget());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("پیام دایرکتی یافت نشد"));
}

} // namespace
