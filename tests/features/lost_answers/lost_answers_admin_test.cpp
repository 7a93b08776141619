// Lost answers of publishing, transfers, tasks, lists, the team and support.
#include "lost_answers_fixture.h"

namespace {

using namespace lost_answers;
using T = LostAnswersTest;

// Builds the table of creates whose answer gets lost. A flow tells how to open its page, how to
// press the button, which path is written and which are read back, how many copies the server
// stores and whether the page shows the record. The helpers are captured by value because the
// flows outlive this function. The order must match adminFlowNames, which names them by position.
std::vector<Flow> adminFlows()
{
    std::vector<Flow> all;

    // Publishing a draft at once sends it to the channels: once. The list's
    // record tells by its status whether it went.
    const auto postStatus = [](const Json& posts, long long id) {
        for (const Json& post : posts)
            if (post.value("id", Json()) == id)
                return post.value("status", std::string());
        // A post that is not in the list gives an empty text, which equals neither "draft" nor
        // "published", so callers need no check of their own.
        return std::string();
    };
    all.push_back({.name = "a post published at once",
                   .open = [](T& t) { t.openLoaded<channels::ChannelPostsPage>(QStringLiteral("all")); },
                   // Offered only while the post is not published.
                   .press =
                       [postStatus](T& t) {
                           auto* page = t.find<channels::ChannelPostsPage>();
                           // Does nothing while a write is running or once post 2 is no longer a
                           // draft, as a user would then have no button to press.
                           if (page->actions().isBusy() || postStatus(page->posts(), 2) != "draft")
                               return;
                           for (const Json& post : page->posts())
                               if (post.value("id", Json()) == 2)
                                   launch(page, page->publishNow(post));
                           // publishNow() was launched and now waits on this dialog, so the dialog
                           // is looked for after the launch.
                           auto* confirm = T::openDialog<AppDialog>(QStringLiteral("publishPostDialog"));
                           ASSERT_NE(confirm, nullptr);
                           confirm->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
                       },
                   .write = "/channel-posts/2/publish",
                   .reads = {"/channel-posts"},
                   .stored = [postStatus](T& t) { return t.count([&](Json& data) { return int(postStatus(data["channel_posts"], 2) == "published"); }); },
                   .openerShows = [postStatus](T& t) { return postStatus(t.find<channels::ChannelPostsPage>()->posts(), 2) == "published"; },
                   .told = QStringLiteral("پست ارسال شد."),
                   // The reload after "not known" shows it published: nothing is offered again.
                   .retryTells = false,
                   .serviceShape = {{"/channel-posts", channelPosts}}});

    // A transfer leaves a movement in each of its warehouses.
    const QString transferNote = QStringLiteral("انتقال بی‌پاسخ");
    const auto transferRows = [transferNote](const Json& movements) { return carrying(movements, "note", transferNote); };
    // `told` says whether to submit even though the page already shows the transfer. The first
    // press passes false and holds back when the movements carry the note; the retry passes true
    // and sends a second one on purpose.
    const auto transferStock = [transferNote, transferRows](T& t, bool told) {
        auto* page = t.find<inventory::StocksPage>();
        if (page->actions().isBusy() || (!told && transferRows(page->movements()) > 0))
            return;
        // The note is what identifies this transfer later, both in the server's data and in the
        // page's list, so it must not occur in the seeded movements.
        confirmDialog(t, page->showTransferDialog(), page, "transferDialog",
                      {{"transferQuantity", QStringLiteral("2")}, {"transferNote", transferNote}});
    };
    // Copies are rows divided by two, since one transfer leaves two movements: 2 rows are 1 copy,
    // and 4 rows would be 2. The page is compared with the undivided 2, so showing only one side
    // of the transfer is not enough.
    all.push_back({.name = "a stock transfer",
                   .open = openStocks,
                   .press = [transferStock](T& t) { transferStock(t, false); },
                   .retry = [transferStock](T& t) { transferStock(t, true); },
                   .write = "/stocks/transfer",
                   .reads = {"/stocks/movements"},
                   .stored = [transferRows](T& t) { return t.count([&](Json& data) { return transferRows(data["stock_movements"]) / 2; }); },
                   .openerShows = [transferRows](T& t) { return transferRows(t.find<inventory::StocksPage>()->movements()) == 2; },
                   .told = QStringLiteral("انتقال موجودی با موفقیت انجام شد"),
                   .serviceShape = {{"/stocks/movements", stockMovements}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    // A task and a list of the to-do board, each made in a dialog that
    // writes through the page's actions.
    const auto openTodos = [](T& t) { t.openLoaded<todos::TodosPage>(); };
    const QString taskTitle = QStringLiteral("کار بی‌پاسخ");
    const auto titled = [taskTitle](const Json& tasks) { return carrying(tasks, "title", taskTitle); };
    // The same guard as for the transfer, on the title: while the page is busy nothing is pressed,
    // and a task already listed stops the press but not the retry.
    const auto addTask = [taskTitle, titled](T& t, bool told) {
        auto* page = t.find<todos::TodosPage>();
        if (page->actions().isBusy() || (!told && titled(page->tasks()) > 0))
            return;
        // An empty Json in place of a task opens the dialog for a new one.
        confirmDialog(t, page->openTask(Json()), page, "taskDialog", {{"titleField", taskTitle}});
    };
    // This flow names no success text, unlike the transfer above; its outcome is read from the
    // stored copies and the page's list.
    all.push_back({.name = "a task",
                   .open = openTodos,
                   .press = [addTask](T& t) { addTask(t, false); },
                   .retry = [addTask](T& t) { addTask(t, true); },
                   .write = "/todos/items",
                   .reads = {"/todos/items"},
                   .stored = [titled](T& t) { return t.count([&](Json& data) { return titled(data["todos"]["items"]); }); },
                   .openerShows = [titled](T& t) { return titled(t.find<todos::TodosPage>()->tasks()) == 1; },
                   .serviceShape = {{"/todos/items", todoItems}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    const QString listName = QStringLiteral("لیست بی‌پاسخ");
    // Lists are counted by name, in the page for the guard and in the server's data for the
    // copies, so both sides go by the same rule.
    const auto addList = [listName](T& t, bool told) {
        auto* page = t.find<todos::TodosPage>();
        if (page->actions().isBusy() || (!told && named(page->lists(), listName) > 0))
            return;
        confirmDialog(t, page->createList(), page, "todoListDialog", {{"nameField", listName}});
    };
    all.push_back({.name = "a to-do list",
                   .open = openTodos,
                   .press = [addList](T& t) { addList(t, false); },
                   .retry = [addList](T& t) { addList(t, true); },
                   .write = "/todos/lists",
                   .reads = {"/todos/lists"},
                   .stored = [listName](T& t) { return t.count([&](Json& data) { return named(data["todos"]["lists"], listName); }); },
                   .openerShows = [listName](T& t) { return named(t.find<todos::TodosPage>()->lists(), listName) == 1; },
                   .serviceShape = {{"/todos/lists", todoLists}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    // An invitation: found, its link is shown (the user closes it).
    const QString invitePhone = QStringLiteral("09127776655");
    const auto invitedTo = [invitePhone](const Json& invitations) { return carrying(invitations, "phone", invitePhone); };
    const auto closeShare = [](T& t) {
        // Hidden dialogs are passed over, because one that was closed may still be a child of the
        // root. With none visible this does nothing, so it can be called at any point.
        for (team::InviteShareDialog* share : t.root->findChildren<team::InviteShareDialog*>())
            if (share->isVisible())
                share->accept();
    };
    const auto invite = [closeShare, invitePhone, invitedTo](T& t, bool told) {
        auto* page = t.find<team::TeamPage>();
        // A link left open by an earlier press is closed first, and the wait after it lets the
        // page finish what the dialog held up. Only then do isBusy() and the list of invitations
        // tell the state the guard needs.
        closeShare(t);
        ASSERT_TRUE(t.waitForIdle());
        if (page->actions().isBusy() || (!told && invitedTo(page->invitations()) > 0))
            return;
        confirmDialog(t, page->invite(), page, "inviteDialog", {{"phoneField", invitePhone}});
    };
    all.push_back({.name = "an invitation",
                   .open = [](T& t) { t.openLoaded<team::TeamPage>(); },
                   .press = [invite](T& t) { invite(t, false); },
                   .retry = [invite](T& t) { invite(t, true); },
                   .write = "/stores/current/invitations",
                   .reads = {"/stores/current/invitations"},
                   .stored = [invitedTo](T& t) { return t.count([&](Json& data) { return invitedTo(data["team"]["invitations"]); }); },
                   .openerShows =
                       [closeShare, invitedTo](T& t) {
                           // The check closes the link itself, so asking whether the page shows
                           // the invitation also clears the way for the next press.
                           closeShare(t);
                           return invitedTo(t.find<team::TeamPage>()->invitations()) == 1;
                       },
                   .serviceShape = {{"/stores/current/invitations", invitations}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    // A category of the FAQ, made in the page's dialog.
    const QString faqTitle = QStringLiteral("دسته پرسش بی‌پاسخ");
    const auto faqTitled = [faqTitle](const Json& categories) { return carrying(categories, "title", faqTitle); };
    const auto addFaqCategory = [faqTitle, faqTitled](T& t, bool told) {
        auto* page = t.find<helpdesk::FaqAdminPage>();
        if (page->actions().isBusy() || (!told && faqTitled(page->categories()) > 0))
            return;
        // Called without a category, so it adds a new one instead of editing.
        confirmDialog(t, page->addOrEditCategory(), page, "faqCategoryDialog", {{"categoryTitle", faqTitle}});
    };
    // The write goes to the categories' own path, but they are read back from /faq, so that is the
    // read named here.
    all.push_back({.name = "an FAQ category",
                   .open = [](T& t) { t.openLoaded<helpdesk::FaqAdminPage>(); },
                   .press = [addFaqCategory](T& t) { addFaqCategory(t, false); },
                   .retry = [addFaqCategory](T& t) { addFaqCategory(t, true); },
                   .write = "/faq/categories",
                   .reads = {"/faq"},
                   .stored = [faqTitled](T& t) { return t.count([&](Json& data) { return faqTitled(data["faq_categories"]); }); },
                   .openerShows = [faqTitled](T& t) { return faqTitled(t.find<helpdesk::FaqAdminPage>()->categories()) == 1; },
                   .serviceShape = {{"/faq", faqCategories}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    // A task made from a customer's ticket: the ticket names its tasks by title.
    const QString ticketTask = QStringLiteral("پیگیری بی‌پاسخ");
    const auto ticketTasks = [ticketTask](const Json& ticket) { return carrying(ticket.value("todos", Json::array()), "title", ticketTask); };
    const auto addTicketTask = [ticketTask, ticketTasks](T& t, bool told) {
        auto* page = t.find<helpdesk::SupportTicketDetailPage>();
        if (page->actions().isBusy() || (!told && ticketTasks(page->ticket()) > 0))
            return;
        confirmDialog(t, page->createTodo(), page, "ticketTaskDialog", {{"taskTitle", ticketTask}});
    };
    // The 1 that opens the page is the ticket id in both paths and in the count below, so the four
    // have to change together.
    all.push_back({.name = "a task from a customer's ticket",
                   .open = [](T& t) { t.openLoaded<helpdesk::SupportTicketDetailPage>(1); },
                   .press = [addTicketTask](T& t) { addTicketTask(t, false); },
                   .retry = [addTicketTask](T& t) { addTicketTask(t, true); },
                   .write = "/support/tickets/1/todos",
                   .reads = {"/support/tickets/1"},
                   .stored =
                       [ticketTask](T& t) {
                           return t.count([&](Json& data) {
                               // Only ticket 1 is counted. The same title under another ticket
                               // would not be a copy made by this flow.
                               int copies = 0;
                               for (const Json& ticket : data["support_tickets"])
                                   if (ticket.value("id", 0LL) == 1)
                                       copies += carrying(ticket.value("todos", Json::array()), "title", ticketTask);
                               return copies;
                           });
                       },
                   .openerShows = [ticketTasks](T& t) { return ticketTasks(t.find<helpdesk::SupportTicketDetailPage>()->ticket()) == 1; },
                   .serviceShape = {{"/support/tickets/1", ticketWithTasks}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});
    return all;
}

// The flows' names, in the order adminFlows() makes them.
const char* const adminFlowNames[] = {"PublishNow", "StockTransfer", "Task", "TodoList", "Invitation", "FaqCategory", "TicketTask"};

class AdminLostAnswersTest : public LostAnswersTest
{
public:
    // The table is built on the first call and kept for the rest of the run, so the reference
    // stays valid and the tests of this suite share one set of flows. A flow must therefore hold
    // no state of a single test; it gets the running test as an argument.
    const std::vector<Flow>& table() const override
    {
        static const std::vector<Flow> all = adminFlows();
        return all;
    }
};

TEST_P(AdminLostAnswersTest, OneCopyWhateverIsPressedAgainAndTheOpenerShowsIt)
{
    // The steps and checks come from the base class, which finds the flows through table().
    runFlow();
}

// The number of names sets how many flows are run, and a flow's index picks its name: index 1 is
// reported as StockTransfer. A new flow needs its name at the same position in adminFlowNames.
INSTANTIATE_TEST_SUITE_P(EveryCreate, AdminLostAnswersTest, everyFlow(std::size(adminFlowNames)),
                         [](const ::testing::TestParamInfo<FlowCase>& info) { return caseName(adminFlowNames[std::get<0>(info.param)], info.param); });

} // namespace
