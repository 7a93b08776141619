// Lost answers of orders, stores, ticket replies and chat messages.
#include "lost_answers_fixture.h"

namespace {

using namespace lost_answers;
using T = LostAnswersTest;

// Builds the table that the parameterised test below runs through. The lambdas take the fixture as
// an argument and look their widgets up through it when they run, so one table serves every case
// and holds no widget pointer. An entry's position matters: the case's flow index also picks its
// name from messagesFlowNames, so a new flow must go at the same place in both.
std::vector<Flow> messagesFlows()
{
    std::vector<Flow> all;

    // Designated initialisers must follow the order in which Flow declares its members, so .retry,
    // .told or .unsettled has to stay where the other entries put it. A member left out keeps its
    // default: this entry gives no .retry and no .cannotTell.
    all.push_back({.name = "a manual order",
                   .open = [](T& t) { t.openOrderForm(orderCustomer); },
                   .press = [](T& t) { t.click(t.root->findChild<QPushButton*>(QStringLiteral("submitButton"))); },
                   .write = "/orders",
                   .reads = {"/orders"},
                   .stored =
                       [](T& t) {
                           // Looks at what the service holds, not at what the page shows, so a
                           // second order is counted even if the list on screen hides it.
                           return t.count([](Json& data) {
                               int copies = 0;
                               for (const Json& order : data["orders"]) {
                                   // An order with no customer, or with a null one, gives a null
                                   // Json here. The is_object() test has to come first, because a
                                   // name can be asked for only of an object. The && then adds 0
                                   // or 1 to the count.
                                   const Json& customer = order.value("customer", Json());
                                   copies += customer.is_object() && customer.value("name", Json()) == orderCustomer.toStdString();
                               }
                               return copies;
                           });
                       },
                   // The list is given the new order's id, and reloads.
                   .openerShows = [](T& t) { return t.result.typeId() == QMetaType::LongLong && t.result.toLongLong() > 0; },
                   .told = QStringLiteral("سفارش دستی ثبت شد"),
                   .serviceShape = {{"/orders", orderList}},
                   .keepsTyped =
                       [](T& t) {
                           // The form may be gone by the time this is asked, and a missing form
                           // counts as not kept. Besides the name, the form must still have
                           // exactly one order line, so a form that was reset or gained a line
                           // fails too.
                           auto* form = t.find<orders::OrderFormPage>();
                           return form && form->findChild<QLineEdit*>(QStringLiteral("customerNameField"))->text() == orderCustomer
                                  && form->lines().size() == 1;
                       }});

    all.push_back({.name = "the quick setup's store",
                   .open =
                       [](T& t) {
                           t.signIn(QStringLiteral("09120000077"));
                           // The workspace mode, the profile name and the wizard's seen mark are
                           // all set before the page is made, because the page is expected to come
                           // up at the store step, which the wait below insists on.
                           test::run(onboarding::QuickSetupService::setWorkspaceMode(*t.session, WorkspaceMode::full));
                           test::run(t.session->updateProfile(QStringLiteral("سارا")));
                           test::run(onboarding::QuickSetupService::markWizardSeen(*t.session));
                           t.show(new QWidget);
                           auto* page = new onboarding::QuickSetupPage(*t.session, true);
                           t.push(page);
                           // The name field is filled only once loading and any running work are
                           // over and the store step is reached. A failed ASSERT_TRUE returns from
                           // this lambda alone, so the name is then not typed, but the caller
                           // still gets control back.
                           ASSERT_TRUE(test::waitUntil([page] { return !page->isLoading() && !page->isBusy() && page->step() == onboarding::QuickSetupStep::store; }));
                           page->storeNameField()->setText(storeName);
                       },
                   .press =
                       [](T& t) {
                           // Pressing again must be harmless once the wizard has moved on: with no
                           // page, no step view, or no button of this label in the current step,
                           // nothing is clicked.
                           if (auto* page = t.find<onboarding::QuickSetupPage>(); page && page->stepView()) {
                               // The button is found by its visible text, so a change to the label
                               // on the page has to be made here as well, or the press silently
                               // does nothing.
                               for (QPushButton* b : page->stepView()->findChildren<QPushButton*>())
                                   if (b->text() == QStringLiteral("ایجاد فروشگاه"))
                                       t.click(b);
                           }
                       },
                   .write = "/stores",
                   .reads = {"/auth/me"},
                   .stored =
                       [](T& t) {
                           return t.count([](Json& data) {
                               // Stores are matched by name alone, whoever owns them, so another
                               // store called storeName in the service's data would be counted as
                               // a copy.
                               int copies = 0;
                               for (const Json& store : data["stores"])
                                   copies += store.value("name", Json()) == storeName.toStdString();
                               return copies;
                           });
                       },
                   // The wizard goes on with the store that arrived.
                   .openerShows =
                       [](T& t) {
                           // Three things must agree: the wizard stands at the product step, the
                           // step shows no error, and the session's current store is the one just
                           // named. Moving on without the session taking up the new store would
                           // fail.
                           auto* page = t.find<onboarding::QuickSetupPage>();
                           return page && page->step() == onboarding::QuickSetupStep::product && page->stepError().isEmpty()
                                  && json::text(t.session->currentStore(), "name") == storeName;
                       },
                   .serviceShape = {{"/auth/me", userStores}},
                   .keepsTyped =
                       [](T& t) {
                           auto* page = t.find<onboarding::QuickSetupPage>();
                           return page && page->storeNameField()->text() == storeName;
                       }});

    all.push_back({.name = "a reply to the service operator",
                   .open =
                       [](T& t) {
                           t.signIn();
                           // The ticket's id, 2, appears again in the write and read paths, in
                           // ticketCopies() and in .serviceShape. They must change together, or
                           // the flow watches one ticket while replying to another.
                           auto* page = t.show(new support::PlatformTicketDetailPage(*t.session, 2));
                           // The reply is typed after the ticket has content and the fixture is
                           // idle, so the opening load is over before the reply goes into the
                           // field.
                           ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent(); }));
                           ASSERT_TRUE(t.waitForIdle());
                           page->replyField()->setPlainText(reply);
                       },
                   .press = [](T& t) { t.click(t.find<support::PlatformTicketDetailPage>()->sendButton()); },
                   .write = "/platform/tickets/2/messages",
                   .reads = {"/platform/tickets/2"},
                   .stored = [](T& t) { return t.count([](Json& data) { return ticketCopies(data, "platform_tickets", 2); }); },
                   .openerShows =
                       [](T& t) {
                           auto* page = t.find<support::PlatformTicketDetailPage>();
                           // Exactly one match is wanted: 0 means the page never took in the
                           // reply, 2 means it shows it twice. The emptied field is the other
                           // half, since text left there after a success would invite a second
                           // send.
                           int copies = 0;
                           for (const Json& message : page->ticket()["messages"])
                               copies += isReply(message);
                           return copies == 1 && page->replyField()->toPlainText().isEmpty();
                       },
                   .serviceShape = {{"/platform/tickets/2", operatorTicket}},
                   .keepsTyped = [](T& t) { return t.find<support::PlatformTicketDetailPage>()->replyField()->toPlainText() == reply; }});

    all.push_back({.name = "a reply to a customer's ticket",
                   .open =
                       [](T& t) {
                           // Ticket 1 here belongs to the support_tickets records, while the
                           // operator's ticket above is in platform_tickets. The two flows count
                           // in separate lists, so neither reply is mistaken for the other.
                           auto* page = t.openLoaded<helpdesk::SupportTicketDetailPage>(1);
                           page->replyField()->setPlainText(reply);
                       },
                   .press = [](T& t) { t.click(t.find<helpdesk::SupportTicketDetailPage>()->sendButton()); },
                   .write = "/support/tickets/1/messages",
                   .reads = {"/support/tickets/1"},
                   .stored = [](T& t) { return t.count([](Json& data) { return ticketCopies(data, "support_tickets", 1); }); },
                   .openerShows =
                       [](T& t) {
                           auto* page = t.find<helpdesk::SupportTicketDetailPage>();
                           int copies = 0;
                           for (const Json& message : page->ticket()["messages"])
                               copies += isReply(message);
                           return copies == 1 && page->replyField()->toPlainText().isEmpty();
                       },
                   .serviceShape = {{"/support/tickets/1", customerTicket}},
                   .keepsTyped = [](T& t) { return t.find<helpdesk::SupportTicketDetailPage>()->replyField()->toPlainText() == reply; }});

    // Opens a conversation for the chat flows below. Those lambdas capture openChat by value
    // because they run after messagesFlows() has returned, when a reference to this local would
    // dangle. The sign-in and the choice of store 2 come before the panel, which is built on that
    // session.
    const auto openChat = [](T& t, long long id) {
        t.signIn();
        t.selectStore(2);
        auto* panel = t.show(new inbox::InboxChatPanel(*t.session, id, std::nullopt, true));
        // Content alone is not enough, as a panel can have messages to show while a fetch is still
        // going on. Both must hold before the flow touches the composer.
        ASSERT_TRUE(test::waitUntil([panel] { return panel->state().hasContent() && !panel->state().isFetching(); }));
        ASSERT_TRUE(t.waitForIdle());
    };
    // The %1 takes the noun for what was sent, so the text and picture flows share one sentence.
    // arg() returns a new string and leaves this one unchanged for the next use.
    const QString unsettledInChat = QStringLiteral("معلوم نیست %1 رسید یا نه؛ پیش از ارسال دوباره، گفتگو را بروزرسانی کنید.");

    all.push_back({.name = "a chat message",
                   .open =
                       [openChat](T& t) {
                           // This flow has conversation 301 to itself, while the other chat flows
                           // use 302. The id must match the one in the paths and in the two counts
                           // below.
                           openChat(t, 301);
                           t.find<inbox::InboxChatPanel>()->composer()->setText(reply);
                       },
                   .press = [](T& t) { t.click(t.find<inbox::InboxChatPanel>()->composer()->sendButton()); },
                   // The same text typed again is looked for before it goes.
                   .retry =
                       [](T& t) {
                           // The text is set afresh, so the retry does not depend on whether the
                           // composer kept it after the first send.
                           auto* panel = t.find<inbox::InboxChatPanel>();
                           panel->composer()->setText(reply);
                           t.click(panel->composer()->sendButton());
                       },
                   .write = "/conversations/301/messages",
                   .reads = {"/conversations/301/messages"},
                   .stored = [](T& t) { return t.chatCopies(301, isReply); },
                   .openerShows = [](T& t) { return t.showsOnce(301, isReply); },
                   .told = QStringLiteral("پیام ارسال شد"),
                   .unsettled = unsettledInChat.arg(QStringLiteral("پیام")),
                   .serviceShape = {{"/conversations/301/messages", chatMessages}},
                   .keepsTyped = [](T& t) { return t.find<inbox::InboxChatPanel>()->composer()->text() == reply; }});

    // A chat's media message carries nothing of the file sent: the picture
    // that arrived is seen, but cannot be told from a colleague's.
    all.push_back({.name = "a chat picture",
                   .open =
                       [openChat](T& t) {
                           openChat(t, 302);
                           // The bytes, the name and the kind are the same as in .retry, which is
                           // what makes the second pick the same file.
                           t.find<inbox::InboxChatPanel>()->setPendingMedia(PickedInstagramMedia{test::pngBytes(), photoName, QStringLiteral("image")});
                       },
                   .press = [](T& t) { t.click(t.find<inbox::InboxChatPanel>()->composer()->sendButton()); },
                   // The same file picked again is looked for before it goes.
                   .retry =
                       [](T& t) {
                           auto* panel = t.find<inbox::InboxChatPanel>();
                           panel->setPendingMedia(PickedInstagramMedia{test::pngBytes(), photoName, QStringLiteral("image")});
                           t.click(panel->composer()->sendButton());
                       },
                   .write = "/conversations/302/media",
                   .reads = {"/conversations/302/messages"},
                   .stored = [](T& t) { return t.chatCopies(302, isPhoto); },
                   .openerShows = [](T& t) { return t.showsOnce(302, isPhoto); },
                   .told = QStringLiteral("تصویر ارسال شد"),
                   .unsettled = unsettledInChat.arg(QStringLiteral("تصویر")),
                   .serviceShape = {{"/conversations/302/messages", chatMessages}},
                   .cannotTell = true,
                   .keepsTyped =
                       [](T& t) {
                           // With no pending media the result is false. When there is some, the
                           // file name alone is compared, not the bytes.
                           const auto& media = t.find<inbox::InboxChatPanel>()->pendingMedia();
                           return media && media->filename == photoName;
                       }});

    // The chat's messages carry nothing that names a payment request: the
    // one the request put there is seen, but cannot be told from another
    // member's message.
    all.push_back({.name = "a card payment request",
                   .open = [openChat](T& t) { openChat(t, 302); },
                   // Sent once; asked again only by a user told it is not known.
                   .press =
                       [](T& t) {
                           auto* panel = t.find<inbox::InboxChatPanel>();
                           // The flag lives in the fixture, so however often .press is called, the
                           // request is launched once: three presses give one launch. .retry goes
                           // round the flag on purpose and launches another with the same method,
                           // amount and empty last argument.
                           if (!t.requested) {
                               t.requested = true;
                               launch(panel, panel->requestPayment(QStringLiteral("card"), 250000, std::nullopt));
                           }
                       },
                   .retry =
                       [](T& t) {
                           auto* panel = t.find<inbox::InboxChatPanel>();
                           launch(panel, panel->requestPayment(QStringLiteral("card"), 250000, std::nullopt));
                       },
                   .write = "/conversations/302/payments/card",
                   .reads = {"/conversations/302/messages"},
                   .stored = [](T& t) { return t.chatCopies(302, isPaymentRequest); },
                   // The chat shows the message the request put there.
                   .openerShows = [](T& t) { return t.showsOnce(302, isPaymentRequest); },
                   .serviceShape = {{"/conversations/302/messages", chatMessages}},
                   .cannotTell = true});

    // A product card and a showcase: their messages name neither, so the
    // one the send put into the chat cannot be told from another member's.
    const auto isCardOf = [](const char* kind) {
        // Makes a test for one kind of card. The pointer is captured by value and the callers pass
        // string literals, which live as long as the program, so the test can outlast this call. A
        // message whose meta is missing or null does not match, and one of kind "carousel" fails
        // isCardOf("product_card").
        return [kind](const Json& message) {
            const Json& meta = message.value("meta", Json());
            return meta.is_object() && meta.value("kind", Json()) == kind;
        };
    };
    all.push_back({.name = "a product card",
                   .open = [openChat](T& t) { openChat(t, 302); },
                   .press =
                       [](T& t) {
                           // Unlike the payment request, no flag holds back a second press: two
                           // presses make two sendProduct() calls. Keeping to one copy is
                           // therefore up to the code under test.
                           auto* panel = t.find<inbox::InboxChatPanel>();
                           launch(panel, panel->sendProduct(401));
                       },
                   .write = "/conversations/302/products",
                   .reads = {"/conversations/302/messages"},
                   .stored = [isCardOf](T& t) { return t.chatCopies(302, isCardOf("product_card")); },
                   .openerShows = [isCardOf](T& t) { return t.showsOnce(302, isCardOf("product_card")); },
                   .serviceShape = {{"/conversations/302/messages", chatMessages}},
                   .cannotTell = true});
    all.push_back({.name = "a showcase",
                   .open = [openChat](T& t) { openChat(t, 302); },
                   .press =
                       [](T& t) {
                           auto* panel = t.find<inbox::InboxChatPanel>();
                           // One call carries two products, but the count is of messages whose
                           // kind is "carousel", so both products in a single message count as one
                           // copy.
                           launch(panel, panel->sendVitrine({401, 403}));
                       },
                   .write = "/conversations/302/vitrine",
                   .reads = {"/conversations/302/messages"},
                   .stored = [isCardOf](T& t) { return t.chatCopies(302, isCardOf("carousel")); },
                   .openerShows = [isCardOf](T& t) { return t.showsOnce(302, isCardOf("carousel")); },
                   .serviceShape = {{"/conversations/302/messages", chatMessages}},
                   .cannotTell = true});
    // A help-desk ticket made from a chat: no record read names the chat.
    all.push_back({.name = "a support ticket from a chat",
                   .open = [openChat](T& t) { openChat(t, 302); },
                   .press =
                       [](T& t) {
                           // The ticket is asked for through the panel's own method, with nothing
                           // typed beforehand, so the entry has no .keepsTyped.
                           auto* panel = t.find<inbox::InboxChatPanel>();
                           launch(panel, panel->createSupportTicket());
                       },
                   .write = "/conversations/302/support-ticket",
                   .stored =
                       [](T& t) {
                           return t.count([](Json& data) {
                               // Copies are told by the conversation they came from. A ticket
                               // without a conversation_id gives null, which is not equal to 302,
                               // so tickets opened elsewhere are passed over.
                               int copies = 0;
                               for (const Json& ticket : data["support_tickets"])
                                   copies += ticket.value("conversation_id", Json()) == 302;
                               return copies;
                           });
                       },
                   // The chat shows nothing of the ticket it made.
                   .openerShows = [](T&) { return true; },
                   .cannotTell = true});
    return all;
}

// The flows' names, in the order messagesFlows() makes them.
const char* const messagesFlowNames[] = {"ManualOrder", "QuickSetupStore", "OperatorReply", "CustomerTicketReply", "ChatText", "ChatPicture", "CardPaymentRequest", "ProductCard", "Showcase", "SupportTicket"};

// Supplies this group's flows to the shared fixture, which holds the steps that run them. The
// table is all that this class adds.
class MessagesLostAnswersTest : public LostAnswersTest
{
public:
    const std::vector<Flow>& table() const override
    {
        // Built at the first call and kept until the program ends, so the reference handed out
        // stays valid and all the cases share one table. It must stay unchanged between cases;
        // anything a case has to remember, such as requested, belongs in the fixture.
        static const std::vector<Flow> all = messagesFlows();
        return all;
    }
};

// Runs once for each case made below. The checks are in runFlow(), which works from the entry the
// case picks out of table().
TEST_P(MessagesLostAnswersTest, OneCopyWhateverIsPressedAgainAndTheOpenerShowsIt)
{
    runFlow();
}

// The number of flows comes from the name array, so registering the cases does not build the
// table. A flow added without a name would never run, and a name without a flow would give an
// index past the table's end. Index 2, for example, is OperatorReply. Test names may hold no
// spaces and must be unique, hence this array beside the readable .name texts.
INSTANTIATE_TEST_SUITE_P(EveryCreate, MessagesLostAnswersTest, everyFlow(std::size(messagesFlowNames)),
                         [](const ::testing::TestParamInfo<FlowCase>& info) { return caseName(messagesFlowNames[std::get<0>(info.param)], info.param); });

} // namespace
