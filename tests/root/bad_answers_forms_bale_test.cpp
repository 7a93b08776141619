// The Bale bot's settings forms and the bot connect pages against answers
// that do not hold their record: an error with retry and nothing saved; and
// against a section never saved: its defaults, and a save of them as Bale's own.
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
#include "support/bot_section_defaults.h"

#include <QLineEdit>

#include <string_view>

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

// Bale keeps each section in an envelope: missing or null at either level,
// the section was never saved; the keyboard reads one of another type so too.
FormRead baleSection(const char* key, bool list = false)
{
    return {.path = std::string("/channels/bale/settings/") + key,
            .list = list,
            .empty = std::string_view(key) == "keyboard" ? Empty::missingOrOther : Empty::missing,
            .envelope = true};
}

std::vector<LoadingForm> baleForms()
{
    using namespace bot_defaults;
    return {
        {.name = "Bale home", .make = botPage<TelegramHomePage>(true), .reads = {baleSection("home")}, .saveButtons = botSaves,
         .emptySaves = {put(true, "home", homeSection())}},
        {.name = "Bale menu",
         .make = botPage<TelegramMenuPage>(true),
         .reads = {baleSection("menu", true), {.path = "/channels/bale/settings/keyboard", .empty = Empty::missing, .envelope = true}},
         .saveButtons = botSaves,
         .emptySaves = {put(true, "keyboard", menuKeyboardSection()), put(true, "menu", menuSection())}},
        {.name = "Bale keyboard", .make = botPage<TelegramKeyboardPage>(true), .reads = {baleSection("keyboard")}, .saveButtons = botSaves,
         .emptySaves = {put(true, "keyboard", keyboardSection())}},
        {.name = "Bale lock", .make = botPage<TelegramLockPage>(true), .reads = {baleSection("lock")}, .saveButtons = botSaves,
         .emptySaves = {put(true, "lock", lockSection())}},
        {.name = "Bale notifications", .make = botPage<TelegramNotificationsPage>(true), .reads = {baleSection("notifications")},
         .saveButtons = botSaves, .emptySaves = {put(true, "notifications", notificationsSection())}},
        {.name = "Bale payment", .make = botPage<TelegramPaymentPage>(true), .reads = {baleSection("payment")}, .saveButtons = botSaves,
         .emptySaves = {put(true, "payment", paymentSection())}},
        {.name = "Bale support", .make = botPage<TelegramSupportPage>(true), .reads = {baleSection("support")}, .saveButtons = botSaves,
         .emptySaves = {put(true, "support", supportSection())}},
        {.name = "Bale texts", .make = botPage<TelegramTextsPage>(true), .reads = {baleSection("texts", true)}, .saveButtons = botSaves,
         .emptySaves = {put(true, "texts", textsSection())}},
        {.name = "Safir",
         .make = [](SessionState& s) -> QWidget* { return new BaleSafirPage(s); },
         .reads = {baleSection("safir")},
         .saveButtons = botSaves,
         .emptySaves = {put(true, "safir",
                            {{"enabled", false},
                             {"api_access_key", ""},
                             {"bot_id", nullptr},
                             {"send_order_created", true},
                             {"send_order_paid", true},
                             {"send_order_shipped", true},
                             {"fallback_to_sms", true}})}},
    };
}

TEST_F(BadAnswersBaleFormsTest, NoBaleSectionIsSavedOverAMisshapenLoad)
{
    std::vector<LoadingForm> forms = baleForms();
    // A section never saved reads as shared there, and is edited only once own.
    forms.push_back({.name = "Bale section as JSON",
                     .make = [](SessionState& s) -> QWidget* { return new BaleGenericSectionPage(s, QStringLiteral("lock")); },
                     .reads = {baleSection("lock")},
                     .saveButtons = {QStringLiteral("appBarSave")}});
    expectNoWriteAfterMisshapenLoads(forms);
}

TEST_F(BadAnswersBaleFormsTest, ABaleSectionNeverSavedOpensWithItsDefaultsAndSavesThemAsItsOwn)
{
    expectDefaultsAfterEmptyLoads(baleForms());
}

// The connect pages open on the record they were handed; a reload reads the
// channels, and a connect after a misshapen one sends no token.
TEST_F(BadAnswersBaleFormsTest, NoBotIsConnectedOverAMisshapenReload)
{
    const auto typeToken = [](QWidget* page) {
        page->findChild<QLineEdit*>(QStringLiteral("tokenField"))->setText(QStringLiteral("123456789:ABCdefGHIjklMNOpqrSTUvwxYZ012345"));
        static_cast<AppPage*>(page)->reload();
    };
    expectNoWriteAfterMisshapenLoads({
        {.name = "Telegram connect",
         .make = [](SessionState& s) -> QWidget* { return new TelegramConnectPage(s, std::nullopt); },
         .reads = {{.path = "/channels", .list = true}},
         .saveButtons = {QStringLiteral("connectButton")},
         .opened = typeToken},
        {.name = "Bale connect",
         .make = [](SessionState& s) -> QWidget* { return new BaleConnectPage(s, std::nullopt); },
         .reads = {{.path = "/channels", .list = true}},
         .saveButtons = {QStringLiteral("connectButton")},
         .opened = typeToken},
    });
}

} // namespace
