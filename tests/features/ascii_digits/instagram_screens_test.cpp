// The Instagram screens: the showcase picker, the connect walkthrough,
// checkout in DM, the keyword rules, the smart assistant and the home page's
// automation: each figure their Parts write in ASCII digits.
#include "ascii_digits_fixture.h"

#include "core/async/launch.h"
#include "core/widgets/inbox_catalog_picker.h"
#include "core/widgets/instagram_media_attach_field.h"
#include "core/widgets/onboarding_service.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/routes.h"
#include "features/channels/instagram_dm_automation_page.h"
#include "features/channels/instagram_self_serve_page.h"
#include "features/channels/widgets/instagram_connect_walkthrough.h"
#include "features/dashboard/instagram_automation_card.h"
#include "features/dashboard/instagram_home_page.h"
#include "features/engage/assistant_page.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace orvanta::test {
namespace {

using namespace orvanta::dashboard;

// Runs the shared digits check over the Instagram screens, one table row per figure. A row's
// lambda builds its screen on the fixture, brings it to the state that writes the figure and
// returns the text on show; check() then searches that text for the figure. Rows that need data
// sign in and select the store first, script the backend's answer next and build the page last,
// because a page reads its data as it loads. The suite class adds nothing to the fixture and only
// gives these rows a suite of their own.
class InstagramScreens : public AsciiDigitsScreens
{
};

// GoogleTest calls this while it lays out the parameterized tests, before any fixture exists.
// Session, backend and widgets can therefore be touched only inside the lambdas, which run later,
// one per test.
std::vector<DigitsRow> instagramScreens()
{
    return {
        {"showcase picker: its counter",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             t.selectStore(2);
             // The coroutine lambda takes its owner and session as parameters and captures
             // nothing: parameters are copied into the coroutine's frame, while captures would die
             // with the temporary lambda at the end of this statement. It is launched and not
             // waited for, so the row can go on to read the picker while it is open.
             launch(t.navigator, [](QWidget* owner, SessionState* session) -> OwnedTask<> {
                 co_await showInboxVitrinePicker(owner, *session);
             }(t.navigator, t.session.get()));
             // The wanted text pins both kinds of digits: the sentence keeps its Persian ten, and
             // only the counter in brackets, 0 of 10, is ASCII. A picker that never becomes
             // visible gives an empty string, which cannot hold the figure.
             auto* picker = t.shownWidget<InboxCatalogPicker>();
             return picker ? picker->counterLabel()->text() : QString();
         },
         QStringLiteral("تا ۱۰ محصول انتخاب کنید (0/10)")},
        {"connect walkthrough: the step pill",
         [](AsciiDigitsScreens& t) {
             // Needs no sign-in and no wait: the pill is read straight after the walkthrough is
             // shown, so its first step has to be written by then.
             auto* walkthrough = t.show(new channels::InstagramConnectWalkthrough(nullptr));
             return walkthrough->stepPill()->text();
         },
         QStringLiteral("گام 1 از 5")},
        {"checkout in DM: the pick list's slider",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             t.selectStore(2);
             // Takes the backend's own answer and changes one field, so the rest of the payload
             // keeps the shape the page expects. The read goes through the session, hence after
             // sign-in and store selection.
             Json answer = t.answerOf(QStringLiteral("/channels/instagram/self-serve"));
             answer["data"]["max_catalog_list"] = 12;
             // Must come before the page opens, or its first load would get the unchanged limit
             // instead of 12.
             t.serve("GET", "/channels/instagram/self-serve", answer);
             return t.open(new channels::InstagramSelfServePage(*t.session))->listValue()->text();
         },
         QStringLiteral("12")},
        {"checkout in DM: the expiry slider and its note",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             t.selectStore(2);
             Json answer = t.answerOf(QStringLiteral("/channels/instagram/self-serve"));
             answer["data"]["checkout_session_timeout_minutes"] = 120;
             t.serve("GET", "/channels/instagram/self-serve", answer);
             auto* page = t.open(new channels::InstagramSelfServePage(*t.session));
             // Joining the two labels lets one figure check both: the value has to end in 120
             // right before the bar, and the note has to begin with its own 120 right after it.
             return page->timeoutValue()->text() + QLatin1Char('|') + page->timeoutNote()->text();
         },
         QStringLiteral("120|پس از 120 دقیقه")},
        {"checkout in DM: an attachment field's add button",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             t.selectStore(2);
             auto* page = t.open(new channels::InstagramSelfServePage(*t.session));
             // Searched by type, so the first attachment field in the page's tree is the one read;
             // with nothing attached its button counts 0 of 5.
             auto* field = page->findChild<InstagramMediaAttachField*>();
             return field ? field->addButton()->text() : QString();
         },
         QStringLiteral("افزودن پیوست (0/5)")},
        {"DM keyword rules: counts and ids in a rule's summary",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             t.selectStore(2);
             // The two rules differ in shape: kw_1 carries a list of three product ids and is
             // summed up as a count, 3, while kw_2 names a single product. The figure looked for
             // here comes from kw_1.
             const Json rules = Json::array({Json{{"id", "kw_1"}, {"keyword", "الف"}, {"product_ids", Json::array({11, 12, 13})}},
                                             Json{{"id", "kw_2"}, {"keyword", "ب"}, {"product_id", 12}}});
             t.serve("GET", "/channels/instagram/dm-automations", Json{{"data", Json{{"enabled", true}, {"rules", rules}}}});
             auto* page = t.show(new channels::InstagramDmAutomationPage(*t.session, false));
             // The page is put up with show() and not pushed, so the row waits for content itself;
             // the cards below exist only after the scripted rules have arrived.
             EXPECT_TRUE(waitUntil([page] { return page->state().hasContent(); }));
             const Json& cards = page->ruleList()->records()->records();
             QStringList lines;
             // The summary is read from the list's records, where each card keeps its text under
             // "line". All lines are joined, so the figure is found whichever card holds it.
             for (const Json& card : cards)
                 lines << QString::fromStdString(card["line"].get<std::string>());
             return lines.join(QLatin1Char('|'));
         },
         QStringLiteral("ویترین: 3 محصول")},
        {"DM keyword rules: a product's id in a rule's summary",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             t.selectStore(2);
             // With kw_2 as the only rule, the first card is certain to be the one with the
             // product. The figure is now an id, 12 after a number sign, and no count.
             const Json rules = Json::array({Json{{"id", "kw_2"}, {"keyword", "ب"}, {"product_id", 12}}});
             t.serve("GET", "/channels/instagram/dm-automations", Json{{"data", Json{{"enabled", true}, {"rules", rules}}}});
             auto* page = t.show(new channels::InstagramDmAutomationPage(*t.session, false));
             EXPECT_TRUE(waitUntil([page] { return page->state().hasContent(); }));
             const Json& cards = page->ruleList()->records()->records();
             return cards.empty() ? QString() : QString::fromStdString(cards[0]["line"].get<std::string>());
         },
         QStringLiteral("محصول #12")},
        {"smart assistant: the overview's counts",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             t.selectStore(2);
             Json answer = t.answerOf(QStringLiteral("/channels/instagram/smart-assistant/overview"));
             answer["data"]["status"]["pending_approvals"] = 3;
             // Replaces the whole group of figures, not single fields, so nothing of the backend's
             // own counts is left in it. The cost is sent along but no label of this row reads it.
             answer["data"]["kpi_7d"] = Json{{"replies", 12}, {"errors", 2}, {"cost_toman", 4500}};
             t.serve("GET", "/channels/instagram/smart-assistant/overview", answer);
             auto* page = t.open(new engage::AssistantPage(*t.session));
             QStringList shown;
             // The order of collecting matters, since the joined string is matched as one piece:
             // replies 12, errors 2, the chip's 3, then the sentence that repeats the 3.
             for (const char* name : {"kpiReplies", "kpiErrors"})
                 shown << page->findChild<QLabel*>(QString::fromLatin1(name))->text();
             shown << page->findChild<QPushButton*>(QStringLiteral("pendingChip"))->text();
             // The sentence is picked out by its opening word. It must directly follow the chip's
             // text in the joined string, so another label with the same opening ahead of it would
             // break the match.
             for (QLabel* label : page->findChildren<QLabel*>())
                 if (label->text().startsWith(QStringLiteral("شما ")))
                     shown << label->text();
             return shown.join(QLatin1Char('|'));
         },
         QStringLiteral("12 پاسخ|2 خطا|3 در انتظار تأیید|شما 3 پاسخ در انتظار تأیید انسانی دارید.")},
        {"smart assistant: the trials left today",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             t.selectStore(2);
             // Scripted for the POST that the click on the try button sends; the 17 trials left
             // exist only in this answer.
             t.serve("POST", "/channels/instagram/smart-assistant/preview",
                     Json{{"data", Json{{"reply", "سلام"}, {"handoff", false}, {"previews_remaining_today", 17}}}});
             auto* page = t.open(new engage::AssistantPage(*t.session));
             page->tabs()->setCurrentIndex(1);
             page->findChild<QPlainTextEdit*>(QStringLiteral("previewText"))->setPlainText(QStringLiteral("قیمت؟"));
             page->findChild<QPushButton*>(QStringLiteral("tryReply"))->click();
             auto* answer = page->findChild<QLabel*>(QStringLiteral("previewAnswer"));
             // isVisibleTo() asks whether the label is hidden within its window, whatever the
             // state of the window itself. The label is read only after the reply has brought it
             // out.
             EXPECT_TRUE(waitUntil([answer] { return answer->isVisibleTo(answer->window()); }));
             return answer->text();
         },
         QStringLiteral("آزمایش‌های باقی‌مانده امروز: 17")},
        {"smart assistant: a new persona's name",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             t.selectStore(2);
             auto* page = t.open(new engage::AssistantPage(*t.session));
             page->tabs()->setCurrentIndex(1);
             page->findChild<QPushButton*>(QStringLiteral("addPersona"))->click();
             // Read right after the click with no wait, so the click itself has to put the
             // numbered name into the field.
             return page->findChild<QLineEdit*>(QStringLiteral("personaName"))->text();
         },
         QStringLiteral("شخصیت 2")},
        {"Instagram home: a tool's count of rules",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             t.selectStore(2);
             // Written before the page is built, so the tour's stored mark is already in place
             // when the page first looks at the preferences.
             t.prefs.setBoolean(OnboardingService::prefKey(OnboardingTour::instagramHome, 1), true);
             Routes::addPage(RouteId::dmAutomation, [](const RouteArgs&) -> QWidget* { return new QWidget; });
             auto* page = t.show(new InstagramWorkspaceHomePage(*t.session, {}));
             // The wait for idle runs only if loading has ended, and lets requests that outlast
             // the page's loading flag finish before the badge is read.
             EXPECT_TRUE(waitUntil([page] { return !page->isLoading(); }) && t.waitForIdle());
             // The badge is looked up inside its tool and not in the whole page, so another tool's
             // badge cannot be taken for it.
             QWidget* tool = page->findChild<QWidget*>(QStringLiteral("tool_keywords"));
             QLabel* badge = tool ? tool->findChild<QLabel*>(QStringLiteral("toolBadge")) : nullptr;
             return badge ? badge->text() : QString();
         },
         QStringLiteral("1 قانون")},
        {"Instagram automation card: keywords and active forms",
         [](AsciiDigitsScreens& t) {
             t.signIn();
             t.selectStore(2);
             t.prefs.setBoolean(OnboardingService::prefKey(OnboardingTour::instagramHome, 1), true);
             Json answer = t.answerOf(QStringLiteral("/channels/instagram/automation-status"));
             // Only the forms entry is replaced, with 2 active; the single keyword in the wanted
             // text comes from the backend's own data.
             answer["data"]["features"]["forms"] = Json{{"active_count", 2}};
             t.serve("GET", "/channels/instagram/automation-status", answer);
             auto* page = t.show(new InstagramWorkspaceHomePage(*t.session, {}));
             EXPECT_TRUE(waitUntil([page] { return !page->isLoading(); }) && t.waitForIdle());
             QStringList details;
             for (const char* row : {"automationRow_dm_automation", "automationRow_engage"}) {
                 QWidget* line = page->findChild<QWidget*>(QString::fromLatin1(row));
                 QLabel* detail = line ? line->findChild<QLabel*>(QStringLiteral("automationDetail")) : nullptr;
                 // An absent detail still adds an empty entry, so the bar stays in place and a
                 // failure shows which side has no text: "1 کلیدواژه|" would mean the forms row.
                 details << (detail ? detail->text() : QString());
             }
             return details.join(QLatin1Char('|'));
         },
         QStringLiteral("1 کلیدواژه|2 فرم فعال")},
    };
}

TEST_P(InstagramScreens, TheFigureIsWrittenInAsciiDigits)
{
    check(GetParam());
}

// No name generator is given, so tests are numbered by their place in the table and a row put in
// the middle shifts the numbers after it. PrintTo adds the row's statement to the output.
INSTANTIATE_TEST_SUITE_P(Screens, InstagramScreens, ::testing::ValuesIn(instagramScreens()));

} // namespace
} // namespace orvanta::test
