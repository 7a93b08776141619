// The bots' settings forms against answers that do not hold their section:
// an error with retry and nothing saved over the stored section.
#include "features/bots/bale_safir_page.h"
#include "features/bots/bale_settings_page.h"
#include "features/bots/bot_connect_page.h"
#include "features/bots/telegram_home_page.h"
#include "features/bots/telegram_keyboard_page.h"
#include "features/bots/telegram_lock_page.h"
#include "features/bots/telegram_menu_page.h"
#include "features/bots/telegram_notifications_page.h"
#include "features/bots/telegram_payment_page.h"
#include "features/bots/telegram_support_page.h"
#include "features/bots/telegram_texts_page.h"

#include "core/widgets/app_page.h"
#include "support/bad_answers.h"

#include <QLineEdit>

using namespace orvanta;
using namespace orvanta::bots;
using namespace orvanta::test;

namespace {

// Builds each bot page through a factory and hands it to the base fixture's
// expectNoWriteAfterMisshapenLoads(), with the paths the page reads and the names of its save
// buttons. Pages made by botPage() take a flag for Telegram or Bale, so the same classes serve
// both settings tests and only the paths differ. The connect page needs one step more: a token is
// typed and a reload started once it is open. The cases are filled by position, so the order of
// values in each brace list matters.
class BadAnswersBotFormsTest : public BadFormAnswersTest
{
};

// Page cannot be deduced, so each use names it; it needs a constructor taking the session and a
// bool. Pages with other arguments, such as the Safir one, get a lambda of their own.
template<typename Page>
std::function<QWidget*(SessionState&)> botPage(bool bale)
{
    // The flag is captured by value because the function runs after botPage() has returned.
    return [bale](SessionState& s) -> QWidget* { return new Page(s, bale); };
}

// Shared by the settings pages here except the JSON one, which names appBarSave alone.
const std::vector<QString> botSaves{QStringLiteral("appBarSave"), QStringLiteral("saveButton"), QStringLiteral("compactSave")};

TEST_F(BadAnswersBotFormsTest, NoTelegramSectionIsSavedOverAMisshapenLoad)
{
    // The second value of a read marks an answer that is a list, as for menu and texts. The menu
    // page has two reads, so a bad answer to either must hold back its save.
    expectNoWriteAfterMisshapenLoads({
        {"home", botPage<TelegramHomePage>(false), {{"/channels/telegram/home"}}, botSaves},
        {"menu", botPage<TelegramMenuPage>(false), {{"/channels/telegram/menu", true}, {"/channels/telegram/keyboard"}}, botSaves},
        {"keyboard", botPage<TelegramKeyboardPage>(false), {{"/channels/telegram/keyboard"}}, botSaves},
        {"lock", botPage<TelegramLockPage>(false), {{"/channels/telegram/lock"}}, botSaves},
        {"notifications", botPage<TelegramNotificationsPage>(false), {{"/channels/telegram/notifications"}}, botSaves},
        {"payment", botPage<TelegramPaymentPage>(false), {{"/channels/telegram/payment"}}, botSaves},
        {"support", botPage<TelegramSupportPage>(false), {{"/channels/telegram/support"}}, botSaves},
        {"texts", botPage<TelegramTextsPage>(false), {{"/channels/telegram/texts", true}}, botSaves},
    });
}

// Bale keeps each section in an envelope: an empty envelope holds no section.
TEST_F(BadAnswersBotFormsTest, NoBaleSectionIsSavedOverAMisshapenLoad)
{
    expectNoWriteAfterMisshapenLoads({
        {"Bale lock", botPage<TelegramLockPage>(true), {{"/channels/bale/settings/lock", false, true}}, botSaves},
        {"Bale menu",
         botPage<TelegramMenuPage>(true),
         {{"/channels/bale/settings/menu", true, true}, {"/channels/bale/settings/keyboard", false, true}},
         botSaves},
        {"Bale section as JSON",
         [](SessionState& s) -> QWidget* { return new BaleGenericSectionPage(s, QStringLiteral("lock")); },
         {{"/channels/bale/settings/lock", false, true}},
         {QStringLiteral("appBarSave")}},
        {"Safir", [](SessionState& s) -> QWidget* { return new BaleSafirPage(s); }, {{"/channels/bale/settings/safir", false, true}}, botSaves},
    });
}

// The connect page opens on the record it was handed; a reload reads the
// channels, and a connect after a misshapen one sends no token.
TEST_F(BadAnswersBotFormsTest, NoBotIsConnectedOverAMisshapenReload)
{
    // The empty braces stand in the trigger's slot, so that the lambda after them lands in the one
    // for the opened page.
    expectNoWriteAfterMisshapenLoads({
        {"Telegram connect",
         [](SessionState& s) -> QWidget* { return new TelegramConnectPage(s, std::nullopt); },
         {{"/channels", true}},
         {QStringLiteral("connectButton")},
         {},
         [](QWidget* page) {
             // The token goes in before the reload: with an empty field, a missing request would
             // prove nothing about the channels.
             page->findChild<QLineEdit*>(QStringLiteral("tokenField"))->setText(QStringLiteral("123456789:ABCdefGHIjklMNOpqrSTUvwxYZ012345"));
             // The cast is unchecked, so the maker above must go on building an AppPage.
             static_cast<AppPage*>(page)->reload();
         }},
    });
}

} // namespace
