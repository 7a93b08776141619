/*
 * Ties the bots' route ids to factories that build their pages. registerBotsRoutes hands the
 * factories to Routes and builds no page itself; a page is made when its factory is called, from
 * the RouteArgs of that call. addSection covers the pages whose constructors take the session and
 * the bale flag.
 */
#include "features/bots/bots_routes.h"

#include "core/widgets/routes.h"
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

namespace orvanta::bots {

namespace {

template<typename Page>
void addSection(RouteId id)
{
    // The return type is spelled out as QWidget* so that factories of different page classes share
    // one signature. The session is dereferenced unchecked, so the RouteArgs must carry one.
    Routes::addPage(id, [](const RouteArgs& a) -> QWidget* { return new Page(*a.session, a.bale); });
}

} // namespace

void registerBotsRoutes()
{
    // The connect pages take the record where the sections take the bale flag, so addSection
    // doesn't fit them.
    Routes::addPage(RouteId::telegramConnect,
                    [](const RouteArgs& a) -> QWidget* { return new TelegramConnectPage(*a.session, a.record); });
    Routes::addPage(RouteId::baleConnect, [](const RouteArgs& a) -> QWidget* { return new BaleConnectPage(*a.session, a.record); });
    addSection<TelegramHomePage>(RouteId::telegramHome);
    addSection<TelegramMenuPage>(RouteId::telegramMenu);
    addSection<TelegramKeyboardPage>(RouteId::telegramKeyboard);
    addSection<TelegramLockPage>(RouteId::telegramLock);
    addSection<TelegramPaymentPage>(RouteId::telegramPayment);
    addSection<TelegramTextsPage>(RouteId::telegramTexts);
    addSection<TelegramNotificationsPage>(RouteId::telegramNotifications);
    addSection<TelegramSupportPage>(RouteId::telegramSupport);
    addSection<TelegramBroadcastPage>(RouteId::telegramBroadcast);
    // These two take the session alone.
    Routes::addPage(RouteId::baleSettings, [](const RouteArgs& a) -> QWidget* { return new BaleSettingsPage(*a.session); });
    Routes::addPage(RouteId::baleSafir, [](const RouteArgs& a) -> QWidget* { return new BaleSafirPage(*a.session); });
}

} // namespace orvanta::bots
