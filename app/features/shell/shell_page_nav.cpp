// The shell's navigation: menu entries, routes of other areas and deep links.

#include "features/shell/shell_page.h"

#include "config/app_config.h"
#include "core/async/launch.h"
#include "core/deeplink/deep_link_coordinator.h"
#include "core/widgets/app_context.h"
#include "core/l10n/locale_controller.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/language_sheet.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"

#include <QTimer>

#include <algorithm>

namespace orvanta::shell {

namespace {

// A link to a tab shows it: the pages over the home go, each as its back
// would take it, so one holding something typed asks first (and, kept,
// keeps those under it).
void leavePagesAbove(Navigator* navigator, const QWidget* home)
{
    while (navigator && navigator->canPop() && !navigator->isCurrent(home)) {
        QWidget* top = navigator->currentPage();
        if (!navigator->leave(top) || navigator->currentPage() == top)
            return;
    }
}

QString couldNotOpen(const QString& label)
{
    return AppLocalizations::current().pick(QStringLiteral("باز کردن ") + label + QStringLiteral(" ممکن نشد"),
                                            QStringLiteral("Could not open ") + label);
}

} // namespace

// ---- Navigation -------------------------------------------------------------

void ShellPage::handleNav(ShellNavId id)
{
    const WorkspaceMode mode = workspaceMode();
    if (const std::optional<int> index = AppShellDestinations::primaryIndexOf(id, mode)) {
        selectTab(*index);
        return;
    }
    switch (id) {
    case ShellNavId::switchWorkspaceMode:
        start(confirmSwitchWorkspaceMode(), QStringLiteral("switch the workspace mode"));
        return;
    case ShellNavId::knowledgeBase:
        start(openSupportLink(AppConfig::knowledgeBaseUri(), destinationLabel(ShellLabelId::knowledgeBase)),
              QStringLiteral("open the knowledge base"));
        return;
    case ShellNavId::contactWhatsApp:
        start(openSupportLink(AppConfig::supportWhatsAppUri(), destinationLabel(ShellLabelId::whatsAppSupport)),
              QStringLiteral("open WhatsApp support"));
        return;
    case ShellNavId::switchStore:
        start(switchStore(), QStringLiteral("switch the store"));
        return;
    case ShellNavId::theme:
        start(showThemeMenu(), QStringLiteral("theme"));
        return;
    case ShellNavId::language:
        launch(this, showLanguageSheet(this, m_locale), {.context = QStringLiteral("shell: language")});
        return;
    case ShellNavId::logout:
        start(logout(), QStringLiteral("sign out"));
        return;
    case ShellNavId::stocks:
        // Pages without an app bar of their own get one with their menu label.
        openFromTable(id, destinationLabel(ShellLabelId::stocks));
        return;
    case ShellNavId::customers:
        // Reached here in Instagram-DM mode only: in full mode it is a tab.
        openFromTable(id, destinationLabel(ShellLabelId::customers));
        return;
    default:
        openFromTable(id);
        return;
    }
}

bool ShellPage::openFromTable(ShellNavId id, const QString& framedTitle)
{
    const std::optional<RouteId> route = ShellPages::routeOf(id, workspaceMode());
    return route && openRoute(*route, 0, framedTitle);
}

bool ShellPage::openRoute(RouteId route, qint64 id, const QString& framedTitle)
{
    const RouteEntry* entry = Routes::find(route, workspaceMode());
    if (!entry)
        return false;
    const RouteArgs args = pageArgs(false, id);
    if (!entry->page) {
        launch(this, entry->sheet(args), {.context = QStringLiteral("shell sheet")});
        return true;
    }
    QWidget* page = Routes::build(route, args);
    if (!page)
        return false;
    push(framedTitle.isEmpty() ? page : framed(page, framedTitle));
    return true;
}

void ShellPage::push(QWidget* page)
{
    if (Navigator* navigator = AppContext::of(this).navigator()) {
        // Nobody waits for what the page closes with.
        launch(this, navigator->push(page), {.context = QStringLiteral("shell: open a page")});
        return;
    }
    delete page;
}

QWidget* ShellPage::framed(QWidget* page, const QString& title) const
{
    auto* bar = new AppBar(title);
    bar->showBackButton();
    auto* scaffold = new AppScaffold(new AppContentFrame(page, 1280), bar);
    scaffold->setObjectName(QStringLiteral("shellFramedPage"));
    return scaffold;
}

void ShellPage::showSnack(const QString& text)
{
    if (SnackBarHost* host = AppContext::of(this).snackBars())
        host->show(text);
}

OwnedTask<> ShellPage::openSupportLink(QUrl url, QString label)
{
    const bool opened = co_await openExternalUrl(url);
    if (opened || !isMounted())
        co_return;
    showSnack(couldNotOpen(label));
}

// ---- Deep links -------------------------------------------------------------

void ShellPage::afterFirstFrame()
{
    if (!isMounted())
        return;
    start(maybeStartQuickSetup(false), QStringLiteral("quick setup"));
    handlePendingDeepLink();
}

void ShellPage::handlePendingDeepLink()
{
    std::optional<DeepLinkAction> action = DeepLinkCoordinator::instance()->consumePending();
    if (!action)
        return;
    // Its copy may still be on its way through the stream: that one is skipped
    // until the events already queued have run.
    m_takenPending = action;
    QTimer::singleShot(0, this, [this] { m_takenPending.reset(); });
    handleDeepLinkAction(*action);
}

void ShellPage::onDeepLinkPublished(const DeepLinkAction& action)
{
    // A shell on its way out leaves the link pending for the next one.
    if (!isMounted())
        return;
    if (m_takenPending && *m_takenPending == action) {
        m_takenPending.reset();
        return;
    }
    // Taken here, so a shell built later (after a sign-out and in) does not open it again.
    DeepLinkCoordinator* coordinator = DeepLinkCoordinator::instance();
    if (coordinator->pending() && *coordinator->pending() == action)
        coordinator->consumePending();
    queueDeepLink(action);
}

void ShellPage::queueDeepLink(const DeepLinkAction& action)
{
    // A burst (a script, a stuck key) keeps the latest link of each kind.
    m_links.removeIf([&action](const DeepLinkAction& waiting) { return waiting.kind() == action.kind(); });
    m_links.append(action);
    scheduleNextDeepLink();
}

void ShellPage::scheduleNextDeepLink()
{
    if (m_linkTurnQueued || m_links.isEmpty())
        return;
    m_linkTurnQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_linkTurnQueued = false;
        handleNextDeepLink();
    });
}

void ShellPage::handleNextDeepLink()
{
    if (!isMounted())
        return;
    // A briefing waits while the sheet of another one is open.
    const auto ready = std::find_if(m_links.begin(), m_links.end(), [this](const DeepLinkAction& link) {
        return !(m_linkSheetOpen && link.kind() == DeepLinkAction::Kind::Briefing);
    });
    if (ready == m_links.end())
        return;
    const DeepLinkAction action = *ready;
    m_links.erase(ready);
    handleDeepLinkAction(action);
    scheduleNextDeepLink();
}

bool ShellPage::bringToFront(std::optional<RouteId> route, qint64 id)
{
    Navigator* navigator = AppContext::of(this).navigator();
    if (!route || !navigator)
        return false;
    QWidget* open = navigator->pageFor(Routes::recordKey(*route, id));
    return open && navigator->bringToFront(open);
}

bool ShellPage::openLinkRoute(RouteId route, qint64 id, const QString& framedTitle)
{
    if (bringToFront(route, id))
        return true;
    const RouteEntry* entry = Routes::find(route, workspaceMode());
    if (entry && !entry->page) {
        // One sheet of a link at a time; the link that waits is taken when it closes.
        m_linkSheetOpen = true;
        launch(this, entry->sheet(pageArgs(false, id)),
               {.context = QStringLiteral("shell: a link's sheet"), .finally = [this] {
                    m_linkSheetOpen = false;
                    scheduleNextDeepLink();
                }});
        return true;
    }
    return openRoute(route, id, framedTitle);
}

void ShellPage::handleDeepLinkAction(const DeepLinkAction& action)
{
    if (!isMounted())
        return;
    const WorkspaceMode mode = workspaceMode();
    switch (action.kind()) {
    case DeepLinkAction::Kind::Inbox:
        // The conversation is not opened: the inbox shows its list.
        if (ShellPages::has(ShellNavId::inbox, mode) && !bringToFront(ShellPages::routeOf(ShellNavId::inbox, mode), 0)) {
            handleNav(ShellNavId::inbox);
            if (AppShellDestinations::primaryIndexOf(ShellNavId::inbox, mode))
                leavePagesAbove(AppContext::of(this).navigator(), this);
        }
        return;
    case DeepLinkAction::Kind::Order:
        openLinkRoute(RouteId::orderDetail, action.as<OrderDeepLinkAction>()->orderId());
        return;
    case DeepLinkAction::Kind::PlatformTicket:
        openLinkRoute(RouteId::platformTicketDetail, action.as<PlatformTicketDeepLinkAction>()->ticketId());
        return;
    case DeepLinkAction::Kind::Billing:
        // Whatever tab it names, and for any role.
        if (ShellPages::has(ShellNavId::smsWallet, mode)
            && !bringToFront(ShellPages::routeOf(ShellNavId::smsWallet, mode), 0))
            handleNav(ShellNavId::smsWallet);
        return;
    case DeepLinkAction::Kind::Briefing:
        openLinkRoute(RouteId::briefing, action.as<BriefingDeepLinkAction>()->briefingId());
        return;
    }
}

} // namespace orvanta::shell
