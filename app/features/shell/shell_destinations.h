#pragma once

#include "core/session/workspace_mode.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvanta {
class AppLocalizations;
} // namespace orvanta

namespace orvanta::shell {

// Every place a signed-in user can go from the shell, in menu order.
enum class ShellNavId {
    dashboard,
    orders,
    products,
    discountCodes,
    customers,
    inbox,
    dmAutomation,
    commentToDm,
    manualComments,
    selfServeCheckout,
    instagramEngage,
    smartAssistant,
    support,
    todos,
    stocks,
    shippingMethods,
    shippingLabel,
    orderInvoice,
    storePayment,
    loyalty,
    smsMarketing,
    storeInfo,
    telegramBot,
    baleBot,
    instagram,
    wordpress,
    team,
    activityLogs,
    switchWorkspaceMode,
    knowledgeBase,
    contactWhatsApp,
    platformSupport,
    downloads,
    smsWallet,
    switchStore,
    theme,
    language,
    logout,
};
inline constexpr int shellNavIdCount = int(ShellNavId::logout) + 1;

// The label of a menu entry.
enum class ShellLabelId {
    dashboard,
    home,
    orders,
    products,
    customers,
    inbox,
    keywordReplies,
    commentToDm,
    manualComments,
    checkout,
    menuVitrine,
    smartAssistant,
    support,
    todos,
    stocks,
    discountCodes,
    shippingMethods,
    shippingLabel,
    orderInvoice,
    storePayment,
    loyalty,
    smsMarketing,
    storeInfo,
    telegramBot,
    baleBot,
    instagramSettings,
    webStore,
    team,
    activityLogs,
    enableAllFeatures,
    instagramOnly,
    platformSupport,
    whatsAppSupport,
    knowledgeBase,
    downloads,
    smsWallet,
    switchStore,
    theme,
    language,
    logout,
};
inline constexpr int shellLabelIdCount = int(ShellLabelId::logout) + 1;

enum class ShellNavSection { primary, operations, instagram, orderSettings, channelSettings, management, contact, account };

// Captions inside the channel-settings section.
enum class ShellChannelSubsection { shared, bots };

struct ShellLabelIdL10n
{
    // The Persian text for Persian texts, the English one otherwise.
    static QString localize(ShellLabelId id, const AppLocalizations& l10n);
};

struct ShellNavSectionLabel
{
    static QString localize(ShellNavSection section, const AppLocalizations& l10n);
    static QString localize(ShellChannelSubsection subsection, const AppLocalizations& l10n);
};

// "ShellNavId.inbox" and so on.
QString toString(ShellNavId id);
QString toString(ShellLabelId id);
QString toString(ShellNavSection section);
QString toString(ShellChannelSubsection subsection);

// One menu entry; every destination is a constant.
struct ShellDestination
{
    ShellNavId id;
    ShellLabelId labelId;
    const char* icon; // Material icon name
    ShellNavSection section;
    std::optional<ShellChannelSubsection> subsection;
    bool managerOnly;
    bool primary;

    QString labelOf(const AppLocalizations& l10n) const { return ShellLabelIdL10n::localize(labelId, l10n); }
    QString iconName() const { return QString::fromLatin1(icon); }
    bool operator==(const ShellDestination& other) const = default;
};

// One titled group of a menu.
struct ShellNavGroup
{
    ShellNavSection section;
    QList<ShellDestination> destinations;
};

// The menu's contents by role and workspace mode.
struct AppShellDestinations
{
    // The primary tabs: full mode dashboard, orders, products, customers;
    // Instagram-DM mode home, inbox, orders, products.
    static QList<ShellDestination> primaryFor(WorkspaceMode mode);
    // Every non-primary entry of the operations, instagram, order-settings,
    // channel-settings and management sections the role may see in the mode.
    static QList<ShellDestination> secondaryForRole(bool canManage, WorkspaceMode mode);
    static QList<ShellDestination> channelSettingsFor(bool canManage, WorkspaceMode mode);
    static QList<ShellDestination> instagramToolsFor(bool canManage, WorkspaceMode mode);
    static QList<ShellDestination> contact();
    static QList<ShellDestination> accountFor(bool canManage);
    // The groups both menus show below the primary list, in order; empty
    // groups and, for non-managers, the management group are left out.
    static QList<ShellNavGroup> groupsFor(bool canManage, WorkspaceMode mode);

    // Whether the id is a tab of the mode (its index, or none).
    static std::optional<int> primaryIndexOf(ShellNavId id, WorkspaceMode mode);
};

} // namespace orvanta::shell
