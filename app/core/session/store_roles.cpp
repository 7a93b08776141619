/*
 * Turns a role name from the server into a label in the current language and decides whether a
 * store's role may manage it. Both compare exact, case-sensitive text, so "Owner" is neither
 * translated nor a manager.
 */
#include "core/session/store_roles.h"

#include "core/l10n/app_localizations.h"

namespace orvanta {

QString StoreRoles::label(const Json& role)
{
    const QString text = json::text(role);
    const AppLocalizations& l10n = AppLocalizations::current();
    if (text == u"owner")
        return l10n.pick(QStringLiteral("مالک"), QStringLiteral("Owner"));
    if (text == u"admin")
        return l10n.pick(QStringLiteral("ادمین"), QStringLiteral("Admin"));
    // The escape is a zero-width non-joiner, which keeps the Persian plural ending apart from the
    // word without a space.
    if (text == u"order_manager")
        return l10n.pick(QStringLiteral("مسئول سفارش\u200cها"), QStringLiteral("Order manager"));
    if (text == u"support_agent")
        return l10n.pick(QStringLiteral("پشتیبانی"), QStringLiteral("Support"));
    if (text == u"warehouse_manager")
        return l10n.pick(QStringLiteral("مسئول انبار"), QStringLiteral("Warehouse"));
    if (text == u"finance_manager")
        return l10n.pick(QStringLiteral("مسئول مالی"), QStringLiteral("Finance"));
    if (text == u"staff")
        return l10n.pick(QStringLiteral("کارمند"), QStringLiteral("Staff"));
    if (text == u"viewer")
        return l10n.pick(QStringLiteral("بازدیدکننده"), QStringLiteral("Viewer"));
    // A role not listed above is shown as the server sent it, so a new role stays visible before
    // it has a label.
    return text;
}

bool StoreRoles::canManage(const Json& store)
{
    if (!store.is_object())
        return false;
    const auto it = store.find("role");
    if (it == store.end())
        return false;
    const QString role = json::text(*it);
    return role == u"owner" || role == u"admin";
}

} // namespace orvanta
