// The shell's navigation: menu entries, routes of other areas and deep links.

#include "features/shell/shell_page.h"

#include "config/app_config.h"
#include "core/async/launch.h"
#include "core/deeplink/deep_link_coordinator.h"
#include "core/extensions/app_context.h"
#include "core/l10n/locale_controller.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/language_sheet.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"

#include <QTimer>

namespace orvanta {

namespace {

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
    QWidget* page = entry->page(args);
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
    // Handled here, so a shell built later (after a sign-out and in) does not open it again.
    DeepLinkCoordinator* coordinator = DeepLinkCoordinator::instance();
    if (coordinator->pending() && *coordinator->pending() == action)
        coordinator->consumePending();
    handleDeepLinkAction(action);
}

void ShellPage::handleDeepLinkAction(const DeepLinkAction& action)
{
    if (!isMounted())
        return;
    const WorkspaceMode mode = workspaceMode();
    switch (action.kind()) {
    case DeepLinkAction::Kind::Inbox:
        // The conversation is not opened: the inbox shows its list.
        if (ShellPages::has(ShellNavId::inbox, mode))
            handleNav(ShellNavId::inbox);
        return;
    case DeepLinkAction::Kind::Order:
        openRoute(RouteId::orderDetail, action.as<OrderDeepLinkAction>()->orderId());
        return;
    case DeepLinkAction::Kind::PlatformTicket:
        openRoute(RouteId::platformTicketDetail, action.as<PlatformTicketDeepLinkAction>()->ticketId());
        return;
    case DeepLinkAction::Kind::Billing:
        // Whatever tab it names, and for any role.
        if (ShellPages::has(ShellNavId::smsWallet, mode))
            handleNav(ShellNavId::smsWallet);
        return;
    case DeepLinkAction::Kind::Briefing:
        openRoute(RouteId::briefing, action.as<BriefingDeepLinkAction>()->briefingId());
        return;
    }
}

} // namespace orvanta
