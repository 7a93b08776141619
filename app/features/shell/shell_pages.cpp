/*
 * Maps a menu entry to the route of its page and tells from that map whether the entry can be used
 * in a workspace mode. routeOf is the single table the other methods build on: has looks its
 * result up in Routes, isShellOwn reads a missing route as an entry the shell handles itself, and
 * isAvailable accepts either answer. Nothing is stored here, so calls can come in any order.
 */
#include "features/shell/shell_pages.h"

namespace orvanta::shell {

std::optional<RouteId> ShellPages::routeOf(ShellNavId id, WorkspaceMode mode)
{
    switch (id) {
    case ShellNavId::dashboard:
        // The one entry whose route depends on the mode; the others give the same route in both,
        // even where has then finds it absent from Routes.
        return mode == WorkspaceMode::instagramDm ? RouteId::instagramHome : RouteId::dashboard;
    case ShellNavId::orders:
        return RouteId::orders;
    case ShellNavId::products:
        return RouteId::products;
    case ShellNavId::discountCodes:
        return RouteId::discountCodes;
    case ShellNavId::customers:
        return RouteId::customers;
    case ShellNavId::inbox:
        return RouteId::inbox;
    case ShellNavId::dmAutomation:
        return RouteId::dmAutomation;
    case ShellNavId::commentToDm:
        return RouteId::commentToDm;
    case ShellNavId::manualComments:
        return RouteId::manualComments;
    case ShellNavId::selfServeCheckout:
        return RouteId::selfServeCheckout;
    case ShellNavId::instagramEngage:
        return RouteId::instagramEngage;
    case ShellNavId::smartAssistant:
        return RouteId::smartAssistant;
    case ShellNavId::support:
        return RouteId::support;
    case ShellNavId::todos:
        return RouteId::todos;
    case ShellNavId::stocks:
        return RouteId::stocks;
    case ShellNavId::shippingMethods:
        return RouteId::shippingMethods;
    case ShellNavId::shippingLabel:
        return RouteId::shippingLabelSettings;
    case ShellNavId::orderInvoice:
        return RouteId::invoiceSettings;
    case ShellNavId::storePayment:
        return RouteId::storePayment;
    case ShellNavId::loyalty:
        return RouteId::loyalty;
    case ShellNavId::smsMarketing:
        return RouteId::smsMarketing;
    case ShellNavId::storeInfo:
        return RouteId::storeInfo;
    case ShellNavId::telegramBot:
        return RouteId::telegramBot;
    case ShellNavId::baleBot:
        return RouteId::baleBot;
    case ShellNavId::instagram:
        return RouteId::instagramSettings;
    case ShellNavId::wordpress:
        return RouteId::webStore;
    case ShellNavId::team:
        return RouteId::team;
    case ShellNavId::activityLogs:
        return RouteId::activityLogs;
    case ShellNavId::platformSupport:
        return RouteId::platformSupport;
    case ShellNavId::downloads:
        return RouteId::downloads;
    case ShellNavId::smsWallet:
        return RouteId::smsWallet;
    // These have no page, so ShellPage::handleNav acts on them before it turns to this table. An
    // entry added here needs a case there as well, or choosing it opens nothing.
    case ShellNavId::switchWorkspaceMode:
    case ShellNavId::knowledgeBase:
    case ShellNavId::contactWhatsApp:
    case ShellNavId::switchStore:
    case ShellNavId::theme:
    case ShellNavId::language:
    case ShellNavId::logout:
        return std::nullopt;
    }
    // Reached only by a value that no case names. isShellOwn would count it as the shell's own,
    // and so as available.
    return std::nullopt;
}

bool ShellPages::has(ShellNavId id, WorkspaceMode mode)
{
    const std::optional<RouteId> route = routeOf(id, mode);
    return route && Routes::has(*route, mode);
}

bool ShellPages::isShellOwn(ShellNavId id)
{
    // Every other entry leads to a route in either mode.
    return !routeOf(id, WorkspaceMode::full);
}

bool ShellPages::isAvailable(ShellNavId id, WorkspaceMode mode)
{
    // Both halves are needed: theme has no route, so has is false for it, yet it can be used in
    // either mode.
    return isShellOwn(id) || has(id, mode);
}

} // namespace orvanta::shell
