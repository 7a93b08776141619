#pragma once

#include "core/json.h"
#include "core/session/workspace_mode.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace orvanta {

class SessionState;

// Every page or sheet that one area opens in another. An area registers what
// it builds (from its own folder); the root assembles the registrations at
// start. A route nobody registered is simply absent: entries and buttons that
// lead to it stay hidden.
enum class RouteId {
    // Homes and primary tabs.
    dashboard,
    instagramHome,
    orders,
    products,
    customers,
    inbox,
    // Menu destinations.
    discountCodes,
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
    shippingLabelSettings,
    invoiceSettings,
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
    platformSupport,
    downloads,
    smsWallet,
    // Targets of links and buttons.
    productForm,
    productImport,
    categories,
    orderDetail,
    orderForm,
    customerDetail,
    platformTicketDetail,
    briefing,
    channelsHub,
    quickSetup,
    telegramConnect,
    baleConnect,
    instagramConnect,
    // The bots' settings pages; RouteArgs::bale picks the Bale bot's own settings.
    telegramLock,
    telegramMenu,
    telegramHome,
    telegramSupport,
    telegramKeyboard,
    telegramPayment,
    telegramNotifications,
    telegramBroadcast,
    telegramTexts,
    baleSettings,
    baleSafir,
    // Sheets.
    printInvoices,
    printLabels,
    barcodeScanner,
    composeChannelPost,
    // Labels of variants: `record` is the list of lines (BarcodePrintItem's keys).
    barcodeLabels,
    // The store's FAQ knowledge base (from the assistant's and the bots' support settings).
    faqAdmin,
    // The barcode lookup page (RouteArgs::name titles it); completes with a
    // BarcodeLookupResult, or nothing when it is closed.
    barcodeLookup,
    // Cards the home pages embed: the quick-setup reminder (onSessionChanged:
    // its change callback) and the first-sale checklist (`record`: the
    // summary's "first_sale").
    quickSetupCard,
    firstSaleCard,
    // One Instagram chat on a page of its own (`id`: the conversation).
    conversationDetail,
};

// What a page or sheet may be built with; each registration reads what its
// constructor takes.
// A primary tab's page keeps what it opens on (its period, its section) in
// this property; the shell gives it back as RouteArgs::section when it builds
// the tab again for a new language or theme.
inline constexpr char shellSectionProperty[] = "shellSection";

struct RouteArgs
{
    SessionState* session = nullptr;
    // The parent of a sheet, and the widget whose navigator a page is pushed on.
    QWidget* context = nullptr;
    WorkspaceMode mode = WorkspaceMode::full;
    // A primary tab under the shell's own app bar.
    bool embedded = false;
    // The record id of a link or a button (order, customer, ticket, briefing …).
    qint64 id = 0;
    QList<qint64> ids;
    // The orders list narrowed to one customer.
    std::optional<qint64> customerId;
    // The inbox chat an order is made from (the order form reads its suggestions).
    std::optional<qint64> conversationId;
    // A record the page or sheet starts from (an order to prefill a print sheet).
    std::optional<Json> record;
    // A section or tab to open on ("wordpress" for the channels hub …).
    QString section;
    // A name the page titles itself with (the member of an activity log).
    QString name;
    // A bot settings page for the Bale bot rather than the Telegram bot.
    bool bale = false;
    // For the Instagram home: its inbox chip.
    std::function<void()> onOpenInbox;
    // Quick setup: whether the user asked to go on with it.
    bool resume = false;
    // Called after the page changed the session (a store made or chosen).
    std::function<void()> onSessionChanged;
};

struct RouteEntry
{
    RouteId id;
    // Set when the entry applies in one workspace mode only.
    std::optional<WorkspaceMode> onlyIn;
    // Builds a page to show as a tab or to push.
    std::function<QWidget*(const RouteArgs&)> page;
    // Opens a sheet or dialog and completes with its result (a print sheet …);
    // used when `page` is empty.
    std::function<QCoro::Task<QVariant>(RouteArgs)> sheet;
};

class Routes final
{
public:
    Routes() = delete;

    static void add(RouteEntry entry);
    static void addPage(RouteId id, std::function<QWidget*(const RouteArgs&)> page,
                        std::optional<WorkspaceMode> onlyIn = std::nullopt);
    static void addSheet(RouteId id, std::function<QCoro::Task<QVariant>(RouteArgs)> sheet);

    static const RouteEntry* find(RouteId id, WorkspaceMode mode = WorkspaceMode::full);
    static bool has(RouteId id, WorkspaceMode mode = WorkspaceMode::full) { return find(id, mode) != nullptr; }

    // The page of a registered page route; nullptr otherwise. The page
    // carries recordKey(id, args.id) as recordKeyProperty, so the page of a
    // record can be found on the stack (Navigator::pageFor).
    static QWidget* build(RouteId id, const RouteArgs& args);
    static QString recordKey(RouteId id, qint64 recordId);
    static constexpr const char* recordKeyProperty = "orvantaRecordKey";
    // Pushes the page on the context's navigator (or opens the sheet) and
    // completes with its result; an empty result when nothing is registered.
    static QCoro::Task<QVariant> open(RouteId id, RouteArgs args);

    // Forgets every registration (tests start from a known table).
    static void clear();
    static QList<RouteEntry> entries();
    static void setEntries(QList<RouteEntry> entries);
};

// Restores the registrations of before when it goes (tests).
class ScopedRoutes final
{
public:
    explicit ScopedRoutes(QList<RouteEntry> entries = {});
    ~ScopedRoutes();
    ScopedRoutes(const ScopedRoutes&) = delete;
    ScopedRoutes& operator=(const ScopedRoutes&) = delete;

private:
    QList<RouteEntry> m_saved;
};

} // namespace orvanta
