// The store's own bots against the seeded store: the connect page in both
// states and each settings section of the Telegram bot.
#include "snapshot_registry.h"

#include "dev_server.h"

#include "core/session/session_state.h"
#include "core/widgets/navigator.h"
#include "features/bots/bale_safir_page.h"
#include "features/bots/bale_settings_page.h"
#include "features/bots/bot_connect_page.h"
#include "features/bots/telegram_broadcast_page.h"
#include "features/bots/telegram_home_page.h"
#include "features/bots/telegram_keyboard_page.h"
#include "features/bots/telegram_lock_page.h"
#include "features/bots/telegram_menu_page.h"
#include "features/bots/telegram_notifications_page.h"
#include "features/bots/telegram_payment_page.h"
#include "features/bots/telegram_support_page.h"
#include "features/bots/telegram_texts_page.h"

using namespace orvanta;
using namespace orvanta::bots;
using snapshot::Environment;

namespace {

// Waits for the page to settle and passes it back as the screen's widget, leaving the navigator
// alone. The condition asks only that nothing is loading or being fetched, not that there is
// content, so a page that settles with nothing to show ends the wait too.
template<typename Page>
QWidget* botScreenLoaded(Environment& env, Page* page)
{
    env.waitUntil([page] { return !page->state().isLoading() && !page->state().isFetching(); });
    return page;
}

// Page can't be deduced from the arguments, so each caller names it. The type needs a constructor
// taking the session and a bool, and a state() that botScreenLoaded can poll. The flag picks the
// bot: false, the default, is Telegram, and the screens ending in _bale pass true. Signing in
// happens here, before the page is built from the session.
template<typename Page>
QWidget* botSectionScreen(Environment& env, bool bale = false)
{
    env.signIn();
    return botScreenLoaded(env, new Page(env.session, bale));
}

} // namespace

// Not connected: the guide, the bot maker and the token field.
ORVANTA_SNAPSHOT_SCREEN(bot_connect, "bot_connect", [](Environment& env) -> QWidget* {
    env.signIn();
    // An empty optional in place of a bot record is what puts the page in its unconnected state.
    return botScreenLoaded(env, new TelegramConnectPage(env.session, std::nullopt));
})

// Connected: the seeded store's Telegram bot, as the hub hands it over.
ORVANTA_SNAPSHOT_SCREEN(bot_connect_connected, "bot_connect_connected", [](Environment& env) -> QWidget* {
    env.signIn();
    // The record is written out here instead of being read from the server. The bot's name and
    // webhook sit one level down, under config, beside the type and the active flag.
    const Json record{{"type", "telegram"},
                      {"is_active", true},
                      {"config", {{"bot_username", "naghsh_gallery_bot"}, {"webhook_url", "https://api.orvanta.ir/api/webhooks/telegram/11"}}}};
    return botScreenLoaded(env, new TelegramConnectPage(env.session, record));
})

ORVANTA_SNAPSHOT_SCREEN(bot_connect_bale, "bot_connect_bale", [](Environment& env) -> QWidget* {
    env.signIn();
    return botScreenLoaded(env, new BaleConnectPage(env.session, std::nullopt));
})

ORVANTA_SNAPSHOT_SCREEN(bot_home, "bot_home", [](Environment& env) -> QWidget* { return botSectionScreen<TelegramHomePage>(env); })
ORVANTA_SNAPSHOT_SCREEN(bot_menu, "bot_menu", [](Environment& env) -> QWidget* { return botSectionScreen<TelegramMenuPage>(env); })
ORVANTA_SNAPSHOT_SCREEN(bot_keyboard, "bot_keyboard", [](Environment& env) -> QWidget* { return botSectionScreen<TelegramKeyboardPage>(env); })
ORVANTA_SNAPSHOT_SCREEN(bot_lock, "bot_lock", [](Environment& env) -> QWidget* { return botSectionScreen<TelegramLockPage>(env); })
ORVANTA_SNAPSHOT_SCREEN(bot_lock_bale, "bot_lock_bale", [](Environment& env) -> QWidget* { return botSectionScreen<TelegramLockPage>(env, true); })
ORVANTA_SNAPSHOT_SCREEN(bot_payment, "bot_payment", [](Environment& env) -> QWidget* { return botSectionScreen<TelegramPaymentPage>(env); })
ORVANTA_SNAPSHOT_SCREEN(bot_payment_bale, "bot_payment_bale",
                        [](Environment& env) -> QWidget* { return botSectionScreen<TelegramPaymentPage>(env, true); })
ORVANTA_SNAPSHOT_SCREEN(bot_texts, "bot_texts", [](Environment& env) -> QWidget* { return botSectionScreen<TelegramTextsPage>(env); })

// The buttons tab, one card open in its editor.
ORVANTA_SNAPSHOT_SCREEN(bot_texts_buttons, "bot_texts_buttons", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new TelegramTextsPage(env.session, false);
    // The returned QWidget pointer is dropped because the typed page is still needed for showTab
    // and editRow.
    botScreenLoaded(env, page);
    env.navigator.setRoot(page);
    // The tab is changed before the row is opened, so that the editor belongs to the buttons tab.
    // Both steps come after loading, when the rows are there.
    page->showTab(1);
    page->editRow(1);
    return nullptr;
})

// Messages through the bots: the Bale hub, notices, support, Safir and a
// broadcast with the status card of one that finished.
ORVANTA_SNAPSHOT_SCREEN(bale_settings, "bale_settings", [](Environment& env) -> QWidget* {
    env.signIn();
    return botScreenLoaded(env, new BaleSettingsPage(env.session));
})
ORVANTA_SNAPSHOT_SCREEN(bot_notifications, "bot_notifications",
                        [](Environment& env) -> QWidget* { return botSectionScreen<TelegramNotificationsPage>(env); })
ORVANTA_SNAPSHOT_SCREEN(bot_support, "bot_support", [](Environment& env) -> QWidget* { return botSectionScreen<TelegramSupportPage>(env); })
ORVANTA_SNAPSHOT_SCREEN(bale_safir, "bale_safir", [](Environment& env) -> QWidget* {
    env.signIn();
    return botScreenLoaded(env, new BaleSafirPage(env.session));
})
ORVANTA_SNAPSHOT_SCREEN(bot_broadcast, "bot_broadcast", [](Environment& env) -> QWidget* {
    env.signIn();
    {
        // The broadcast is added under the server's own mutex, as the server may use the same data
        // while answering requests. The inner block releases the lock before the page is built;
        // holding it through the waits below could block the very answers they wait for.
        std::lock_guard lock(env.server.mutex());
        // Indexing creates the entry when it is missing, and the check below turns anything that
        // isn't an array into an empty one. Broadcasts already in an array are kept, and the new
        // one goes at the end. Its id, 901, must match the one given to follow() below.
        Json& list = env.server.data()["broadcasts"];
        if (!list.is_array())
            list = Json::array();
        // Queued long ago: the local backend reports it finished.
        list.push_back(Json{{"id", 901}, {"store_id", 1}, {"channel", "telegram"}, {"status", "pending"}, {"sent", 0}, {"failed", 0},
                            {"total", 126}, {"body", "<b>حراج پاییزه</b> تا <i>جمعه</i>؛ کد <code>AUTUMN</code>"},
                            {"has_photo", false}, {"queued_ms", 0}, {"fails", false}});
    }
    auto* page = new TelegramBroadcastPage(env.session, false);
    // The audience is loaded before a broadcast is followed, so the page is settled when the
    // status card comes in.
    env.waitUntil([page] { return !page->audienceState().isLoading() && !page->audienceState().isFetching(); });
    page->follow(901);
    // Both parts are needed. Before the first answer there may be no polling yet, so the second
    // part alone could pass with no broadcast to show; the first part alone could pass while the
    // status is still changing.
    env.waitUntil([page] { return page->broadcast().is_object() && !page->isPolling(); });
    return page;
})
