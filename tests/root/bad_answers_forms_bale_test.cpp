// The Bale bot's settings forms and the bot connect page against answers
// that do not hold their record: an error with retry and nothing saved.
#include "features/bots/bale_safir_page.h"
#include "features/bots/bale_settings_page.h"
#include "features/bots/bot_connect_page.h"
#include "features/bots/telegram_lock_page.h"
#include "features/bots/telegram_menu_page.h"

#include "core/widgets/app_page.h"
#include "support/bad_answers.h"

#include <QLineEdit>

using namespace orvanta;
using namespace orvanta::bots;
using namespace orvanta::test;

namespace {

class BadAnswersBaleFormsTest : public BadFormAnswersTest
{
};

template<typename Page>
std::function<QWidget*(SessionState&)> botPage(bool bale)
{
    return [bale](SessionState& s) -> QWidget* { return new Page(s, bale); };
}

const std::vector<QString> botSaves{QStringLiteral("appBarSave"), QStringLiteral("saveButton"), QStringLiteral("compactSave")};

// Bale keeps each section in an envelope: an empty envelope holds no section.
TEST_F(BadAnswersBaleFormsTest, NoBaleSectionIsSavedOverAMisshapenLoad)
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
TEST_F(BadAnswersBaleFormsTest, NoBotIsConnectedOverAMisshapenReload)
{
    expectNoWriteAfterMisshapenLoads({
        {"Telegram connect",
         [](SessionState& s) -> QWidget* { return new TelegramConnectPage(s, std::nullopt); },
         {{"/channels", true}},
         {QStringLiteral("connectButton")},
         {},
         [](QWidget* page) {
             page->findChild<QLineEdit*>(QStringLiteral("tokenField"))->setText(QStringLiteral("123456789:ABCdefGHIjklMNOpqrSTUvwxYZ012345"));
             static_cast<AppPage*>(page)->reload();
         }},
    });
}

} // namespace
