/*
 * Draws the signed-in home from the session's current store, the tab index and the window width.
 * Tab, width and appearance changes go through rebuild(), which closes the drawer, picks the tab,
 * gets its page and wraps it in a new wide or narrow frame. The page is keyed by store, mode and
 * tab apart from the frame, so a new frame can take over a living page. Clicks in the frame lead
 * to selectTab(), handleNav(), the drawer or a coroutine run by start(). Replaced widgets are
 * hidden and deleted later, since a click handler inside them may still be running.
 */
#include "features/shell/shell_page.h"

#include "core/async/launch.h"
#include "core/deeplink/deep_link_coordinator.h"
#include "core/widgets/app_context.h"
#include "core/session/session_state.h"
#include "core/session/store_roles.h"
#include "core/utils/heap_trim.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/ui.h"
#include "core/widgets/width_class_watcher.h"
#include "features/shell/shell_drawer_overlay.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include <algorithm>

namespace orvanta::shell {

namespace {

// The row inside keeps 6 above and 8 below, which leaves 58 for an item.
constexpr int bottomBarHeight = 72;

QToolButton* barButton(const QString& icon, const QString& tooltip, const char* name, QWidget* parent)
{
    QToolButton* button = ui::iconButton(icon, tooltip, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIconSize(QSize(24, 24));
    return button;
}

// Empty for no store and "?" for a store without an id, so those two differ as well. The id is
// taken as JSON text: the number 7 gives 7, while the string "7" keeps its quotes and counts as
// another store.
QString storeKeyOf(const Json& store)
{
    if (!store.is_object())
        return {};
    const auto it = store.find("id");
    // Any id, integer or not, tells one store from another.
    return it == store.end() ? QStringLiteral("?") : QString::fromStdString(it->dump());
}

} // namespace

// Builds no frame yet: that waits for the first showEvent(), and until then m_built keeps the
// other triggers from building one.
ShellPage::ShellPage(SessionState& session, ThemeController& theme, LocaleController& locale,
                     std::function<void()> onSessionChanged, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_theme(theme)
    , m_locale(locale)
    , m_onSessionChanged(std::move(onSessionChanged))
    , m_layout(new QVBoxLayout(this))
{
    // Two separate holders, so that an open wizard does not make isSessionBusy() true, nor a store
    // change isQuickSetupOpen().
    m_sessionActions = new PageActions(this);
    m_wizard = new PageActions(this);
    setObjectName(QStringLiteral("shellPage"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The tab that the root hands over after a rebuild is kept: the store
    // shown now is the one it belongs to.
    m_shownStoreKey = currentStoreKey();
    // Key and mode are both seeded: rebuild() compares them with the session, and a default left
    // in either could send the first build back to tab 0.
    m_shownMode = workspaceMode();

    auto* watcher = new WidthClassWatcher(this);
    connect(watcher, &WidthClassWatcher::changed, this, [this] {
        if (m_built)
            rebuild();
    });
    connect(DeepLinkCoordinator::instance(), &DeepLinkCoordinator::actionPublished, this,
            [this](const DeepLinkAction& action) { onDeepLinkPublished(action); });
}

ShellPage::~ShellPage()
{
    // From here isMounted() answers false, so a guarded callback no longer touches the shell.
    m_disposing = true;
}

// The index is stored as given; safePrimaryIndex() fits it to the tabs when it is read. Before the
// first show nothing is built, and if the store or mode has changed meanwhile, rebuild() puts the
// tab back to 0.
void ShellPage::setCurrentTab(int tab)
{
    m_tabIndex = tab;
    if (m_built)
        rebuild();
}

// Dropping the page is what forces new texts and colours: with the store, mode and tab unchanged,
// bodyForState() would otherwise hand the old page back.
void ShellPage::refreshAppearance()
{
    if (m_bodyPage) {
        // Read while the page still exists; buildBodyPage() passes it to the successor. A page
        // without the property gives an empty section.
        m_carriedSection = m_bodyPage->property(shellSectionProperty).toString();
        m_bodyPage->hide();
        m_bodyPage->deleteLater();
        // A QPointer clears itself only once the object is destroyed, and deleteLater() puts that
        // off. Left set, it would let rebuild() reuse a page about to go.
        m_bodyPage = nullptr;
    }
    if (m_built)
        rebuild();
}

bool ShellPage::isMounted() const
{
    if (m_disposing)
        return false;
    // Replaced on the navigator (a sign-out): it only
    // waits to be deleted.
    if (const auto* navigator = qobject_cast<const Navigator*>(parentWidget()))
        return navigator->indexOf(const_cast<ShellPage*>(this)) >= 0;
    // Under a parent that is no Navigator, or under none, a shell that is not being destroyed
    // counts as mounted.
    return true;
}

bool ShellPage::hasStore() const
{
    return m_session.currentStore().is_object();
}

WorkspaceMode ShellPage::workspaceMode() const
{
    return StoreWorkspaceMode::workspaceMode(m_session.currentStore());
}

bool ShellPage::canManage() const
{
    return StoreRoles::canManage(m_session.currentStore());
}

QList<ShellDestination> ShellPage::primaryDestinations() const
{
    return AppShellDestinations::primaryFor(workspaceMode());
}

// Fits the index to the tabs without changing m_tabIndex: with 5 tabs, 7 gives 4 and -1 gives 0.
// The empty list is handled apart, because std::clamp must not get an upper bound of -1.
int ShellPage::safePrimaryIndex() const
{
    const int count = int(primaryDestinations().size());
    return count == 0 ? 0 : std::clamp(m_tabIndex, 0, count - 1);
}

QString ShellPage::currentStoreKey() const
{
    return storeKeyOf(m_session.currentStore());
}

// Arguments for a tab's page (embedded) or one pushed over the shell. The mode is a snapshot; a
// tab page built for another mode gets fresh ones, as the mode is part of its key. The inbox
// callback is guarded, since a pushed page may still call it after the shell was replaced.
RouteArgs ShellPage::pageArgs(bool embedded, qint64 id)
{
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    args.mode = workspaceMode();
    args.embedded = embedded;
    args.onOpenInbox = whileMounted([](ShellPage& shell) { shell.handleNav(ShellNavId::inbox); });
    args.id = id;
    return args;
}

QString ShellPage::destinationLabel(ShellLabelId id) const
{
    return ShellLabelIdL10n::localize(id, AppContext::of(this).l10n());
}

// Both steps happen once: later shows find the frame built and m_firstShown set.
void ShellPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_built)
        rebuild();
    if (!m_firstShown) {
        m_firstShown = true;
        // A zero timer runs after this event has returned to the event loop, and not at all if the
        // shell is destroyed first.
        QTimer::singleShot(0, this, [this] { afterFirstFrame(); });
    }
}

void ShellPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only openDrawer() stores an overlay here, so the cast holds. The overlay is not in m_layout
    // and has to be placed again by hand.
    if (auto* overlay = static_cast<ShellDrawerOverlay*>(m_drawerOverlay.data()))
        overlay->place();
}

// ---- Layout -----------------------------------------------------------------

void ShellPage::rebuild()
{
    // The drawer goes first: its name, role and entries were fixed for the store and mode it was
    // opened with.
    closeDrawer();
    // A store or mode change lands on the first tab.
    const QString storeKey = currentStoreKey();
    const WorkspaceMode mode = workspaceMode();
    // Settled before the body is fetched, because the tab index is part of the page's key. Going
    // from store 7 on tab 2 to store 9 thus builds tab 0 of store 9 directly.
    if (storeKey != m_shownStoreKey || mode != m_shownMode) {
        m_shownStoreKey = storeKey;
        m_shownMode = mode;
        m_tabIndex = 0;
    }
    m_wide = hasStore() && AppBreakpoints::isExpanded(this);

    // A reused page still sits in the old frame at this point. It must move to the new one before
    // the old is deleted, since Qt deletes child widgets with their parent.
    QWidget* body = bodyForState();
    QPointer<QWidget> old = m_frame;
    // Each layout sets only the parts it has. Without this reset the accessors would go on
    // returning widgets of the old frame until it is deleted.
    m_appBar = nullptr;
    m_sidebar = nullptr;
    m_bottomBar = nullptr;
    m_fab = nullptr;
    m_menuButton = nullptr;
    m_languageButton = nullptr;
    m_storeButton = nullptr;
    m_frame = m_wide ? buildWide(body) : buildNarrow(body);
    m_layout->addWidget(m_frame);
    // The old frame may hold the button whose click led here: it goes later.
    if (old) {
        m_layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_built = true;
    // Emitted last, so listeners already find the new frame and its parts through the accessors.
    emit rebuilt();
}

// Returns the living page while store, mode and tab stay the same, so a change of width keeps what
// the user had open in it. Moving from tab 0 to tab 2 changes the key and replaces the page.
// Without a store the tab counts as -1, which no real tab has.
QWidget* ShellPage::bodyForState()
{
    const BodyKey key{currentStoreKey(), workspaceMode(), hasStore() ? safePrimaryIndex() : -1};
    if (m_bodyPage && key == m_bodyKey)
        return m_bodyPage;
    if (m_bodyPage) {
        m_bodyPage->hide();
        m_bodyPage->deleteLater();
        heap::trimSoon();
    }
    m_bodyKey = key;
    m_bodyPage = buildBodyPage();
    return m_bodyPage;
}

QWidget* ShellPage::buildBodyPage()
{
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    if (!hasStore()) {
        // The button asks to resume: if the wizard shows nothing and there is still no store,
        // maybeStartQuickSetup() goes on to createStore().
        auto* empty = new AppEmptyState(
            l10n.pick(QStringLiteral("فروشگاه هنوز ساخته نشده است"), QStringLiteral("No store has been created yet")),
            QStringLiteral("storefront"),
            AppEmptyState::Action{QStringLiteral("ادامه راه\u200cاندازی"),
                                  [this] { start(maybeStartQuickSetup(true), QStringLiteral("continue the setup")); }});
        empty->setObjectName(QStringLiteral("shellNoStore"));
        return empty;
    }
    const QList<ShellDestination> primary = primaryDestinations();
    const ShellDestination destination = primary.at(safePrimaryIndex());
    if (const std::optional<RouteId> route = ShellPages::routeOf(destination.id, workspaceMode())) {
        RouteArgs args = pageArgs(true);
        // Taken out as it is used, so the section carries over one rebuild and a later visit to a
        // tab starts without it.
        args.section = std::exchange(m_carriedSection, QString());
        // A route may be known and still yield no page; then the placeholder below is used.
        if (QWidget* page = Routes::build(*route, std::move(args)))
            return page;
    }
    // Until its page lands, a tab says so rather than showing nothing.
    auto* placeholder = new AppEmptyState(
        l10n.pick(QStringLiteral("این بخش به\u200cزودی اضافه می\u200cشود."), QStringLiteral("This section is on its way.")),
        destination.iconName());
    placeholder->setObjectName(QStringLiteral("shellTabPlaceholder"));
    return placeholder;
}

QWidget* ShellPage::buildWide(QWidget* body)
{
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("shellWideFrame"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    const WorkspaceMode mode = workspaceMode();
    // The side bar is the shell's child: its callbacks end with it.
    auto* sidebar = new AppShellSidebar(
        safePrimaryIndex(), canManage(), mode, [this](int index) { selectTab(index); },
        [this](ShellNavId id) { handleNav(id); }, [mode](ShellNavId id) { return ShellPages::isAvailable(id, mode); },
        frame);
    sidebar->setFixedWidth(AppBreakpoints::isDesktop(this) ? AppShellSidebar::desktopWidth : AppShellSidebar::tabletWidth);
    m_sidebar = sidebar;

    auto* divider = new QFrame(frame);
    divider->setObjectName(QStringLiteral("shellSidebarDivider"));
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);

    auto* content = new AppScaffold(new AppContentFrame(body, 1280), buildAppBar(true), frame);
    // buildFab() gives nullptr on tabs that have nothing to add, and the scaffold is then left
    // without a button.
    if (QPushButton* fab = buildFab())
        content->setFloatingActionButton(fab);

    row->addWidget(sidebar);
    row->addWidget(divider);
    // Only the content stretches: in a frame of 1100 with a side bar of 268 and the divider of 1,
    // it gets 831.
    row->addWidget(content, 1);
    return frame;
}

// Also the layout without a store at any width; it then has neither a bottom bar nor an add
// button.
QWidget* ShellPage::buildNarrow(QWidget* body)
{
    auto* scaffold = new AppScaffold(new AppContentFrame(body, 1280), buildAppBar(false), this);
    scaffold->setObjectName(QStringLiteral("shellNarrowFrame"));
    if (hasStore()) {
        scaffold->setBottomBar(buildBottomBar());
        if (QPushButton* fab = buildFab())
            scaffold->setFloatingActionButton(fab);
    }
    return scaffold;
}

AppBar* ShellPage::buildAppBar(bool wide)
{
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    const Json& store = m_session.currentStore();
    const QString name = json::text(store, "name");
    auto* bar = new AppBar(name.isEmpty() ? QStringLiteral("بدون فروشگاه") : name);
    bar->setObjectName(QStringLiteral("shellAppBar"));
    m_appBar = bar;
    // Every button below acts on a store or its menu, so without one the bar shows just its title
    // and the button pointers stay null.
    if (!hasStore())
        return bar;
    // The wide bar offers the store switch alone; the menu and language buttons belong to the
    // narrow one, where no side bar is shown.
    if (wide) {
        m_storeButton = barButton(QStringLiteral("storefront"), QStringLiteral("تعویض فروشگاه"), "shellStoreButton", bar);
        connect(m_storeButton, &QToolButton::clicked, this, [this] { handleNav(ShellNavId::switchStore); });
        bar->addActionWidget(m_storeButton);
        return bar;
    }
    m_menuButton = barButton(QStringLiteral("menu"), QStringLiteral("منو"), "shellMenuButton", bar);
    connect(m_menuButton, &QToolButton::clicked, this, [this] { openDrawer(); });
    bar->addLeadingWidget(m_menuButton);
    m_languageButton = barButton(QStringLiteral("language"), l10n.pick(QStringLiteral("زبان"), QStringLiteral("Language")),
                                 "shellLanguageButton", bar);
    connect(m_languageButton, &QToolButton::clicked, this, [this] { handleNav(ShellNavId::language); });
    bar->addActionWidget(m_languageButton);
    return bar;
}

QWidget* ShellPage::buildBottomBar()
{
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("shellBottomBar"));
    bar->setProperty("navigationBar", true);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(bottomBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 8);
    row->setSpacing(4);
    auto* group = new QButtonGroup(bar);
    // Exclusive, so a tap on the selected item cannot uncheck it.
    group->setExclusive(true);
    const QList<ShellDestination> primary = primaryDestinations();
    const int selected = safePrimaryIndex();
    for (int i = 0; i < primary.size(); ++i) {
        auto* item = new QToolButton(bar);
        item->setObjectName(QStringLiteral("shellBottomItem"));
        item->setProperty("navigationItem", true);
        item->setCheckable(true);
        item->setChecked(i == selected);
        item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // The icon style is fixed here and not updated on a click: selecting a tab rebuilds the
        // whole bar.
        item->setIcon(AppAssets::icon(primary[i].iconName(), i == selected ? AppAssets::IconStyle::Filled
                                                                           : AppAssets::IconStyle::Outlined));
        item->setIconSize(QSize(24, 24));
        item->setText(primary[i].labelOf(l10n));
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        item->setCursor(Qt::PointingHandCursor);
        group->addButton(item, i);
        // The index is captured by value, as the loop variable is gone by the time of a click. It
        // is the position in primaryDestinations(), which is what m_tabIndex holds.
        connect(item, &QToolButton::clicked, this, [this, i] { selectTab(i); });
        row->addWidget(item);
    }
    m_bottomBar = bar;
    return bar;
}

QPushButton* ShellPage::buildFab()
{
    // Only the products tab adds something, and only when a way to add exists.
    const QList<ShellDestination> primary = primaryDestinations();
    // The range is tested before primary[m_tabIndex] is read, because m_tabIndex is kept as it was
    // given.
    if (!hasStore() || m_tabIndex < 0 || m_tabIndex >= primary.size() || primary[m_tabIndex].id != ShellNavId::products)
        return nullptr;
    const WorkspaceMode mode = workspaceMode();
    // One of the two routes is enough; openProductForm() makes the same test and offers the ways
    // that exist.
    if (!Routes::has(RouteId::productForm, mode) && !Routes::has(RouteId::productImport, mode))
        return nullptr;
    QPushButton* fab = ui::button(QStringLiteral("محصول"), ui::ButtonKind::filled, QStringLiteral("add"), this);
    fab->setObjectName(QStringLiteral("shellProductFab"));
    fab->setIconSize(QSize(20, 20));
    fab->setMinimumHeight(52);
    connect(fab, &QPushButton::clicked, this, [this] { start(openProductForm(), QStringLiteral("add a product")); });
    m_fab = fab;
    return fab;
}

// Tapping the tab already shown makes a new frame but keeps its page, as the key does not change.
void ShellPage::selectTab(int index)
{
    m_tabIndex = index;
    rebuild();
}

// ---- Drawer -----------------------------------------------------------------

AppShellDrawer* ShellPage::drawer() const
{
    const auto* overlay = static_cast<const ShellDrawerOverlay*>(m_drawerOverlay.data());
    // An overlay that is hidden, by itself or along with the shell, counts as no drawer.
    return overlay && overlay->isVisible() ? overlay->drawer() : nullptr;
}

void ShellPage::openDrawer()
{
    // The wide layout has the side bar instead, and a second call must not stack another overlay
    // over an open one.
    if (m_wide || !hasStore() || drawer())
        return;
    const Json& store = m_session.currentStore();
    // The product's name stands in for a store map without a name.
    const bool hasName = store.contains("name") && !store["name"].is_null();
    const QString name = json::text(store, "name");
    const WorkspaceMode mode = workspaceMode();
    // The overlay is the shell's child: its callbacks end with it.
    auto* menu = new AppShellDrawer(
        hasName ? name : QStringLiteral("اروانتا"), canManage(), mode,
        [this](ShellNavId id) {
            // Closed before navigating, so whatever the entry opens does not come up under the
            // drawer. Deletion is only queued, so this callback is still alive for the next call.
            closeDrawer();
            handleNav(id);
        },
        [mode](ShellNavId id) { return ShellPages::isAvailable(id, mode); });
    auto* overlay = new ShellDrawerOverlay(this, menu, [this] { closeDrawer(); });
    m_drawerOverlay = overlay;
    overlay->show();
    // The overlay shares its parent with the frame and has to lie above it.
    overlay->raise();
    overlay->setFocus(Qt::PopupFocusReason);
}

void ShellPage::closeDrawer()
{
    if (QWidget* overlay = m_drawerOverlay) {
        // Cleared before hiding, so a further call finds nothing to close. With no drawer open the
        // whole method does nothing, which lets rebuild() call it each time.
        m_drawerOverlay = nullptr;
        // The entry that was tapped is still in its click handler.
        overlay->hide();
        overlay->deleteLater();
    }
}

// ---- Starting work ------------------------------------------------------------

void ShellPage::start(OwnedTask<> operation, const QString& what)
{
    // The task is moved into launch(), with a context that names the work, such as "shell: add a
    // product".
    launch(this, std::move(operation), {.context = QStringLiteral("shell: ") + what});
}

std::function<void()> ShellPage::whileMounted(std::function<void(ShellPage&)> call)
{
    // The QPointer is tested before isMounted(), which must not be called on a deleted shell. The
    // shell reaches the call as an argument, so callers need not capture this themselves.
    return [shell = QPointer<ShellPage>(this), call = std::move(call)] {
        if (shell && shell->isMounted())
            call(*shell);
    };
}

} // namespace orvanta::shell
