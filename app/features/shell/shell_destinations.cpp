/*
 * Decides which navigation entries the shell offers for a workspace mode and a role, and supplies
 * their texts. The entries sit in fixed lists; primaryFor picks one of two primary lists by mode,
 * while secondaryForRole joins the other lists and leaves out manager-only entries for users who
 * can't manage. The groupsFor method sorts that flat result back into sections and adds the
 * contact and account groups. Labels and debug names come from tables indexed by enum value, so
 * the order of those tables must follow the enums.
 */
#include "features/shell/shell_destinations.h"

#include "core/l10n/app_localizations.h"

#include <array>
#include <utility>

namespace orvanta::shell {

namespace {

using Id = ShellNavId;
using Label = ShellLabelId;
using Section = ShellNavSection;
using Sub = ShellChannelSubsection;

// Builds one entry. The last field is derived from the section rather than passed in, so it is
// true just for entries in Section::primary.
constexpr ShellDestination entry(Id id, Label label, const char* icon, Section section, bool managerOnly,
                                 std::optional<Sub> subsection = std::nullopt)
{
    return ShellDestination{id, label, icon, section, subsection, managerOnly, section == Section::primary};
}

// The two primary lists.
const QList<ShellDestination>& fullPrimary()
{
    // Primary entries are handed out without a role check, so marking one managerOnly here would
    // not hide it from anyone.
    static const QList<ShellDestination> list{
        entry(Id::dashboard, Label::dashboard, "dashboard", Section::primary, false),
        entry(Id::orders, Label::orders, "receipt_long", Section::primary, false),
        entry(Id::products, Label::products, "inventory_2", Section::primary, false),
        entry(Id::customers, Label::customers, "people", Section::primary, false),
    };
    return list;
}

// Used in Instagram-DM mode. The inbox takes a place here and customers gives its place up, which
// is why secondaryForRole adds customers and instagramToolsFor drops the inbox in that mode.
const QList<ShellDestination>& instagramPrimary()
{
    // The dashboard keeps its id but is labelled home and has another icon, so code that looks for
    // Id::dashboard works in both modes.
    static const QList<ShellDestination> list{
        entry(Id::dashboard, Label::home, "home", Section::primary, false),
        entry(Id::inbox, Label::inbox, "inbox", Section::primary, false),
        entry(Id::orders, Label::orders, "receipt_long", Section::primary, false),
        entry(Id::products, Label::products, "inventory_2", Section::primary, false),
    };
    return list;
}

// Kept out of operations() because it belongs in the secondary list in Instagram-DM mode alone.
// Its id is the one fullPrimary uses, but its section differs so that groupsFor files it under
// operations.
const ShellDestination operationsCustomers = entry(Id::customers, Label::customers, "people", Section::operations, false);

const QList<ShellDestination>& operations()
{
    static const QList<ShellDestination> list{
        entry(Id::discountCodes, Label::discountCodes, "local_offer", Section::operations, false),
        entry(Id::todos, Label::todos, "checklist", Section::operations, false),
        entry(Id::stocks, Label::stocks, "warehouse", Section::operations, false),
        entry(Id::support, Label::support, "support_agent", Section::operations, false),
    };
    return list;
}

// The full set for both modes; instagramToolsFor does the filtering. Three of the eight entries
// are open to every role: the inbox, keyword replies and manual comments.
const QList<ShellDestination>& instagramTools()
{
    static const QList<ShellDestination> list{
        entry(Id::inbox, Label::inbox, "inbox", Section::instagram, false),
        entry(Id::dmAutomation, Label::keywordReplies, "chat", Section::instagram, false),
        entry(Id::commentToDm, Label::commentToDm, "tag", Section::instagram, true),
        entry(Id::manualComments, Label::manualComments, "forum", Section::instagram, false),
        entry(Id::selfServeCheckout, Label::checkout, "shopping_cart_checkout", Section::instagram, true),
        entry(Id::instagramEngage, Label::menuVitrine, "view_carousel", Section::instagram, true),
        entry(Id::smartAssistant, Label::smartAssistant, "auto_awesome", Section::instagram, true),
        entry(Id::instagram, Label::instagramSettings, "photo_camera", Section::instagram, true),
    };
    return list;
}

// These entries are open to every role, and secondaryForRole appends them without a check. A
// manager-only entry added here would need appendAllowed there.
const QList<ShellDestination>& orderSettings()
{
    static const QList<ShellDestination> list{
        entry(Id::shippingMethods, Label::shippingMethods, "local_shipping", Section::orderSettings, false),
        entry(Id::shippingLabel, Label::shippingLabel, "local_post_office", Section::orderSettings, false),
        entry(Id::orderInvoice, Label::orderInvoice, "receipt", Section::orderSettings, false),
    };
    return list;
}

// All entries are manager-only, as are those in botSettings, so other roles get no channel
// settings and groupsFor leaves the whole section out.
const QList<ShellDestination>& sharedChannelSettings()
{
    static const QList<ShellDestination> list{
        entry(Id::storeInfo, Label::storeInfo, "storefront", Section::channelSettings, true, Sub::shared),
        entry(Id::storePayment, Label::storePayment, "payments", Section::channelSettings, true, Sub::shared),
        entry(Id::loyalty, Label::loyalty, "card_giftcard", Section::channelSettings, true, Sub::shared),
        entry(Id::smsMarketing, Label::smsMarketing, "campaign", Section::channelSettings, true, Sub::shared),
    };
    return list;
}

// Offered in full mode only. The subsection sets these apart from the shared entries, since both
// lists use Section::channelSettings.
const QList<ShellDestination>& botSettings()
{
    static const QList<ShellDestination> list{
        entry(Id::telegramBot, Label::telegramBot, "send", Section::channelSettings, true, Sub::bots),
        entry(Id::baleBot, Label::baleBot, "chat_bubble_outline", Section::channelSettings, true, Sub::bots),
    };
    return list;
}

const ShellDestination webStore = entry(Id::wordpress, Label::webStore, "language", Section::management, true);
const ShellDestination team = entry(Id::team, Label::team, "groups", Section::management, true);
const ShellDestination activityLogs = entry(Id::activityLogs, Label::activityLogs, "history", Section::management, true);
// Shares its id with toAllFeatures; the two differ in label and icon. The id alone doesn't tell
// which way the switch goes, so that has to come from the current mode.
const ShellDestination toInstagramOnly
    = entry(Id::switchWorkspaceMode, Label::instagramOnly, "photo_camera", Section::management, true);
const ShellDestination toAllFeatures
    = entry(Id::switchWorkspaceMode, Label::enableAllFeatures, "dashboard_customize", Section::management, true);

const QList<ShellDestination>& contactList()
{
    static const QList<ShellDestination> list{
        entry(Id::platformSupport, Label::platformSupport, "support_agent", Section::contact, false),
        entry(Id::contactWhatsApp, Label::whatsAppSupport, "chat", Section::contact, false),
        entry(Id::knowledgeBase, Label::knowledgeBase, "menu_book", Section::contact, false),
        entry(Id::downloads, Label::downloads, "download", Section::contact, false),
    };
    return list;
}

// The wallet entry is the one that needs manager rights, so accountFor gives five entries to a
// manager and four to others.
const QList<ShellDestination>& accountList()
{
    static const QList<ShellDestination> list{
        entry(Id::smsWallet, Label::smsWallet, "badge", Section::account, true),
        entry(Id::switchStore, Label::switchStore, "storefront", Section::account, false),
        entry(Id::theme, Label::theme, "brightness_6", Section::account, false),
        entry(Id::language, Label::language, "language", Section::account, false),
        entry(Id::logout, Label::logout, "logout", Section::account, false),
    };
    return list;
}

// Adds to what out already holds and keeps the order of list. The two must be different lists,
// since appending can move the elements being walked.
void appendAllowed(QList<ShellDestination>& out, const QList<ShellDestination>& list, bool canManage)
{
    for (const ShellDestination& d : list) {
        if (!d.managerOnly || canManage)
            out.append(d);
    }
}

// Keeps the relative order of the entries, so the order inside a group is the one secondaryForRole
// put them in.
QList<ShellDestination> ofSection(const QList<ShellDestination>& list, Section section)
{
    QList<ShellDestination> out;
    for (const ShellDestination& d : list) {
        if (d.section == section)
            out.append(d);
    }
    return out;
}

// Persian and English text of each label, in the order of ShellLabelId.
const std::array<std::pair<const char16_t*, const char16_t*>, shellLabelIdCount>& labelTexts()
{
    static const std::array<std::pair<const char16_t*, const char16_t*>, shellLabelIdCount> texts{{
        {u"داشبورد", u"Dashboard"},
        {u"خانه", u"Home"},
        {u"سفارش\u200cها", u"Orders"},
        {u"محصولات", u"Products"},
        {u"مشتریان", u"Customers"},
        {u"اینباکس", u"Inbox"},
        {u"پاسخ کلیدواژه", u"Keyword replies"},
        {u"کامنت به دایرکت", u"Comment to DM"},
        {u"پاسخ دستی کامنت", u"Manual comment replies"},
        {u"خرید در دایرکت", u"Checkout in DM"},
        {u"منوی شروع و ویترین", u"Start menu and showcase"},
        {u"دستیار هوشمند", u"Smart assistant"},
        {u"پشتیبانی فروشگاه", u"Store support"},
        {u"کارها", u"Tasks"},
        {u"انبار", u"Inventory"},
        {u"کدهای تخفیف", u"Discount codes"},
        {u"روش\u200cهای ارسال", u"Shipping methods"},
        {u"برچسب پستی", u"Shipping label"},
        {u"فاکتور سفارش", u"Order invoice"},
        {u"پرداخت فروشگاه", u"Store payments"},
        {u"باشگاه مشتریان", u"Loyalty club"},
        {u"بازاریابی پیامک", u"SMS Marketing"},
        {u"اطلاعات فروشگاه", u"Store info"},
        {u"ربات تلگرام", u"Telegram bot"},
        {u"ربات بله", u"Bale bot"},
        {u"تنظیمات اینستاگرام", u"Instagram settings"},
        {u"فروشگاه وب", u"Web store"},
        {u"تیم", u"Team"},
        {u"رصد فعالیت\u200cها", u"Activity log"},
        {u"فعال\u200cسازی همه امکانات", u"Enable all features"},
        {u"حالت فقط اینستاگرام", u"Instagram-only mode"},
        {u"تیکت پشتیبانی", u"Support ticket"},
        {u"واتساپ پشتیبانی", u"WhatsApp support"},
        {u"دانشنامه", u"Help center"},
        {u"دانلودها", u"Downloads"},
        {u"کیف پول", u"Wallet"},
        {u"تعویض فروشگاه", u"Switch store"},
        {u"تم برنامه", u"Theme"},
        {u"زبان", u"Language"},
        {u"خروج", u"Log out"},
    }};
    return texts;
}

// Indexed by the numeric value of ShellNavId, so a name has to move whenever its enumerator does.
const char* const navIdNames[] = {
    "dashboard",     "orders",       "products",       "discountCodes",       "customers",     "inbox",
    "dmAutomation",  "commentToDm",  "manualComments", "selfServeCheckout",   "instagramEngage", "smartAssistant",
    "support",       "todos",        "stocks",         "shippingMethods",     "shippingLabel", "orderInvoice",
    "storePayment",  "loyalty",      "smsMarketing",   "storeInfo",           "telegramBot",   "baleBot",
    "instagram",     "wordpress",    "team",           "activityLogs",        "switchWorkspaceMode",
    "knowledgeBase", "contactWhatsApp", "platformSupport", "downloads",       "smsWallet",     "switchStore",
    "theme",         "language",     "logout",
};
// Catches a missing or extra name at compile time, but not two names in the wrong order.
static_assert(std::size(navIdNames) == shellNavIdCount);

// Indexed by ShellLabelId in the same way. Labels and ids are separate sets: the dashboard id, for
// one, appears with both the dashboard and the home label.
const char* const labelIdNames[] = {
    "dashboard",       "home",          "orders",          "products",      "customers",      "inbox",
    "keywordReplies",  "commentToDm",   "manualComments",  "checkout",      "menuVitrine",    "smartAssistant",
    "support",         "todos",         "stocks",          "discountCodes", "shippingMethods", "shippingLabel",
    "orderInvoice",    "storePayment",  "loyalty",         "smsMarketing",  "storeInfo",      "telegramBot",
    "baleBot",         "instagramSettings", "webStore",    "team",          "activityLogs",   "enableAllFeatures",
    "instagramOnly",   "platformSupport", "whatsAppSupport", "knowledgeBase", "downloads",    "smsWallet",
    "switchStore",     "theme",         "language",        "logout",
};
static_assert(std::size(labelIdNames) == shellLabelIdCount);

// Indexed by ShellNavSection; a section added to the enum needs its name here at the same
// position.
const char* const sectionNames[] = {"primary",        "operations", "instagram", "orderSettings",
                                    "channelSettings", "management", "contact",   "account"};

} // namespace

QString ShellLabelIdL10n::localize(ShellLabelId id, const AppLocalizations& l10n)
{
    // Here at() checks the range, so an id beyond the table throws std::out_of_range instead of
    // reading past the end.
    const auto& [fa, en] = labelTexts().at(size_t(id));
    return QString::fromUtf16(l10n.isFa() ? fa : en);
}

QString ShellNavSectionLabel::localize(ShellNavSection section, const AppLocalizations& l10n)
{
    // The switch has no default, which lets a compiler with that warning on point out a section
    // that was added without a text. The pick calls take the Persian text first and the English
    // one second.
    switch (section) {
    case Section::primary:
        return l10n.pick(QStringLiteral("فروش"), QStringLiteral("Sales"));
    case Section::operations:
        return l10n.pick(QStringLiteral("عملیات"), QStringLiteral("Operations"));
    case Section::instagram:
        return l10n.pick(QStringLiteral("اینستاگرام"), QStringLiteral("Instagram"));
    case Section::orderSettings:
        return l10n.pick(QStringLiteral("تنظیمات سفارش"), QStringLiteral("Order settings"));
    case Section::channelSettings:
        return l10n.pick(QStringLiteral("تنظیمات فروشگاه و کانال\u200cها"), QStringLiteral("Store and channel settings"));
    case Section::management:
        return l10n.pick(QStringLiteral("مدیریت"), QStringLiteral("Management"));
    case Section::contact:
        return l10n.pick(QStringLiteral("تماس با پشتیبانی"), QStringLiteral("Contact support"));
    case Section::account:
        return l10n.pick(QStringLiteral("حساب کاربری"), QStringLiteral("Account"));
    }
    // Reached only with a value that none of the cases names; the caller then gets a null string.
    return {};
}

QString ShellNavSectionLabel::localize(ShellChannelSubsection subsection, const AppLocalizations& l10n)
{
    // Any value other than shared is treated as bots, so a third subsection would need a branch
    // here and in toString.
    return subsection == Sub::shared ? l10n.pick(QStringLiteral("مشترک فروشگاه"), QStringLiteral("Shared store settings"))
                                     : l10n.pick(QStringLiteral("ربات\u200cها"), QStringLiteral("Bots"));
}

QString toString(ShellNavId id)
{
    // The name at index 1, for example, gives "ShellNavId.orders". The index isn't checked, so id
    // must be a real enumerator.
    return QStringLiteral("ShellNavId.") + QLatin1String(navIdNames[int(id)]);
}

QString toString(ShellLabelId id)
{
    return QStringLiteral("ShellLabelId.") + QLatin1String(labelIdNames[int(id)]);
}

QString toString(ShellNavSection section)
{
    return QStringLiteral("ShellNavSection.") + QLatin1String(sectionNames[int(section)]);
}

QString toString(ShellChannelSubsection subsection)
{
    return subsection == Sub::shared ? QStringLiteral("ShellChannelSubsection.shared")
                                     : QStringLiteral("ShellChannelSubsection.bots");
}

// Any mode other than instagramDm gets the full list. The returned QList shares its data with the
// static one until it is changed, so a caller's edits don't reach the original.
QList<ShellDestination> AppShellDestinations::primaryFor(WorkspaceMode mode)
{
    return mode == WorkspaceMode::instagramDm ? instagramPrimary() : fullPrimary();
}

// A manager gets eight tools in full mode and seven in Instagram-DM mode; other roles get three
// and two.
QList<ShellDestination> AppShellDestinations::instagramToolsFor(bool canManage, WorkspaceMode mode)
{
    QList<ShellDestination> out;
    for (const ShellDestination& d : instagramTools()) {
        // The inbox is a tab of its own in Instagram-DM mode.
        if (d.id == Id::inbox && mode == WorkspaceMode::instagramDm)
            continue;
        // The same role rule as appendAllowed, written out because this loop also has to skip by
        // id.
        if (!d.managerOnly || canManage)
            out.append(d);
    }
    return out;
}

// Shared entries come first, then the bots, so each subsection forms one unbroken run. A manager
// gets six entries in full mode and four in Instagram-DM mode.
QList<ShellDestination> AppShellDestinations::channelSettingsFor(bool canManage, WorkspaceMode mode)
{
    QList<ShellDestination> out;
    appendAllowed(out, sharedChannelSettings(), canManage);
    if (mode == WorkspaceMode::full)
        appendAllowed(out, botSettings(), canManage);
    return out;
}

// Joins everything outside the primary tabs into one flat list, in display order. For a manager in
// full mode that is 4 operations, 8 tools, 3 order settings, 6 channel settings and 4 management
// entries, 25 in all; without manager rights only the first three parts remain, with 4, 3 and 3.
QList<ShellDestination> AppShellDestinations::secondaryForRole(bool canManage, WorkspaceMode mode)
{
    const bool dm = mode == WorkspaceMode::instagramDm;
    QList<ShellDestination> out;
    // Customers is a tab of its own in full mode.
    if (dm)
        out.append(operationsCustomers);
    appendAllowed(out, operations(), canManage);
    out.append(instagramToolsFor(canManage, mode));
    out.append(orderSettings());
    out.append(channelSettingsFor(canManage, mode));
    // Each mode offers the switch to the other one, and the web store entry appears in full mode
    // only.
    if (dm) {
        appendAllowed(out, {team, activityLogs, toAllFeatures}, canManage);
    } else {
        appendAllowed(out, {webStore, team, activityLogs}, canManage);
        if (canManage)
            out.append(toInstagramOnly);
    }
    return out;
}

QList<ShellDestination> AppShellDestinations::contact()
{
    return contactList();
}

QList<ShellDestination> AppShellDestinations::accountFor(bool canManage)
{
    QList<ShellDestination> out;
    appendAllowed(out, accountList(), canManage);
    return out;
}

// A manager gets seven groups. Other roles get five, because their channel settings are empty and
// management is skipped.
QList<ShellNavGroup> AppShellDestinations::groupsFor(bool canManage, WorkspaceMode mode)
{
    const QList<ShellDestination> secondary = secondaryForRole(canManage, mode);
    QList<ShellNavGroup> groups;
    // This list sets the order of the groups. Section::primary is left out, as primaryFor serves
    // those entries.
    for (const Section section : {Section::operations, Section::instagram, Section::orderSettings,
                                  Section::channelSettings, Section::management}) {
        // Every management entry is manager-only today, so the group would be empty anyway; this
        // test keeps it hidden even if an entry open to all roles joins the section.
        if (section == Section::management && !canManage)
            continue;
        ShellNavGroup group{section, ofSection(secondary, section)};
        if (!group.destinations.isEmpty())
            groups.append(std::move(group));
    }
    // Contact and account aren't part of the secondary list, so they are added here, after the
    // other groups and without the test for emptiness.
    groups.append(ShellNavGroup{Section::contact, contact()});
    groups.append(ShellNavGroup{Section::account, accountFor(canManage)});
    return groups;
}

// The index holds for the given mode only: orders is at 1 in full mode and at 2 in Instagram-DM
// mode. An id without a tab in that mode, such as customers in Instagram-DM mode, gives nullopt,
// so the caller must look it up again when the mode changes.
std::optional<int> AppShellDestinations::primaryIndexOf(ShellNavId id, WorkspaceMode mode)
{
    const QList<ShellDestination> primary = primaryFor(mode);
    for (int i = 0; i < primary.size(); ++i) {
        if (primary[i].id == id)
            return i;
    }
    return std::nullopt;
}

} // namespace orvanta::shell
