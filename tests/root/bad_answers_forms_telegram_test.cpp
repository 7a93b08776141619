// The Telegram bot's settings forms against answers that do not hold their
// section: an error with retry and nothing saved over the stored section;
// and against a section never saved: its defaults, and a save of them.
#include "features/bots/telegram_home_page.h"
#include "features/bots/telegram_keyboard_page.h"
#include "features/bots/telegram_lock_page.h"
#include "features/bots/telegram_menu_page.h"
#include "features/bots/telegram_notifications_page.h"
#include "features/bots/telegram_payment_page.h"
#include "features/bots/telegram_support_page.h"
#include "features/bots/telegram_texts_page.h"

#include "support/bad_answers.h"
#include "support/bot_section_defaults.h"

using namespace orvanta;
using namespace orvanta::bots;
using namespace orvanta::test;

namespace {

// Checks the Telegram settings pages twice from one table, telegramForms(): once against misshapen
// answers, where no write may follow, and once against empty ones, where the defaults must be
// shown and saved. Each entry joins a page's factory, its reads, its save buttons and the writes
// expected from an untouched form. The expected bodies come from bot_defaults, so a changed
// default is changed there and not in this table.
class BadAnswersTelegramFormsTest : public BadFormAnswersTest
{
};

// Takes no flag, as the pages here are all for Telegram; the false passed below picks it over
// Bale.
template<typename Page>
std::function<QWidget*(SessionState&)> telegramPage()
{
    return [](SessionState& s) -> QWidget* { return new Page(s, false); };
}

const std::vector<QString> telegramSaves{QStringLiteral("appBarSave"), QStringLiteral("saveButton"), QStringLiteral("compactSave")};

// A missing or null section is one never saved; the keyboard's reads one of
// another type so too.
FormRead telegramSection(const char* key, bool list = false)
{
    // For example, telegramSection("menu", true) gives "/channels/telegram/menu", a list, with
    // Empty::missing. The key is wrapped in a string_view because == on two plain char pointers
    // would compare addresses, not text.
    return {.path = std::string("/channels/telegram/") + key,
            .list = list,
            .empty = std::string_view(key) == "keyboard" ? Empty::missingOrOther : Empty::missing};
}

// Built anew on each call, so neither test sees changes the other makes to its list.
std::vector<LoadingForm> telegramForms()
{
    using namespace bot_defaults;
    // The menu page also reads the keyboard section, but more strictly than the keyboard page
    // does. Its read is therefore written out with Empty::missing; telegramSection("keyboard")
    // would give missingOrOther. Its save makes two writes, and the keyboard body is
    // menuKeyboardSection(), not the keyboardSection() of the keyboard page.
    return {
        {.name = "home", .make = telegramPage<TelegramHomePage>(), .reads = {telegramSection("home")}, .saveButtons = telegramSaves,
         .emptySaves = {put(false, "home", homeSection())}},
        {.name = "menu",
         .make = telegramPage<TelegramMenuPage>(),
         .reads = {telegramSection("menu", true), {.path = "/channels/telegram/keyboard", .empty = Empty::missing}},
         .saveButtons = telegramSaves,
         .emptySaves = {put(false, "keyboard", menuKeyboardSection()), put(false, "menu", menuSection())}},
        {.name = "keyboard", .make = telegramPage<TelegramKeyboardPage>(), .reads = {telegramSection("keyboard")}, .saveButtons = telegramSaves,
         .emptySaves = {put(false, "keyboard", keyboardSection())}},
        {.name = "lock", .make = telegramPage<TelegramLockPage>(), .reads = {telegramSection("lock")}, .saveButtons = telegramSaves,
         .emptySaves = {put(false, "lock", lockSection())}},
        {.name = "notifications", .make = telegramPage<TelegramNotificationsPage>(), .reads = {telegramSection("notifications")},
         .saveButtons = telegramSaves, .emptySaves = {put(false, "notifications", notificationsSection())}},
        {.name = "payment", .make = telegramPage<TelegramPaymentPage>(), .reads = {telegramSection("payment")}, .saveButtons = telegramSaves,
         .emptySaves = {put(false, "payment", paymentSection())}},
        {.name = "support", .make = telegramPage<TelegramSupportPage>(), .reads = {telegramSection("support")}, .saveButtons = telegramSaves,
         .emptySaves = {put(false, "support", supportSection())}},
        {.name = "texts", .make = telegramPage<TelegramTextsPage>(), .reads = {telegramSection("texts", true)}, .saveButtons = telegramSaves,
         .emptySaves = {put(false, "texts", textsSection())}},
    };
}

TEST_F(BadAnswersTelegramFormsTest, NoTelegramSectionIsSavedOverAMisshapenLoad)
{
    expectNoWriteAfterMisshapenLoads(telegramForms());
}

TEST_F(BadAnswersTelegramFormsTest, ATelegramSectionNeverSavedOpensWithItsDefaultsAndSavesThem)
{
    // The same table as above, but here .empty and .emptySaves matter: they say which answers mean
    // never saved and what a save must then send.
    expectDefaultsAfterEmptyLoads(telegramForms());
}

} // namespace
