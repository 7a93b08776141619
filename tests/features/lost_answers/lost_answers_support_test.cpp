// Lost answers of a ticket to the service, an FAQ article, an accepted
// invitation and the test messages of Bale Safir, the SMS panel and a
// campaign.
#include "lost_answers_fixture.h"

#include "features/bots/bale_safir_page.h"
#include "features/sms/store_sms_wallet_page.h"
#include "features/support/platform_tickets_page.h"

namespace {

using namespace lost_answers;
using T = LostAnswersTest;

// What the service's ticket records carry, in the list and read alone.
const Json platformTickets = Json::parse(R"({"*": null, "data": [{"id": null, "number": null, "subject": null, "status": null}]})");
// Besides the ticket's own four keys, this shape keeps three keys of a message: author_type, the
// user's name and the body. Whatever else the local backend puts in a message is cut, so a look-up
// that relied on it would be caught.
const Json platformTicket = Json::parse(R"({"*": null, "data": {"id": null, "number": null, "subject": null, "status": null,
    "messages": [{"author_type": null, "user": {"name": null}, "body": null}]}})");

// A test message leaves no record of its own: each one that reached the
// server is a copy.
int reached(T& t, const std::string& path)
{
    // Counts the requests of both backends together, so a press that was sent to the other one
    // still counts as a copy.
    return int(t.sentToEither("POST", path).size());
}

// Shows a page the caller has made, which leaves the caller free to sign in, pick a store or
// prepare data first. Content alone is not enough to go on: a fetch still running could replace
// what the flow types next.
void openShown(T& t, AppPage* page)
{
    t.show(page);
    ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
    ASSERT_TRUE(t.waitForIdle());
}

// Makes the flows in the order of supportFlowNames. The first three leave a record that can be
// looked for; the last three are test messages, marked cannotTell, that leave nothing a page could
// read back.
std::vector<Flow> supportFlows()
{
    std::vector<Flow> all;

    // A ticket to the service's support: found, it opens over the list.
    const QString subject = QStringLiteral("تیکت بی‌پاسخ");
    const QString body = QStringLiteral("متن تیکت بی‌پاسخ");
    // Applied to the page's list and to the backend's platform_tickets alike, so both are counted
    // by the subject typed in the dialog.
    const auto subjected = [subject](const Json& tickets) { return carrying(tickets, "subject", subject); };
    // The list, under the ticket once that is open.
    const auto ticketList = [](T& t) { return t.root->findChild<support::PlatformTicketsPage*>(); };
    // Works on the list even while the new ticket covers it. Once the list holds the subject, an
    // ordinary press returns, so the final press of the flow opens no second dialog.
    const auto newTicket = [subject, body, subjected, ticketList](T& t, bool told) {
        auto* page = ticketList(t);
        if (page->actions().isBusy() || (!told && subjected(page->tickets()) > 0))
            return;
        confirmDialog(t, page->createTicket(), page, "newTicketDialog", {{"subjectField", subject}},
                      [body](AppDialog* d) { d->findChild<QPlainTextEdit*>(QStringLiteral("bodyField"))->setPlainText(body); });
    };
    all.push_back({.name = "a ticket to the service",
                   .open = [](T& t) { t.openLoaded<support::PlatformTicketsPage>(); },
                   .press = [newTicket](T& t) { newTicket(t, false); },
                   .retry = [newTicket](T& t) { newTicket(t, true); },
                   .write = "/platform/tickets",
                   .reads = {"/platform/tickets"},
                   .stored = [subjected](T& t) { return t.count([&](Json& data) { return subjected(data["platform_tickets"]); }); },
                   .openerShows =
                       [subject, subjected, ticketList](T& t) {
                           // The detail page must be visible, not merely made, since find looks
                           // for what is on screen. Its subject is compared too, so opening some
                           // other ticket over the list would not pass.
                           auto* ticket = t.find<support::PlatformTicketDetailPage>();
                           return subjected(ticketList(t)->tickets()) == 1 && ticket
                                  && ticket->ticket().value("subject", std::string()) == subject.toStdString();
                       },
                   // The new ticket (the local backend's fifth) is read for its first message.
                   .serviceShape = {{"/platform/tickets", platformTickets}, {"/platform/tickets/5", platformTicket}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    // An article of the FAQ's first category.
    const QString question = QStringLiteral("پرسش بی‌پاسخ");
    const QString answerText = QStringLiteral("پاسخ پرسش بی‌پاسخ");
    // Articles sit inside their categories, so the count adds up the matches of each category. An
    // article stored once in two categories would therefore give 2 and fail.
    const auto asked = [question](const Json& categories) {
        int copies = 0;
        for (const Json& category : categories)
            copies += carrying(category.value("articles", Json::array()), "question", question);
        return copies;
    };
    const auto addArticle = [question, answerText, asked](T& t, bool told) {
        auto* page = t.find<helpdesk::FaqAdminPage>();
        if (page->actions().isBusy() || (!told && asked(page->categories()) > 0))
            return;
        // The question is typed as a plain line, while the answer is a multi-line field and has to
        // be filled by the callback. Both are set before the dialog is confirmed.
        confirmDialog(t, page->addOrEditArticle(1), page, "faqArticleDialog", {{"articleQuestion", question}}, [answerText](AppDialog* d) {
            d->findChild<QPlainTextEdit*>(QStringLiteral("articleAnswer"))->setPlainText(answerText);
        });
    };
    all.push_back({.name = "an FAQ article",
                   .open = [](T& t) { t.openLoaded<helpdesk::FaqAdminPage>(); },
                   .press = [addArticle](T& t) { addArticle(t, false); },
                   .retry = [addArticle](T& t) { addArticle(t, true); },
                   .write = "/faq/articles",
                   .reads = {"/faq"},
                   .stored = [asked](T& t) { return t.count([&](Json& data) { return asked(data["faq_categories"]); }); },
                   .openerShows = [asked](T& t) { return asked(t.find<helpdesk::FaqAdminPage>()->categories()) == 1; },
                   .serviceShape = {{"/faq", faqCategories}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    // An invitation to the café accepted by a member of the first store: the
    // café joins the store switch, the current store stays.
    const auto hasCafe = [](T& t) {
        // Counts rather than just finds store 3, so openerShows can also notice the store being
        // listed twice after a repeated accept.
        return std::count_if(t.session->stores().begin(), t.session->stores().end(), [](const Json& s) { return s.value("id", 0LL) == 3; });
    };
    const auto accept = [hasCafe](T& t, bool told) {
        auto* page = t.find<team::TeamPage>();
        if (page->actions().isBusy() || (!told && hasCafe(t) > 0))
            return;
        confirmDialog(t, page->acceptInvitation(), page, "acceptInvitationDialog", {{"tokenField", QStringLiteral("5551234")}});
    };
    all.push_back({.name = "an accepted invitation",
                   .open =
                       [](T& t) {
                           // The invitation goes straight into the backend's data, before the
                           // member signs in. count serves here for its access to the data; the
                           // returned 0 has no meaning.
                           t.count([](Json& data) {
                               data["team"]["invitations"].push_back(Json{{"id", 9}, {"store_id", 3}, {"phone", "09120000003"}, {"role", "staff"},
                                                                          {"responsibilities", Json::array()}, {"token", "5551234"}});
                               return 0;
                           });
                           t.signIn(QStringLiteral("09120000003"));
                           // Store 1 is chosen explicitly so that openerShows can check that it is
                           // still the current one after the other store has joined.
                           t.selectStore(1);
                           openShown(t, new team::TeamPage(*t.session));
                       },
                   .press = [accept](T& t) { accept(t, false); },
                   .retry = [accept](T& t) { accept(t, true); },
                   .write = "/invitations/5551234/accept",
                   .reads = {"/auth/me"},
                   .stored =
                       [](T& t) {
                           return t.count([](Json& data) {
                               int copies = 0;
                               // Looks for user 3 among the members of store 3. One acceptance
                               // gives 1; a second membership row for the same user would give 2.
                               for (const Json& store : data["stores"])
                                   if (store.value("id", 0LL) == 3)
                                       for (const Json& member : store.value("members", Json::array()))
                                           copies += member.value("user_id", 0LL) == 3;
                               return copies;
                           });
                       },
                   .openerShows = [hasCafe](T& t) { return hasCafe(t) == 1 && t.session->currentStore().value("id", 0LL) == 1; },
                   .told = QStringLiteral("عضویت با موفقیت انجام شد."),
                   .serviceShape = {{"/auth/me", userStores}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    // The test messages: nothing read tells whether one went; the number
    // (and the text) typed stay for a second try.
    const QString safirPhone = QStringLiteral("09123456789");
    all.push_back({.name = "a Bale Safir test",
                   .open =
                       [safirPhone](T& t) {
                           t.signIn();
                           // The settings are saved before the page is made, so the page's first
                           // load already finds them. The number is typed last, once that load has
                           // ended and can no longer reset the field.
                           test::run(t.session->api().put(QStringLiteral("/channels/bale/settings/safir"),
                                                          Json{{"mode", "own"}, {"data", {{"enabled", true}, {"api_access_key", "3fa9c1d2"}, {"bot_id", 12345678}}}}));
                           auto* page = new bots::BaleSafirPage(*t.session);
                           openShown(t, page);
                           page->testPhoneField()->setText(safirPhone);
                       },
                   .press = [](T& t) { t.click(t.find<bots::BaleSafirPage>()->testButton()); },
                   .write = "/channels/bale/safir/test",
                   .stored =
                       [](T& t) {
                           return t.count([](Json& data) {
                               // The server keeps a counter instead of a record, and that counter
                               // is taken as the number of copies. Without any statistics the
                               // value is not an object and counts as 0.
                               const Json& stats = data["channel_settings"]["1"]["safir_stats"];
                               return stats.is_object() ? int(stats.value("total_sent", 0LL)) : 0;
                           });
                       },
                   .openerShows = [](T& t) { return t.find<bots::BaleSafirPage>()->hasUnsettledWrite(); },
                   .told = PageActions::unsettledText(),
                   .retryTells = false,
                   .cannotTell = true,
                   .keepsTyped = [safirPhone](T& t) { return t.find<bots::BaleSafirPage>()->testPhoneField()->text() == safirPhone; }});

    const QString testMobile = QStringLiteral("09121234567");
    all.push_back({.name = "a test of the SMS panel",
                   .open =
                       [testMobile](T& t) {
                           t.signIn();
                           // The store is chosen before the page is made, so that what the page
                           // loads belongs to store 2.
                           t.selectStore(2);
                           auto* page = new sms::StoreSmsWalletPage(*t.session, false);
                           openShown(t, page);
                           page->testMobileField()->setText(testMobile);
                       },
                   .press = [](T& t) { t.click(t.find<sms::StoreSmsWalletPage>()->testButton()); },
                   .write = "/sms-wallet/gateway/test",
                   .stored = [](T& t) { return reached(t, "/sms-wallet/gateway/test"); },
                   .openerShows = [](T& t) { return t.find<sms::StoreSmsWalletPage>()->hasUnsettledWrite(); },
                   .told = PageActions::unsettledText(),
                   .retryTells = false,
                   .cannotTell = true,
                   .keepsTyped = [testMobile](T& t) { return t.find<sms::StoreSmsWalletPage>()->testMobileField()->text() == testMobile; }});

    const QString campaignText = QStringLiteral("پیامک آزمایشی بی‌پاسخ");
    all.push_back({.name = "a campaign's test SMS",
                   .open =
                       [testMobile, campaignText](T& t) {
                           t.signIn();
                           t.selectStore(2);
                           auto* page = new sms::SmsMarketingPage(*t.session);
                           // The page has to be loaded and idle before the two fields are filled,
                           // so that a late answer cannot overwrite them.
                           openShown(t, page);
                           page->testMobileField()->setText(testMobile);
                           page->messageField()->setPlainText(campaignText);
                       },
                   .press = [](T& t) { t.click(t.find<sms::SmsMarketingPage>()->testButton()); },
                   .write = "/sms-wallet/campaigns/test",
                   .stored = [](T& t) { return reached(t, "/sms-wallet/campaigns/test"); },
                   .openerShows = [](T& t) { return t.find<sms::SmsMarketingPage>()->hasUnsettledWrite(); },
                   .told = PageActions::unsettledText(),
                   .retryTells = false,
                   .cannotTell = true,
                   .keepsTyped =
                       [testMobile, campaignText](T& t) {
                           // Both the number and the text must survive, because the flow types
                           // them once in open and its press does nothing but click the button.
                           auto* page = t.find<sms::SmsMarketingPage>();
                           return page->testMobileField()->text() == testMobile && page->messageField()->toPlainText() == campaignText;
                       }});
    return all;
}

// The flows' names, in the order supportFlows() makes them.
const char* const supportFlowNames[] = {"OperatorTicket", "FaqArticle", "AcceptedInvitation", "SafirTest", "GatewayTest", "CampaignTestSms"};

class SupportLostAnswersTest : public LostAnswersTest
{
public:
    // This suite's own table, built once and shared by its cases. The flows must not store
    // anything between runs, or one case would affect the next.
    const std::vector<Flow>& table() const override
    {
        static const std::vector<Flow> all = supportFlows();
        return all;
    }
};

TEST_P(SupportLostAnswersTest, OneCopyWhateverIsPressedAgainAndTheOpenerShowsIt)
{
    runFlow();
}

// The 6 names give the number of cases, and the first part of a case's parameter picks both the
// flow and its name, so the two tables must be changed together.
INSTANTIATE_TEST_SUITE_P(EveryCreate, SupportLostAnswersTest, everyFlow(std::size(supportFlowNames)),
                         [](const ::testing::TestParamInfo<FlowCase>& info) { return caseName(supportFlowNames[std::get<0>(info.param)], info.param); });

} // namespace
