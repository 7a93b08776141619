// The home pages and the team's pages against answers that cannot be read:
// an error with retry, never an empty page or one that decides on them
// ("Instagram is not connected", a balance of 0).
#include "features/dashboard/dashboard_page.h"
#include "features/dashboard/instagram_home_page.h"
#include "features/sms/sms_marketing_page.h"
#include "features/sms/store_sms_wallet_page.h"
#include "features/team/team_page.h"
#include "features/todos/todos_page.h"

#include "support/bad_answers.h"

using namespace orvanta::team;
using namespace orvanta::sms;
using namespace orvanta::dashboard;
using namespace orvanta::todos;

using namespace orvanta;
using namespace orvanta::test;

namespace {

class BadAnswersHomeTest : public BadAnswersTest
{
};

TEST_F(BadAnswersHomeTest, EveryHomePageShowsAnUnreadableAnswerAsAnErrorWithRetry)
{
    expectErrorsWithRetry({
        {"dashboard", [](SessionState& s) -> QWidget* { return new DashboardPage(s); }, {"/dashboard/summary"}},
        {"Instagram home", [](SessionState& s) -> QWidget* { return new InstagramWorkspaceHomePage(s, [] {}); }, {"/channels"}},
        {"team", [](SessionState& s) -> QWidget* { return new TeamPage(s); }, {"/stores/current/members"}},
        {"team's invitations", [](SessionState& s) -> QWidget* { return new TeamPage(s); }, {"/stores/current/invitations"}},
        {"to-do lists", [](SessionState& s) -> QWidget* { return new TodosPage(s); }, {"/todos/lists"}},
        {"to-do items", [](SessionState& s) -> QWidget* { return new TodosPage(s); }, {"/todos/items"}},
        // A wallet never used (its "data" absent) is a balance of 0 indeed.
        {"SMS wallet", [](SessionState& s) -> QWidget* { return new StoreSmsWalletPage(s, false); }, {"/sms-wallet"}, Empty::missing},
        {"SMS wallet's log", [](SessionState& s) -> QWidget* { return new StoreSmsWalletPage(s, false); },
         {"/sms-wallet/transactions"}, Empty::missing},
        {"SMS campaigns' gateway", [](SessionState& s) -> QWidget* { return new SmsMarketingPage(s); }, {"/sms-wallet"}},
        {"SMS campaigns' history", [](SessionState& s) -> QWidget* { return new SmsMarketingPage(s); },
         {"/sms-wallet/campaigns"}},
    });
}

} // namespace
