// The Telegram bot's settings forms against answers that do not hold their
// section: an error with retry and nothing saved over the stored section.
#include "features/bots/telegram_home_page.h"
#include "features/bots/telegram_keyboard_page.h"
#include "features/bots/telegram_lock_page.h"
#include "features/bots/telegram_menu_page.h"
#include "features/bots/telegram_notifications_page.h"
#include "features/bots/telegram_payment_page.h"
#include "features/bots/telegram_support_page.h"
#include "features/bots/telegram_texts_page.h"

#include "support/bad_answers.h"

using namespace orvanta;
using namespace orvanta::bots;
using namespace orvanta::test;

namespace {

class BadAnswersTelegramFormsTest : public BadFormAnswersTest
{
};

template<typename Page>
std::function<QWidget*(SessionState&)> telegramPage()
{
    return [](SessionState& s) -> QWidget* { return new Page(s, false); };
}

const std::vector<QString> telegramSaves{QStringLiteral("appBarSave"), QStringLiteral("saveButton"), QStringLiteral("compactSave")};

TEST_F(BadAnswersTelegramFormsTest, NoTelegramSectionIsSavedOverAMisshapenLoad)
{
    expectNoWriteAfterMisshapenLoads({
        {"home", telegramPage<TelegramHomePage>(), {{"/channels/telegram/home"}}, telegramSaves},
        {"menu", telegramPage<TelegramMenuPage>(), {{"/channels/telegram/menu", true}, {"/channels/telegram/keyboard"}}, telegramSaves},
        {"keyboard", telegramPage<TelegramKeyboardPage>(), {{"/channels/telegram/keyboard"}}, telegramSaves},
        {"lock", telegramPage<TelegramLockPage>(), {{"/channels/telegram/lock"}}, telegramSaves},
        {"notifications", telegramPage<TelegramNotificationsPage>(), {{"/channels/telegram/notifications"}}, telegramSaves},
        {"payment", telegramPage<TelegramPaymentPage>(), {{"/channels/telegram/payment"}}, telegramSaves},
        {"support", telegramPage<TelegramSupportPage>(), {{"/channels/telegram/support"}}, telegramSaves},
        {"texts", telegramPage<TelegramTextsPage>(), {{"/channels/telegram/texts", true}}, telegramSaves},
    });
}

} // namespace
