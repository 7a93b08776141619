#include "features/shell/shell_page.h"

#include "core/async/launch.h"

#include "config/app_config.h"
#include "core/api/api_exception.h"
#include "core/deeplink/deep_link_coordinator.h"
#include "core/extensions/app_context.h"
#include "core/l10n/locale_controller.h"
#include "core/session/session_state.h"
#include "core/theme/theme_controller.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/language_sheet.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/width_class_watcher.h"
#include "features/shell/shell_nav_menu.h"
#include "features/shell/shell_sheets.h"
#include "core/session/store_roles.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta {

namespace {

constexpr int drawerMaxWidth = 304;
constexpr int drawerEdgeGap = 56;
constexpr int bottomBarHeight = 72;

// The drawer over a narrow shell: a scrim over everything and the menu at the
// start edge. A click on the scrim or Escape closes it.
class DrawerOverlay final : public QWidget
{
public:
    DrawerOverlay(QWidget* shell, AppShellDrawer* drawer, std::function<void()> onDismiss)
        : QWidget(shell)
        , m_drawer(drawer)
        , m_onDismiss(std::move(onDismiss))
    {
        setObjectName(QStringLiteral("shellDrawerOverlay"));
        setFocusPolicy(Qt::StrongFocus);
        drawer->setParent(this);
        place();
    }

    AppShellDrawer* drawer() const { return m_drawer; }

    void place()
    {
        if (!parentWidget())
            return;
        setGeometry(parentWidget()->rect());
        const int width = qMin(drawerMaxWidth, qMax(0, this->width() - drawerEdgeGap));
        // The start edge: left in left-to-right, right in right-to-left.
        const int x = layoutDirection() == Qt::RightToLeft ? this->width() - width : 0;
        m_drawer->setGeometry(x, 0, width, height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 82));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (!m_drawer->geometry().contains(event->position().toPoint()) && m_onDismiss)
            m_onDismiss();
        event->accept();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && m_onDismiss) {
            m_onDismiss();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    AppShellDrawer* m_drawer;
    std::function<void()> m_onDismiss;
};

QToolButton* iconButton(const QString& icon, const QString& tooltip, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setIcon(AppAssets::icon(icon));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString storeKeyOf(const Json& store)
{
    if (!store.is_object())
        return {};
    const auto it = store.find("id");
    // Any id, integer or not, tells one store from another.
    return it == store.end() ? QStringLiteral("?") : QString::fromStdString(it->dump());
}

QString couldNotOpen(const QString& label)
{
    return AppLocalizations::current().pick(QStringLiteral("باز کردن ") + label + QStringLiteral(" ممکن نشد"),
                                            QStringLiteral("Could not open ") + label);
}

QString addManualValue()
{
    return QStringLiteral("manual");
}

QString addImportValue()
{
    return QStringLiteral("import");
}

// The two ways to add a product, as far as their pages exist; closes with
// "manual" or "import".
QWidget* buildAddProductSheet(bool manual, bool import)
{
    const AppLocalizations& l10n = AppLocalizations::current();
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("addProductSheet"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    if (manual) {
        auto* row = new ShellSheetRow(QStringLiteral("edit_note"), l10n.pick(QStringLiteral("محصول جدید"), QStringLiteral("New product")),
                                      l10n.pick(QStringLiteral("ورود دستی"), QStringLiteral("Manual entry")), false, sheet);
        row->setObjectName(QStringLiteral("addProductManual"));
        QObject::connect(row, &QAbstractButton::clicked, sheet, [sheet] { closeSheet(sheet, addManualValue()); });
        column->addWidget(row);
    }
    if (import) {
        auto* row = new ShellSheetRow(QStringLiteral("bolt"), l10n.pick(QStringLiteral("افزودن سریع"), QStringLiteral("Quick add")),
                                      l10n.pick(QStringLiteral("از دیجی\u200Cکالا، ترب یا سایت دیگر"),
                                                QStringLiteral("From Digikala, Torob, or another site")),
                                      false, sheet);
        row->setObjectName(QStringLiteral("addProductImport"));
        QObject::connect(row, &QAbstractButton::clicked, sheet, [sheet] { closeSheet(sheet, addImportValue()); });
        column->addWidget(row);
    }
    return sheet;
}

QCoro::Task<std::optional<QString>> nothingToShow()
{
    co_return std::nullopt;
}

// SessionState's own failure when the new store came back without an id.
bool isCreatedWithoutId(const ApiException& e)
{
    return e.statusCode() == 500 && e.message() == QStringLiteral("فروشگاه ساخته شد اما شناسه نامعتبر است.");
}

BottomSheet::Options sheetWithHandle()
{
    BottomSheet::Options options;
    options.dragHandle = true;
    return options;
}

} // namespace

ShellPage::ShellPage(SessionState& session, ThemeController& theme, LocaleController& locale,
                     std::function<void()> onSessionChanged, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_theme(theme)
    , m_locale(locale)
    , m_onSessionChanged(std::move(onSessionChanged))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("shellPage"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The tab that the root hands over after a rebuild is kept: the store
    // shown now is the one it belongs to.
    m_shownStoreKey = currentStoreKey();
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
    m_disposing = true;
}

void ShellPage::setCurrentTab(int tab)
{
    m_tabIndex = tab;
    if (m_built)
        rebuild();
}

void ShellPage::refreshAppearance()
{
    if (m_bodyPage) {
        m_bodyPage->hide();
        m_bodyPage->deleteLater();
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

int ShellPage::safePrimaryIndex() const
{
    const int count = int(primaryDestinations().size());
    return count == 0 ? 0 : std::clamp(m_tabIndex, 0, count - 1);
}

QString ShellPage::currentStoreKey() const
{
    return storeKeyOf(m_session.currentStore());
}

RouteArgs ShellPage::pageArgs(bool embedded, qint64 id)
{
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    args.mode = workspaceMode();
    args.embedded = embedded;
    args.refreshCounter = m_productsRefreshCounter;
    args.onOpenInbox = [self = QPointer<ShellPage>(this)] {
        if (self && self->isMounted())
            self->handleNav(ShellNavId::inbox);
    };
    args.id = id;
    return args;
}

QString ShellPage::destinationLabel(ShellLabelId id) const
{
    return ShellLabelIdL10n::localize(id, AppContext::of(this).l10n());
}

void ShellPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_built)
        rebuild();
    if (!m_firstShown) {
        m_firstShown = true;
        QTimer::singleShot(0, this, [this] { afterFirstFrame(); });
    }
}

void ShellPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (auto* overlay = static_cast<DrawerOverlay*>(m_drawerOverlay.data()))
        overlay->place();
}

// ---- Layout -----------------------------------------------------------------

void ShellPage::rebuild()
{
    closeDrawer();
    // A store or mode change lands on the first tab.
    const QString storeKey = currentStoreKey();
    const WorkspaceMode mode = workspaceMode();
    if (storeKey != m_shownStoreKey || mode != m_shownMode) {
        m_shownStoreKey = storeKey;
        m_shownMode = mode;
        m_tabIndex = 0;
    }
    m_wide = hasStore() && AppBreakpoints::isExpanded(this);

    QWidget* body = bodyForState();
    QPointer<QWidget> old = m_frame;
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
    emit rebuilt();
}

QWidget* ShellPage::bodyForState()
{
    const BodyKey key{currentStoreKey(), workspaceMode(), hasStore() ? safePrimaryIndex() : -1};
    if (m_bodyPage && key == m_bodyKey) {
        if (m_bodyRefreshCounter == m_productsRefreshCounter)
            return m_bodyPage;
        // The products tab reloads quietly when it can; otherwise it is built again.
        if (m_bodyPage->property("refreshCounter").isValid()) {
            m_bodyPage->setProperty("refreshCounter", m_productsRefreshCounter);
            m_bodyRefreshCounter = m_productsRefreshCounter;
            return m_bodyPage;
        }
    }
    if (m_bodyPage) {
        m_bodyPage->hide();
        m_bodyPage->deleteLater();
    }
    m_bodyKey = key;
    m_bodyRefreshCounter = m_productsRefreshCounter;
    m_bodyPage = buildBodyPage();
    return m_bodyPage;
}

QWidget* ShellPage::buildBodyPage()
{
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    if (!hasStore()) {
        auto* empty = new AppEmptyState(
            l10n.pick(QStringLiteral("فروشگاه هنوز ساخته نشده است"), QStringLiteral("No store has been created yet")),
            QStringLiteral("storefront"),
            AppEmptyState::Action{QStringLiteral("ادامه راه\u200cاندازی"),
                                  [self = QPointer<ShellPage>(this)] {
                                      if (self)
                                          self->maybeStartQuickSetup(true);
                                  }});
        empty->setObjectName(QStringLiteral("shellNoStore"));
        return empty;
    }
    const QList<ShellDestination> primary = primaryDestinations();
    const ShellDestination destination = primary.at(safePrimaryIndex());
    if (const std::optional<RouteId> route = ShellPages::routeOf(destination.id, workspaceMode())) {
        if (QWidget* page = Routes::build(*route, pageArgs(true)))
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

    const QPointer<ShellPage> self(this);
    const WorkspaceMode mode = workspaceMode();
    auto* sidebar = new AppShellSidebar(
        safePrimaryIndex(), canManage(), mode,
        [self](int index) {
            if (self)
                self->selectTab(index);
        },
        [self](ShellNavId id) {
            if (self)
                self->handleNav(id);
        },
        [mode](ShellNavId id) { return ShellPages::isAvailable(id, mode); }, frame);
    sidebar->setFixedWidth(AppBreakpoints::isDesktop(this) ? AppShellSidebar::desktopWidth : AppShellSidebar::tabletWidth);
    m_sidebar = sidebar;

    auto* divider = new QFrame(frame);
    divider->setObjectName(QStringLiteral("shellSidebarDivider"));
    divider->setProperty("divider", QStringLiteral("vertical"));
    divider->setFixedWidth(1);

    auto* content = new AppScaffold(new AppContentFrame(body, 1280), buildAppBar(true), frame);
    if (QPushButton* fab = buildFab())
        content->setFloatingActionButton(fab);

    row->addWidget(sidebar);
    row->addWidget(divider);
    row->addWidget(content, 1);
    return frame;
}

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
    if (!hasStore())
        return bar;
    const QPointer<ShellPage> self(this);
    if (wide) {
        m_storeButton = iconButton(QStringLiteral("storefront"), QStringLiteral("تعویض فروشگاه"), "shellStoreButton", bar);
        connect(m_storeButton, &QToolButton::clicked, this, [self] {
            if (self)
                self->handleNav(ShellNavId::switchStore);
        });
        bar->addActionWidget(m_storeButton);
        return bar;
    }
    m_menuButton = iconButton(QStringLiteral("menu"), QStringLiteral("منو"), "shellMenuButton", bar);
    connect(m_menuButton, &QToolButton::clicked, this, [self] {
        if (self)
            self->openDrawer();
    });
    bar->addLeadingWidget(m_menuButton);
    m_languageButton = iconButton(QStringLiteral("language"), l10n.pick(QStringLiteral("زبان"), QStringLiteral("Language")),
                                  "shellLanguageButton", bar);
    connect(m_languageButton, &QToolButton::clicked, this, [self] {
        if (self)
            self->handleNav(ShellNavId::language);
    });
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
    group->setExclusive(true);
    const QList<ShellDestination> primary = primaryDestinations();
    const int selected = safePrimaryIndex();
    const QPointer<ShellPage> self(this);
    for (int i = 0; i < primary.size(); ++i) {
        auto* item = new QToolButton(bar);
        item->setObjectName(QStringLiteral("shellBottomItem"));
        item->setProperty("navigationItem", true);
        item->setCheckable(true);
        item->setChecked(i == selected);
        item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        item->setIcon(AppAssets::icon(primary[i].iconName(), i == selected ? AppAssets::IconStyle::Filled
                                                                           : AppAssets::IconStyle::Outlined));
        item->setIconSize(QSize(24, 24));
        item->setText(primary[i].labelOf(l10n));
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        item->setCursor(Qt::PointingHandCursor);
        group->addButton(item, i);
        connect(item, &QToolButton::clicked, this, [self, i] {
            if (self)
                self->selectTab(i);
        });
        row->addWidget(item);
    }
    m_bottomBar = bar;
    return bar;
}

QPushButton* ShellPage::buildFab()
{
    // Only the products tab adds something, and only when a way to add exists.
    const QList<ShellDestination> primary = primaryDestinations();
    if (!hasStore() || m_tabIndex < 0 || m_tabIndex >= primary.size() || primary[m_tabIndex].id != ShellNavId::products)
        return nullptr;
    const WorkspaceMode mode = workspaceMode();
    if (!Routes::has(RouteId::productForm, mode) && !Routes::has(RouteId::productImport, mode))
        return nullptr;
    auto* fab = new QPushButton(AppAssets::icon(QStringLiteral("add"), AppAssets::IconStyle::Outlined,
                                                AppContext::of(this).colors().onPrimary),
                                QStringLiteral("محصول"));
    fab->setObjectName(QStringLiteral("shellProductFab"));
    fab->setProperty("variant", QStringLiteral("filled"));
    fab->setIconSize(QSize(20, 20));
    fab->setMinimumHeight(52);
    fab->setCursor(Qt::PointingHandCursor);
    const QPointer<ShellPage> self(this);
    connect(fab, &QPushButton::clicked, this, [self] {
        if (self)
            self->openProductForm();
    });
    m_fab = fab;
    return fab;
}

void ShellPage::selectTab(int index)
{
    m_tabIndex = index;
    rebuild();
}

// ---- Drawer -----------------------------------------------------------------

AppShellDrawer* ShellPage::drawer() const
{
    const auto* overlay = static_cast<const DrawerOverlay*>(m_drawerOverlay.data());
    return overlay && overlay->isVisible() ? overlay->drawer() : nullptr;
}

void ShellPage::openDrawer()
{
    if (m_wide || !hasStore() || drawer())
        return;
    const Json& store = m_session.currentStore();
    // The product's name stands in for a store map without a name.
    const bool hasName = store.contains("name") && !store["name"].is_null();
    const QString name = json::text(store, "name");
    const QPointer<ShellPage> self(this);
    const WorkspaceMode mode = workspaceMode();
    auto* menu = new AppShellDrawer(
        hasName ? name : QStringLiteral("اروانتا"), canManage(), mode,
        [self](ShellNavId id) {
            if (!self)
                return;
            self->closeDrawer();
            self->handleNav(id);
        },
        [mode](ShellNavId id) { return ShellPages::isAvailable(id, mode); });
    auto* overlay = new DrawerOverlay(this, menu, [self] {
        if (self)
            self->closeDrawer();
    });
    m_drawerOverlay = overlay;
    overlay->show();
    overlay->raise();
    overlay->setFocus(Qt::PopupFocusReason);
}

void ShellPage::closeDrawer()
{
    if (QWidget* overlay = m_drawerOverlay) {
        m_drawerOverlay = nullptr;
        // The entry that was tapped is still in its click handler.
        overlay->hide();
        overlay->deleteLater();
    }
}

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
        confirmSwitchWorkspaceMode();
        return;
    case ShellNavId::knowledgeBase:
        openSupportLink(AppConfig::knowledgeBaseUri(), destinationLabel(ShellLabelId::knowledgeBase));
        return;
    case ShellNavId::contactWhatsApp:
        openSupportLink(AppConfig::supportWhatsAppUri(), destinationLabel(ShellLabelId::whatsAppSupport));
        return;
    case ShellNavId::switchStore:
        switchStore();
        return;
    case ShellNavId::theme:
        showThemeMenu();
        return;
    case ShellNavId::language:
        showLanguageSheet(this, m_locale);
        return;
    case ShellNavId::logout:
        logout();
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
        navigator->push(page);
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

QCoro::Task<> ShellPage::openSupportLink(QUrl url, QString label)
{
    const QPointer<ShellPage> self(this);
    const bool opened = co_await openExternalUrl(url);
    if (opened || !self || !self->isMounted())
        co_return;
    self->showSnack(couldNotOpen(label));
}

// ---- Deep links -------------------------------------------------------------

void ShellPage::afterFirstFrame()
{
    if (!isMounted())
        return;
    maybeStartQuickSetup(false);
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

// ---- Operations -------------------------------------------------------------

QCoro::Task<> ShellPage::openProductForm()
{
    const QPointer<ShellPage> self(this);
    const WorkspaceMode mode = workspaceMode();
    const bool manual = Routes::has(RouteId::productForm, mode);
    const bool import = Routes::has(RouteId::productImport, mode);
    if (!manual && !import)
        co_return;
    const QVariant choice = co_await showBottomSheet(this, buildAddProductSheet(manual, import), sheetWithHandle());
    if (!self || !self->isMounted() || !choice.isValid())
        co_return;
    const RouteId target = choice.toString() == addImportValue() ? RouteId::productImport : RouteId::productForm;
    Navigator* navigator = AppContext::of(this).navigator();
    QWidget* page = navigator ? Routes::build(target, pageArgs(false)) : nullptr;
    if (!page)
        co_return;
    const QVariant saved = co_await navigator->push(page);
    if (!self || !self->isMounted())
        co_return;
    // Only a page that saved something makes the list reload.
    if (saved.typeId() == QMetaType::Bool && saved.toBool()) {
        ++m_productsRefreshCounter;
        rebuild();
    }
}

QCoro::Task<> ShellPage::switchStore()
{
    if (m_sessionBusy)
        co_return;
    if (m_session.stores().empty()) {
        co_await maybeStartQuickSetup(true);
        co_return;
    }
    const QPointer<ShellPage> self(this);
    QCoro::Task<std::optional<qint64>> sheet = showStoreSwitchSheet(this, m_session.stores(), m_session.api().storeId());
    const std::optional<qint64> chosen = co_await std::move(sheet);
    if (!self || !self->isMounted() || !chosen)
        co_return;
    if (*chosen == StoreSwitchSheet::newStore) {
        co_await createStore();
        co_return;
    }
    m_sessionBusy = true;
    std::optional<QString> failure;
    try {
        co_await m_session.selectStore(*chosen);
    } catch (const ApiException& e) {
        // The previous store stays selected.
        failure = e.message();
    }
    if (!self || !finishSessionChange(failure))
        co_return;
    co_await maybeStartQuickSetup(false);
}

QCoro::Task<> ShellPage::createStore()
{
    if (m_sessionBusy)
        co_return;
    const QPointer<ShellPage> self(this);
    const QString before = currentStoreKey();
    // Not a coroutine itself: the form may close before the request ends,
    // and the request lives in the shell's own coroutine.
    CreateStoreForm::Submit submit = [self](NewStoreRequest request) {
        return self ? self->submitNewStore(std::move(request)) : nothingToShow();
    };
    QCoro::Task<bool> dialog = showCreateStoreDialog(this, std::move(submit));
    const bool closed = co_await std::move(dialog);
    if (!closed || !self || !self->isMounted() || self->currentStoreKey() == before)
        co_return;
    co_await maybeStartQuickSetup(false);
}

QCoro::Task<std::optional<QString>> ShellPage::submitNewStore(NewStoreRequest request)
{
    const QPointer<ShellPage> self(this);
    m_sessionBusy = true;
    std::optional<ApiException> failure;
    try {
        co_await m_session.createStore(request.name, request.mode);
    } catch (const ApiException& e) {
        failure = e;
    }
    if (!self)
        co_return std::nullopt;
    m_sessionBusy = false;
    if (failure) {
        // The store exists on the server but could not be selected: sending
        // the form again would make a second one, so the form closes and the
        // message is shown over the shell.
        if (isCreatedWithoutId(*failure)) {
            if (isMounted())
                showSnack(failure->message());
            co_return std::nullopt;
        }
        co_return failure->message();
    }
    if (isMounted()) {
        m_tabIndex = 0;
        rebuild();
    }
    co_return std::nullopt;
}

QCoro::Task<> ShellPage::confirmSwitchWorkspaceMode()
{
    if (m_sessionBusy || !hasStore())
        co_return;
    const QPointer<ShellPage> self(this);
    const WorkspaceMode target = workspaceMode() == WorkspaceMode::instagramDm ? WorkspaceMode::full : WorkspaceMode::instagramDm;
    const bool confirmed = co_await showWorkspaceModeSwitchDialog(this, target);
    if (!confirmed || !self || !self->isMounted())
        co_return;
    m_sessionBusy = true;
    std::optional<QString> failure;
    try {
        co_await m_session.setWorkspaceMode(target);
    } catch (const ApiException& e) {
        failure = e.message();
    }
    if (self)
        finishSessionChange(failure);
}

bool ShellPage::finishSessionChange(const std::optional<QString>& failure)
{
    m_sessionBusy = false;
    if (!isMounted())
        return false;
    if (failure) {
        showSnack(*failure);
        return false;
    }
    m_tabIndex = 0;
    rebuild();
    return true;
}

QCoro::Task<> ShellPage::showThemeMenu()
{
    co_await showThemeSheet(this, m_theme);
}

QCoro::Task<> ShellPage::logout()
{
    const QPointer<ShellPage> self(this);
    // Kept aside: the root deletes the shell when told.
    const std::function<void()> done = m_onSessionChanged;
    co_await m_session.logout();
    if (self && done)
        done();
}

// ---- Quick setup ------------------------------------------------------------

QCoro::Task<> ShellPage::maybeStartQuickSetup(bool resume)
{
    // One wizard at a time; a team member without the manager role never gets
    // it while a store is selected.
    if (!isMounted() || m_quickSetupOpen || !m_session.isLoggedIn())
        co_return;
    if (hasStore() && !canManage())
        co_return;
    const QPointer<ShellPage> self(this);
    m_quickSetupOpen = true;
    bool shown = false;
    try {
        shown = co_await runQuickSetupWizard(resume);
        if (shown && self && self->isMounted())
            co_await m_session.syncStoreSelection();
    } catch (...) {
        if (self)
            self->m_quickSetupOpen = false;
        throw;
    }
    if (!self)
        co_return;
    m_quickSetupOpen = false;
    if (!isMounted())
        co_return;
    if (shown) {
        m_tabIndex = 0;
        rebuild();
        co_return;
    }
    // Until the wizard is wired, going on with the setup of a user without a
    // store means creating one.
    if (resume && !hasStore())
        co_await createStore();
}

QCoro::Task<bool> ShellPage::runQuickSetupWizard(bool resume)
{
    const QPointer<ShellPage> self(this);
    RouteArgs args = pageArgs(false);
    args.resume = resume;
    args.onSessionChanged = [self] {
        if (self)
            self->rebuild();
    };
    QCoro::Task<QVariant> wizard = Routes::open(RouteId::quickSetup, std::move(args));
    const QVariant shown = co_await std::move(wizard);
    co_return shown.toBool();
}

} // namespace orvanta
