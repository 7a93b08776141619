#pragma once

#include "core/api/api_exception.h"
#include "core/async/owned_task.h"
#include "core/deeplink/deep_link_action.h"
#include "core/session/workspace_mode.h"
#include "core/widgets/app_bar.h"
#include "features/shell/shell_destinations.h"
#include "features/shell/shell_nav_menu.h"
#include "features/shell/shell_pages.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace orvanta {
class PageActions;
class LocaleController;
class SessionState;
class ThemeController;
} // namespace orvanta

namespace orvanta::shell {

struct NewStoreRequest;

// The signed-in shell: primary tabs, menu and every page reached from it.
// Calls onSessionChanged after a change of the session that the root must
// see (sign-out).
//
// Narrow windows (below 600, or without a store at any width) get an app bar
// with a menu button, a drawer and a bottom bar; wide ones a side bar of 228
// (268 from 1024). Only the selected tab's page lives: switching tabs drops
// the previous one. A store or workspace-mode change lands on the first tab.
class ShellPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellPage)

public:
    ShellPage(SessionState& session, ThemeController& theme, LocaleController& locale,
              std::function<void()> onSessionChanged, QWidget* parent = nullptr);
    ~ShellPage() override;

    // The selected primary tab, kept across a rebuild after a sign-in change.
    int currentTab() const { return m_tabIndex; }
    void setCurrentTab(int tab);
    // After a language or theme change: the frame and the tab's page are built
    // again in the new texts and colours; the shell's state stays, and so do
    // the pages pushed over it (the root tells those itself).
    void refreshAppearance();

    // The one entry for every navigation request: menus, bars, the Instagram
    // home's inbox chip and deep links.
    void handleNav(ShellNavId id);
    void handleDeepLinkAction(const DeepLinkAction& action);

    bool hasStore() const;
    WorkspaceMode workspaceMode() const;
    bool canManage() const;
    QList<ShellDestination> primaryDestinations() const;
    int safePrimaryIndex() const;
    bool isWideLayout() const { return m_wide; }
    bool isQuickSetupOpen() const;
    // A store is being chosen or made, or the workspace mode switched.
    bool isSessionBusy() const;

    // What is on screen (nullptr when the layout has none).
    AppBar* appBar() const { return m_appBar; }
    AppShellSidebar* sidebar() const { return m_sidebar; }
    QWidget* bottomBar() const { return m_bottomBar; }
    QPushButton* productFab() const { return m_fab; }
    QToolButton* menuButton() const { return m_menuButton; }
    QToolButton* languageButton() const { return m_languageButton; }
    QToolButton* storeButton() const { return m_storeButton; }
    // The page of the selected tab, or the empty state without a store.
    QWidget* bodyPage() const { return m_bodyPage; }
    AppShellDrawer* drawer() const;
    void openDrawer();
    void closeDrawer();

    // The operations of the menu; each returns when it is done. The menu
    // starts them through launch(), which reports what they do not handle.
    OwnedTask<> switchStore();
    OwnedTask<> createStore();
    OwnedTask<> confirmSwitchWorkspaceMode();
    OwnedTask<> showThemeMenu();
    OwnedTask<> openProductForm();
    OwnedTask<> logout();
    // Opens the quick-setup wizard when the user or store still needs setup.
    OwnedTask<> maybeStartQuickSetup(bool resume = false);

signals:
    // After every rebuild of the frame.
    void rebuilt();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct BodyKey
    {
        QString store;
        WorkspaceMode mode = WorkspaceMode::full;
        int tab = -1;
        bool operator==(const BodyKey&) const = default;
    };

    // Still the shown home: neither disposed nor replaced on the navigator.
    bool isMounted() const;
    QString currentStoreKey() const;
    RouteArgs pageArgs(bool embedded, qint64 id = 0);

    void rebuild();
    QWidget* bodyForState();
    QWidget* buildBodyPage();
    QWidget* buildWide(QWidget* body);
    QWidget* buildNarrow(QWidget* body);
    AppBar* buildAppBar(bool wide);
    QWidget* buildBottomBar();
    QPushButton* buildFab();
    void selectTab(int index);
    // Starts an operation from a button, a menu entry or a link.
    void start(OwnedTask<> operation, const QString& what);
    // A callback for a page that may outlive the shell: it does nothing once
    // the shell is gone or replaced.
    std::function<void()> whileMounted(std::function<void(ShellPage&)> call);

    // Opens a menu entry's or a link's route; false when nobody registered it.
    bool openFromTable(ShellNavId id, const QString& framedTitle = {});
    bool openRoute(RouteId route, qint64 id = 0, const QString& framedTitle = {});
    void push(QWidget* page);
    QWidget* framed(QWidget* page, const QString& title) const;
    void showSnack(const QString& text);
    QString destinationLabel(ShellLabelId id) const;
    OwnedTask<> openSupportLink(QUrl url, QString label);
    OwnedTask<std::optional<ApiException>> submitNewStore(NewStoreRequest request);
    // One change of the session at a time (a store chosen or made, the mode
    // switched); the busy flag clears however it ends. Completes with the
    // backend's refusal, if any; anything else goes on to the caller.
    OwnedTask<std::optional<ApiException>> changeSession(std::function<QCoro::Task<>()> change);
    // After a store or mode change: the failure as a snack bar, or the first tab of the new shell.
    bool finishSessionChange(const std::optional<QString>& failure);

    void afterFirstFrame();
    void handlePendingDeepLink();
    void onDeepLinkPublished(const DeepLinkAction& action);
    // Links wait in a queue that keeps the latest of each kind and are
    // handled one per turn of the event loop.
    void queueDeepLink(const DeepLinkAction& action);
    void scheduleNextDeepLink();
    void handleNextDeepLink();
    // A link's page: the one already open for the record comes to the front.
    bool openLinkRoute(RouteId route, qint64 id, const QString& framedTitle = {});
    bool bringToFront(std::optional<RouteId> route, qint64 id);

    // Hook of the quick-setup wizard (onboarding): loads the setup status,
    // decides with it whether to open the wizard (resume: whether there is
    // still something to show; otherwise whether it should open by itself),
    // pushes it and returns once it is closed. Returns whether it was shown.
    OwnedTask<bool> runQuickSetupWizard(bool resume);

    SessionState& m_session;
    ThemeController& m_theme;
    LocaleController& m_locale;
    std::function<void()> m_onSessionChanged;

    int m_tabIndex = 0;
    QString m_shownStoreKey;
    WorkspaceMode m_shownMode = WorkspaceMode::full;
    // One change of the session at a time, and one wizard.
    PageActions* m_sessionActions = nullptr;
    PageActions* m_wizard = nullptr;
    bool m_disposing = false;
    bool m_built = false;
    bool m_firstShown = false;
    bool m_wide = false;
    // A link taken as pending right after the first frame; its copy on the
    // stream, when one is still on its way, is not handled twice.
    std::optional<DeepLinkAction> m_takenPending;
    // Links not handled yet, one per kind, the oldest first.
    QList<DeepLinkAction> m_links;
    bool m_linkTurnQueued = false;
    // A sheet a link opened (a briefing) is on screen: the next one waits for it.
    bool m_linkSheetOpen = false;

    QVBoxLayout* m_layout;
    QPointer<QWidget> m_frame;
    QPointer<QWidget> m_bodyPage;
    // What the tab page opened on, handed back when it is built again.
    QString m_carriedSection;
    BodyKey m_bodyKey;
    QPointer<AppBar> m_appBar;
    QPointer<AppShellSidebar> m_sidebar;
    QPointer<QWidget> m_bottomBar;
    QPointer<QPushButton> m_fab;
    QPointer<QToolButton> m_menuButton;
    QPointer<QToolButton> m_languageButton;
    QPointer<QToolButton> m_storeButton;
    QPointer<QWidget> m_drawerOverlay;
};

} // namespace orvanta::shell
