/*
 * Drives a ShellPage through its widgets, navigation calls and pushed deep links, then checks the
 * page stack, the visible texts and the requests sent. The fixture installs a route table whose
 * builders return plain widgets and log what they were asked for in one list, from which tests
 * read what was opened. A test signs in, may pick a store or width, shows the shell and acts on
 * it. Longer actions return a task: the test answers the sheet or form that appears, then waits
 * until the task is ready. Routes and the deep-link coordinator are process-wide, so set-up puts
 * them in a known state first.
 */
#include "features/shell/shell_page.h"
#include "root/app_routes.h"

#include "core/async/launch.h"
#include "core/deeplink/deep_link_coordinator.h"
#include "core/l10n/locale_controller.h"
#include "core/theme/theme_controller.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_page.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/language_sheet.h"
#include "core/widgets/page_actions.h"
#include "engine/engine.h"
#include "features/dashboard/dashboard_page.h"
#include "features/inventory/stocks_page.h"
#include "features/onboarding/onboarding_routes.h"
#include "features/onboarding/quick_setup/quick_setup_page.h"
#include "features/orders/order_detail_page.h"
#include "features/orders/orders_page.h"
#include "features/shell/shell_nav_menu.h"
#include "features/shell/shell_sheets.h"
#include "core/widgets/navigator.h"
#include "core/widgets/workspace_mode_cards.h"
#include "support/gate.h"
#include "support/page_fixture.h"
#include "support/record_shape.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <mutex>
#include <utility>

using namespace orvanta::dashboard;
using namespace orvanta::shell;
using namespace orvanta::orders;
using namespace orvanta::onboarding;

using namespace orvanta;
using devserver::Reply;

namespace {

using Id = ShellNavId;

// A page of another area as the table builds it.
struct Built
{
    // Name the builder was registered under, also the widget's object name: the text of a
    // navigation id, or a literal such as "orderDetail". Briefings log under "briefing" and have
    // no widget.
    QString key;
    // True when the shell builds the page as a tab body, false when it pushes it as a page of its
    // own. Briefing entries log false whatever the arguments held.
    bool embedded = false;
    // Record id taken from the route arguments; 0 when the page is not about one record, as for a
    // billing link.
    qint64 id = 0;
    WorkspaceMode mode = WorkspaceMode::full;
};

// The shell gets references to theme and locale, which live in this fixture, so the window must be
// gone before the fixture's members are destroyed. TearDown sees to that order.
class ShellPageTest : public test::PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        locale.registerAsCurrent();
        DeepLinkCoordinator::instance()->resetForTesting();
        // The recording table goes in first and the onboarding routes are registered after it.
        // They bring the real QuickSetupPage that closeQuickSetupWizard waits for once a store is
        // created.
        Routes::setEntries(fullTable());
        registerOnboardingRoutes();
        // Every URL is answered with "not opened", so no test starts a browser on the machine it
        // runs on. TearDown puts an empty opener back.
        setOsUrlOpenerForTesting([](const QUrl&) { return false; });
    }

    void TearDown() override
    {
        // The window goes first, while theme and locale, which the shell was given, still exist:
        // members of this class are destroyed before those of its base, where the window is held.
        root.reset();
        DeepLinkCoordinator::instance()->resetForTesting();
        setOsUrlOpenerForTesting({});
        PageTest::TearDown();
    }

    // Every page of another area exists, as a fake that records its build.
    QList<RouteEntry> fullTable()
    {
        QList<RouteEntry> table;
        // Makes a builder for one name. The builders keep a pointer to this fixture and write into
        // its list, so an entry may run only while the fixture is alive; SetUp installs fresh
        // entries for the next test.
        auto page = [this](const QString& name) {
            return [this, name](const RouteArgs& args) -> QWidget* {
                built.append(Built{name, args.embedded, args.id, args.mode});
                auto* widget = new QWidget;
                widget->setObjectName(name);
                // Keeps the callback a dashboard is given for its inbox shortcut, so a test can
                // press that shortcut without a real dashboard. Each dashboard build overwrites
                // it, so it belongs to the latest one.
                if (name == toString(Id::dashboard))
                    openInbox = args.onOpenInbox;
                return widget;
            };
        };
        // Several navigation ids or modes may share a route, and a route gets one entry here. Ids
        // are visited in rising order and full mode before Instagram-DM, so the first id that
        // leads to a route names its widget. Ids without a route in a mode are skipped.
        QSet<RouteId> added;
        for (int i = 0; i < shellNavIdCount; ++i) {
            for (const WorkspaceMode mode : {WorkspaceMode::full, WorkspaceMode::instagramDm}) {
                const std::optional<RouteId> route = ShellPages::routeOf(Id(i), mode);
                if (route && !added.contains(*route)) {
                    added.insert(*route);
                    table.append(RouteEntry{*route, std::nullopt, page(toString(Id(i))), {}});
                }
            }
        }
        // Pages reached from a link or from the add-product sheet rather than from a menu entry.
        // Their literal names are what the tests compare with the top page's object name.
        const std::pair<RouteId, const char*> targets[] = {{RouteId::productForm, "productForm"},
                                                           {RouteId::productImport, "productImport"},
                                                           {RouteId::orderDetail, "orderDetail"},
                                                           {RouteId::platformTicketDetail, "platformTicketDetail"}};
        for (const auto& [route, name] : targets)
            table.append(RouteEntry{route, std::nullopt, page(QString::fromLatin1(name)), {}});
        // A briefing has no page builder, only a function returning a task that lasts as long as
        // its sheet. The arguments are taken by value, so they live in the coroutine's frame
        // across the wait.
        table.append(RouteEntry{RouteId::briefing, std::nullopt, {}, [this](RouteArgs args) -> QCoro::Task<QVariant> {
                                    // Logged before the coroutine suspends, so a test can see that
                                    // a briefing opened while it is still open.
                                    built.append(Built{QStringLiteral("briefing"), false, args.id, args.mode});
                                    // Open until the test closes it, when it holds it.
                                    const test::Gate closed = briefingClosed;
                                    // The gate was copied when the sheet opened, so a test may put
                                    // a new gate into briefingClosed without touching sheets
                                    // already open. Copies share one state: opening any copy of
                                    // the old gate ends this wait.
                                    co_await test::Gate(closed);
                                    co_return QVariant();
                                }});
        return table;
    }

    // Builds a new shell on every call and points the member at it, so a test may call it again
    // after signing in anew or replacing the root. Sign-in and store choice that the shell should
    // start with must come before the call.
    ShellPage* showShell()
    {
        shell = show(new ShellPage(*session, theme, locale, [this] { ++sessionChanges; }));
        // The first frame's work (pending link, quick setup) has run.
        EXPECT_TRUE(waitForIdle());
        return shell;
    }

    QWidget* top() const { return navigator->currentPage(); }

    // The stores of that name the backend holds.
    int storesOnServer(const QString& name)
    {
        // The backend's data is walked in place, so its mutex stays held until the count is done.
        std::lock_guard lock(primary->mutex());
        int copies = 0;
        // A store without a name yields a null value, which equals no string and adds 0; a match
        // adds 1. A result of 2 would show that a create was carried out twice.
        for (const Json& store : primary->data()["stores"])
            copies += store.value("name", Json()) == name.toStdString();
        return copies;
    }

    // Types the name into the new-store form and presses create; waits until
    // the form tells the outcome (or closed).
    bool pressCreate(QPointer<CreateStoreForm> form, const QString& name)
    {
        form->nameField()->setText(name);
        form->actions()->confirmButton()->click();
        // The form is held by a QPointer, which turns null once a successful create has deleted
        // it, so that is tested before the label is touched. A visible error alone does not end
        // the wait: the form must also have left its busy state, so callers can check its buttons
        // afterwards. False means a wait ran out.
        return test::waitUntil([&] { return !form || (form->errorLabel()->isVisible() && !form->isBusy()); }) && waitForIdle();
    }

    // Waits for the quick-setup wizard that follows a new store and closes it.
    bool closeQuickSetupWizard()
    {
        // The wizard arrives only after the store was created and selected, so the top page is
        // polled. Creation tasks do not finish before the wizard is closed; tests therefore call
        // this before they wait for the task.
        if (!test::waitUntil([&] { return qobject_cast<QuickSetupPage*>(top()) != nullptr; }))
            return false;
        return navigator->pop();
    }

    // Needs the narrow layout with a store: otherwise there is no bottom bar and the pointer is
    // null. Labels come in the order of the buttons as children, which callers compare with the
    // tab order.
    QStringList bottomLabels() const
    {
        QStringList out;
        for (auto* item : shell->bottomBar()->findChildren<QToolButton*>())
            out.append(item->text());
        return out;
    }

    // Ids in the order shown. In the side bar the first four are the tabs and the menu follows;
    // the drawer holds the menu alone.
    QList<Id> menuIds(ShellNavList* list) const
    {
        QList<Id> out;
        for (ShellNavTile* tile : list->tiles())
            out.append(tile->navId());
        return out;
    }

    // Flattens the destination groups the application itself defines for this role and mode.
    // Comparing with it proves that a list shows those groups completely and in order, not that
    // the groups hold the right entries.
    static QList<Id> expectedMenu(bool manager, WorkspaceMode mode)
    {
        QList<Id> out;
        for (const ShellNavGroup& group : AppShellDestinations::groupsFor(manager, mode)) {
            for (const ShellDestination& d : group.destinations)
                out.append(d.id);
        }
        return out;
    }

    // Polls until a visible widget of the type exists under the root and returns it, or null when
    // the wait runs out; callers therefore assert on the result before using it. With several
    // visible ones the last in child order wins.
    template<typename T>
    T* waitFor()
    {
        T* found = nullptr;
        test::waitUntil([&] {
            for (T* widget : root->findChildren<T*>()) {
                if (widget->isVisible())
                    found = widget;
            }
            return found != nullptr;
        });
        return found;
    }

    // The bottom sheet on screen (closed ones may wait to be deleted).
    BottomSheet* openSheet()
    {
        BottomSheet* found = nullptr;
        test::waitUntil([&] {
            for (BottomSheet* sheet : root->findChildren<BottomSheet*>()) {
                if (!sheet->isFinished())
                    found = sheet;
            }
            return found != nullptr;
        });
        return found;
    }

    // A hidden widget counts as gone even if it is not deleted yet. The result is also true when
    // none ever existed, so a test first makes sure the widget had appeared where that matters.
    template<typename T>
    bool waitGone()
    {
        return test::waitUntil([&] {
            for (T* widget : root->findChildren<T*>()) {
                if (widget->isVisible())
                    return false;
            }
            return true;
        });
    }

    // Hands a link to the coordinator the way the platform would. It only becomes pending there;
    // the shell takes it later, so callers must wait for the effect.
    void route(const QString& link) { DeepLinkCoordinator::instance()->didPushRouteInformation(link); }

    // How many pages of a kind were built, and whether the top one is the record's.
    qsizetype builtCount(const QString& name) const
    {
        // Counts builds over the whole test, including pages already popped, since the log is not
        // cleared. An unchanged count after a second link shows that the open page was reused.
        return std::count_if(built.cbegin(), built.cend(), [&name](const Built& b) { return b.key == name; });
    }
    bool topIs(RouteId route, qint64 id) const
    {
        // The record key joins route and id, so order 12 and order 13 differ although both widgets
        // are named "orderDetail". The null check covers a stack without a current page.
        return top() && top()->property(Routes::recordKeyProperty).toString() == Routes::recordKey(route, id);
    }

    // Stands in for the platform side that opens URLs: each call is logged and answered with the
    // given result. A second call replaces the engine but keeps the log, so a test that installs
    // twice compares against the earlier size.
    void installLauncher(bool opens)
    {
        engine = std::make_unique<engine::Engine>();
        engine->setMethodHandler(launcherChannel(), [this, opens](QString, QVariant arguments) -> QCoro::Task<QVariant> {
            launched.append(arguments.toMap().value(urlKey()).toString());
            co_return QVariant(opens);
        });
    }
    // Channel and argument key have to match what the application's URL opener sends; otherwise
    // the handler is not reached or logs empty strings.
    static QString launcherChannel() { return QStringLiteral("orvanta/url_launcher"); }
    static QString urlKey() { return QStringLiteral("url"); }

    // Declared before theme and locale because both are constructed from it, and members are built
    // in declaration order. It is separate from the preferences the session writes, so making
    // those fail leaves theme and language alone.
    MemoryPrefs uiPrefs;
    ThemeController theme{uiPrefs};
    LocaleController locale{uiPrefs};
    // Not owned here; showShell sets it. After a new shell is shown or the root is replaced, the
    // earlier page may be deleted at any later turn of the event loop.
    ShellPage* shell = nullptr;
    // Raised by the callback the shell gets for a changed session; the sign-out test reads it to
    // see that the root was told.
    int sessionChanges = 0;
    // Build log, oldest entry first, so last() is the page opened most recently.
    QList<Built> built;
    // A briefing sheet stays open until this opens; open unless a test holds it.
    test::Gate briefingClosed = [] {
        test::Gate open;
        open.open();
        return open;
    }();
    std::function<void()> openInbox;
    std::unique_ptr<engine::Engine> engine;
    QStringList launched;
};

} // namespace

// Checks both sides of each boundary: 599 is narrow, 600 gets a side bar of 228, 1023 still has
// 228 and 1024 has 268. Each layout also has to lack the other one's controls, since both would
// offer the same navigation twice.
TEST_F(ShellPageTest, WidthClassesPickTheLayout)
{
    signIn();
    showShell();
    struct Case
    {
        int width;
        bool wide;
        int sidebar;
    };
    // One shell is resized through all cases. The closing 500 follows a wide case and shows that
    // the side bar is taken away again and the bottom bar comes back.
    for (const Case c : {Case{599, false, 0}, Case{600, true, 228}, Case{1023, true, 228}, Case{1024, true, 268},
                         Case{500, false, 0}}) {
        SCOPED_TRACE(c.width);
        resizeRoot(c.width);
        EXPECT_EQ(shell->isWideLayout(), c.wide);
        if (c.wide) {
            ASSERT_NE(shell->sidebar(), nullptr);
            EXPECT_EQ(shell->sidebar()->width(), c.sidebar);
            EXPECT_EQ(shell->bottomBar(), nullptr);
            EXPECT_EQ(shell->menuButton(), nullptr);
            EXPECT_NE(shell->storeButton(), nullptr);
        } else {
            EXPECT_EQ(shell->sidebar(), nullptr);
            EXPECT_NE(shell->bottomBar(), nullptr);
            EXPECT_NE(shell->menuButton(), nullptr);
            EXPECT_NE(shell->languageButton(), nullptr);
            EXPECT_EQ(shell->storeButton(), nullptr);
        }
        EXPECT_EQ(shell->appBar()->title(), QStringLiteral("گالری نقش"));
    }
}

TEST_F(ShellPageTest, WithoutAStoreEveryWidthShowsTheEmptyState)
{
    signIn(QStringLiteral("09127770000"));
    ASSERT_TRUE(session->isLoggedIn());
    ASSERT_TRUE(session->currentStore().is_null());
    showShell();
    // Without a store the width plays no part: even 1280 is not a wide layout, and none of the
    // store-bound controls exist, which is why their accessors must return null here.
    for (const int width : {500, 800, 1280}) {
        SCOPED_TRACE(width);
        resizeRoot(width);
        EXPECT_FALSE(shell->isWideLayout());
        EXPECT_EQ(shell->appBar()->title(), QStringLiteral("بدون فروشگاه"));
        EXPECT_EQ(shell->menuButton(), nullptr);
        EXPECT_EQ(shell->languageButton(), nullptr);
        EXPECT_EQ(shell->bottomBar(), nullptr);
        EXPECT_EQ(shell->productFab(), nullptr);
        auto* empty = qobject_cast<AppEmptyState*>(shell->bodyPage());
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("فروشگاه هنوز ساخته نشده است"));
        EXPECT_EQ(empty->actionButton()->text(), QStringLiteral("ادامه راه\u200cاندازی"));
    }
    // Opening the drawer has no effect without a store, even when called directly rather than
    // through the missing menu button.
    shell->openDrawer();
    EXPECT_EQ(shell->drawer(), nullptr);
}

// The tabs and the menu for each workspace mode and role.
TEST_F(ShellPageTest, TabsAndMenuPerModeAndRole)
{
    // One signed-in user in one store. The role belongs to the pair, so the same phone appears
    // with different stores, and the mode comes from the store alone.
    struct Case
    {
        const char* phone;
        qint64 store;
        bool manager;
        WorkspaceMode mode;
        QStringList tabs;
    };
    const QStringList fullTabs{QStringLiteral("داشبورد"), QStringLiteral("سفارش\u200cها"), QStringLiteral("محصولات"),
                               QStringLiteral("مشتریان")};
    const QStringList dmTabs{QStringLiteral("خانه"), QStringLiteral("اینباکس"), QStringLiteral("سفارش\u200cها"),
                             QStringLiteral("محصولات")};
    const Case cases[] = {
        {"09120000001", 1, true, WorkspaceMode::full, fullTabs},         // owner
        {"09120000001", 2, true, WorkspaceMode::instagramDm, dmTabs},    // owner
        {"09120000002", 1, true, WorkspaceMode::full, fullTabs},         // admin
        {"09120000004", 1, false, WorkspaceMode::full, fullTabs},        // viewer
        {"09120000003", 2, false, WorkspaceMode::instagramDm, dmTabs},   // support agent
        {"09120000004", 4, false, WorkspaceMode::instagramDm, dmTabs},   // staff
    };
    // Each case signs in anew and shows a new shell, so nothing carries over from the one before.
    // The store is selected after the sign-in and before the shell is built.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.phone << " store " << c.store);
        signIn(QString::fromLatin1(c.phone));
        selectStore(c.store);
        resizeRoot(500);
        showShell();
        EXPECT_EQ(shell->canManage(), c.manager);
        EXPECT_EQ(shell->workspaceMode(), c.mode);
        EXPECT_EQ(bottomLabels(), c.tabs);

        shell->openDrawer();
        ASSERT_NE(shell->drawer(), nullptr);
        EXPECT_EQ(menuIds(shell->drawer()->list()), expectedMenu(c.manager, c.mode));

        resizeRoot(1280);
        ASSERT_NE(shell->sidebar(), nullptr);
        const QList<Id> sidebar = menuIds(shell->sidebar()->list());
        QList<Id> primary;
        for (const ShellDestination& d : AppShellDestinations::primaryFor(c.mode))
            primary.append(d.id);
        // The side bar has no bottom bar beside it, so it lists the four tabs first and then the
        // same menu as the drawer: positions 0 to 3 are tabs, 4 onwards the menu.
        EXPECT_EQ(sidebar.mid(0, 4), primary);
        EXPECT_EQ(sidebar.mid(4), expectedMenu(c.manager, c.mode));
        const QStringList captions = shell->sidebar()->list()->captions();
        EXPECT_EQ(captions.first(), QStringLiteral("فروش"));
        EXPECT_EQ(captions.contains(QStringLiteral("مدیریت")), c.manager);
        // The bots group needs both conditions. The owner in store 2 has the management caption
        // but no bots, because that store is in Instagram-DM mode; the viewer in store 1 has
        // neither.
        EXPECT_EQ(captions.contains(QStringLiteral("ربات\u200cها")), c.manager && c.mode == WorkspaceMode::full);
    }
}

TEST_F(ShellPageTest, EntriesWithoutAPageAreHiddenAndTabsSayTheyAreOnTheirWay)
{
    // Emptied before the shell is built, so every lookup of a page fails. That leaves the tabs and
    // the entries the shell handles by itself, such as sheets, links to the outside and logout.
    Routes::clear();
    signIn();
    resizeRoot(1280);
    showShell();
    // The shell's own entries stay: they always lead somewhere.
    EXPECT_EQ(menuIds(shell->sidebar()->list()),
              (QList<Id>{Id::dashboard, Id::orders, Id::products, Id::customers, Id::switchWorkspaceMode,
                         Id::contactWhatsApp, Id::knowledgeBase, Id::switchStore, Id::theme, Id::language, Id::logout}));
    EXPECT_EQ(shell->bodyPage()->objectName(), QStringLiteral("shellTabPlaceholder"));
    // No way to add a product yet: no add button on the products tab.
    shell->handleNav(Id::products);
    EXPECT_EQ(shell->currentTab(), 2);
    EXPECT_EQ(shell->productFab(), nullptr);
    // A page that is not built leads nowhere.
    shell->handleNav(Id::team);
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(ShellPageTest, TabsSwitchInPlaceAndOnlyProductsHasTheAddButton)
{
    signIn();
    resizeRoot(1280);
    showShell();
    EXPECT_EQ(shell->bodyPage()->objectName(), toString(Id::dashboard));
    // The tab body is built with the embedded flag, unlike the pushed pages in the dispatch test.
    // The depth stays 1 through tab changes because the body is swapped inside the shell.
    EXPECT_TRUE(built.last().embedded);

    shell->handleNav(Id::orders);
    EXPECT_EQ(shell->currentTab(), 1);
    EXPECT_EQ(shell->bodyPage()->objectName(), toString(Id::orders));
    EXPECT_EQ(shell->productFab(), nullptr);
    EXPECT_EQ(navigator->depth(), 1);

    // The side bar's tap does the same.
    shell->sidebar()->list()->tiles().at(2)->click();
    EXPECT_EQ(shell->currentTab(), 2);
    ASSERT_NE(shell->productFab(), nullptr);
    EXPECT_EQ(shell->productFab()->text(), QStringLiteral("محصول"));

    // In Instagram-DM mode products is the fourth tab and still has it.
    selectStore(2);
    // The store changes under the living shell, and with it the tab order: products moves from
    // index 2 to index 3. The add button has to follow the page and not a fixed index.
    resizeRoot(500);
    shell->setCurrentTab(3);
    EXPECT_EQ(shell->bodyPage()->objectName(), toString(Id::products));
    EXPECT_NE(shell->productFab(), nullptr);
    // The Instagram home's inbox chip switches to the inbox tab.
    shell->setCurrentTab(0);
    // Returning to tab 0 built a dashboard for the new mode, and its builder stored the callback
    // called here. The assertion guards against calling an empty function.
    ASSERT_TRUE(openInbox);
    openInbox();
    EXPECT_EQ(shell->currentTab(), 1);
    EXPECT_EQ(shell->bodyPage()->objectName(), toString(Id::inbox));
    EXPECT_TRUE(built.last().embedded);
}

// One navigation call has several outcomes: a page pushed as it is, a page pushed inside a frame
// with an app bar, a change of tab, or a sheet or dialog. The depth tells a push from a tab
// change, and pushed pages are popped before the next step so it can be read from 1.
TEST_F(ShellPageTest, DispatchOfEachKindOfNavigationId)
{
    signIn();
    resizeRoot(1280);
    showShell();

    // Pushed pages.
    shell->handleNav(Id::discountCodes);
    EXPECT_EQ(top()->objectName(), toString(Id::discountCodes));
    EXPECT_FALSE(built.last().embedded);
    navigator->pop();
    shell->handleNav(Id::wordpress);
    EXPECT_EQ(top()->objectName(), toString(Id::wordpress));
    navigator->pop();
    // In full mode the inbox is pushed standalone.
    shell->handleNav(Id::inbox);
    EXPECT_EQ(top()->objectName(), toString(Id::inbox));
    EXPECT_FALSE(built.last().embedded);
    navigator->pop();

    // Framed: an app bar with the menu label above a page that has none.
    shell->handleNav(Id::stocks);
    EXPECT_EQ(top()->objectName(), QStringLiteral("shellFramedPage"));
    EXPECT_NE(top()->findChild<QWidget*>(toString(Id::stocks)), nullptr);
    EXPECT_EQ(top()->findChild<AppBar*>()->title(), QStringLiteral("انبار"));
    // A popped page is deleted some time after pop returns. The QPointer turns null at that
    // moment, which shows that the frame and the page inside it are really released.
    const QPointer<QWidget> framed = top();
    navigator->pop();
    ASSERT_TRUE(test::waitUntil([&] { return framed.isNull(); }));

    // A tab.
    shell->handleNav(Id::customers);
    EXPECT_EQ(shell->currentTab(), 3);
    EXPECT_EQ(navigator->depth(), 1);

    // Sheets and a dialog.
    shell->handleNav(Id::theme);
    ASSERT_NE(waitFor<ThemeSheet>(), nullptr);
    EXPECT_TRUE(root->findChild<ThemeSheet*>()->button(ThemeController::ThemeMode::system)->isChecked());
    root->findChild<ThemeSheet*>()->button(ThemeController::ThemeMode::dark)->click();
    EXPECT_EQ(theme.mode(), ThemeController::ThemeMode::dark);
    EXPECT_TRUE(waitGone<ThemeSheet>());

    shell->handleNav(Id::language);
    auto* languages = waitFor<LanguageSheet>();
    ASSERT_NE(languages, nullptr);
    languages->englishButton()->click();
    EXPECT_FALSE(locale.isFa());
    // Persian is put back because the texts checked below are Persian.
    locale.setLocale(QStringLiteral("fa"));

    shell->handleNav(Id::switchWorkspaceMode);
    auto* confirm = waitFor<WorkspaceModeSwitchForm>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->titleLabel()->text(), QStringLiteral("حالت فقط اینستاگرام"));
    EXPECT_EQ(confirm->actions()->confirmButton()->text(), QStringLiteral("محدود کن"));
    // Its window carries its own title, not the app's name.
    EXPECT_EQ(confirm->window()->windowTitle(), QStringLiteral("حالت فقط اینستاگرام"));
    // Cancelling must leave the mode as it was; the confirmed switch has tests of its own.
    confirm->actions()->cancelButton()->click();
    EXPECT_TRUE(waitGone<WorkspaceModeSwitchForm>());
    EXPECT_EQ(shell->workspaceMode(), WorkspaceMode::full);
}

// The mirror image of full mode: here the inbox is tab 1 and customers is pushed in a frame, while
// in full mode customers is tab 3 and the inbox is pushed.
TEST_F(ShellPageTest, InstagramModeFramesCustomersAndHasTheInboxAsATab)
{
    signIn();
    selectStore(2);
    resizeRoot(1280);
    showShell();
    shell->handleNav(Id::inbox);
    EXPECT_EQ(shell->currentTab(), 1);
    EXPECT_EQ(navigator->depth(), 1);
    shell->handleNav(Id::customers);
    ASSERT_EQ(navigator->depth(), 2);
    EXPECT_EQ(top()->objectName(), QStringLiteral("shellFramedPage"));
    EXPECT_EQ(top()->findChild<AppBar*>()->title(), QStringLiteral("مشتریان"));
}

// The inventory stands in the shell's frame: its back arrow, Escape and a
// link that shows another tab all ask the one question before typed hours
// are lost, and staying keeps them; with nothing typed it goes at once.
TEST_F(ShellPageTest, TheFramedInventoryAsksBeforeTypedHoursAreLeftWhicheverWayItIsLeft)
{
    // Brings in the application's own routes, because the question about unsaved input comes from
    // the real inventory page and not from a plain widget.
    registerAppRoutes();
    signIn();
    selectStore(2); // Instagram-DM: an inbox link shows its tab
    showShell();
    ASSERT_EQ(navigator->depth(), 1);
    // Returns the page only once its content has arrived and no fetch is running, so a late answer
    // cannot overwrite what the test types. The page sits inside the shell's frame and is
    // therefore searched for below the top page. On a timeout the result may be null or still
    // loading, and the expectation fails.
    const auto openInventory = [&]() -> inventory::StocksPage* {
        shell->handleNav(Id::stocks);
        inventory::StocksPage* page = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            page = top() ? top()->findChild<inventory::StocksPage*>() : nullptr;
            return page && page->state().hasContent() && !page->state().isFetching();
        }));
        return page;
    };
    // Looks the button up at each call, because every opening of the inventory makes a new frame
    // with its own app bar.
    const auto backArrow = [&] { return top()->findChild<AppBar*>()->backButton(); };

    ASSERT_NE(openInventory(), nullptr);
    backArrow()->click();
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 1; }));

    inventory::StocksPage* page = openInventory();
    ASSERT_NE(page, nullptr);
    QLineEdit* hours = page->hoursField();
    // The old value is selected first, so the typed keys replace it and the field holds exactly
    // 48, the text compared after each refused leave.
    hours->selectAll();
    QTest::keyClicks(hours, QStringLiteral("48"));
    ASSERT_TRUE(page->hasUnsavedInput());
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"back arrow", [&] { backArrow()->click(); }},
        {"Escape",
         [&] {
             // The window's own key: it takes it once it is the active window again.
             root->activateWindow();
             // An assertion inside this lambda leaves only the lambda, not the test; the wait for
             // the dialog after it then fails as well. The activation is needed because the dialog
             // of the previous way took the window's active state.
             ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
             QTest::keyClick(hours, Qt::Key_Escape);
         }},
        {"inbox link", [&] { route(QStringLiteral("/inbox")); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        leave();
        auto* ask = waitFor<AppDialog>();
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->objectName(), QStringLiteral("leaveDialog"));
        EXPECT_EQ(ask->windowTitle(), QStringLiteral("خروج بدون ذخیره؟"));
        // Rejecting means staying: the page is still on the stack at depth 2 with the typed text.
        // The same field pointer is used across all three ways, so the page must not be rebuilt
        // either.
        ask->reject();
        ASSERT_TRUE(waitGone<AppDialog>());
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(navigator->depth(), 2);
        EXPECT_EQ(hours->text(), QStringLiteral("48"));
    }
    // The link showed its tab under the page; leaving lands on it.
    EXPECT_EQ(shell->currentTab(), 1);
    backArrow()->click();
    auto* ask = waitFor<AppDialog>();
    ASSERT_NE(ask, nullptr);
    ask->accept();
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 1; }));
}

TEST_F(ShellPageTest, OutsideLinksReportWhatCouldNotBeOpened)
{
    signIn();
    showShell();
    // The launcher answers "not opened", which is what makes the shell show a message naming the
    // target. The second half switches the language first and so also proves that the message is
    // composed when the failure happens.
    installLauncher(false);
    shell->handleNav(Id::knowledgeBase);
    EXPECT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("باز کردن دانشنامه ممکن نشد"); }));
    EXPECT_FALSE(launched.isEmpty());
    snackBars->hideCurrent();

    locale.setLocale(QStringLiteral("en"));
    shell->handleNav(Id::contactWhatsApp);
    EXPECT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("Could not open WhatsApp support"); }));
    EXPECT_TRUE(launched.last().startsWith(QStringLiteral("https://wa.me/98")));

    installLauncher(true);
    // With a launcher that succeeds no new message may appear. Absence cannot be waited for, so
    // the test waits until the call is logged, lets the pending events run, and then compares the
    // last message with the one noted here.
    const QString before = snackBars->lastShown();
    const int calls = int(launched.size());
    shell->handleNav(Id::knowledgeBase);
    EXPECT_TRUE(test::waitUntil([&] { return launched.size() > calls; }));
    ASSERT_TRUE(test::drainEvents());
    EXPECT_EQ(snackBars->lastShown(), before);
}

TEST_F(ShellPageTest, DeepLinksOpenTheirTargets)
{
    signIn();
    showShell();
    auto* coordinator = DeepLinkCoordinator::instance();
    struct Case
    {
        const char* link;
        const char* page;
        qint64 id;
    };
    // Both billing forms, a path and a query on the root, lead to the SMS wallet. In full mode an
    // inbox link opens the inbox page, and its conversation number does not become the record id:
    // 40 in the link still gives id 0.
    const Case cases[] = {
        {"/orders/12", "orderDetail", 12},
        {"/platform-tickets/5", "platformTicketDetail", 5},
        {"/billing", "ShellNavId.smsWallet", 0},
        {"https://app.example/?page=billing&tab=loyalty", "ShellNavId.smsWallet", 0},
        {"/inbox", "ShellNavId.inbox", 0},
        {"/inbox?conversation=40", "ShellNavId.inbox", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        route(QString::fromLatin1(c.link));
        ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 2; }));
        EXPECT_EQ(top()->objectName(), QString::fromLatin1(c.page));
        EXPECT_EQ(built.last().id, c.id);
        EXPECT_FALSE(coordinator->pending().has_value());
        const QPointer<QWidget> opened = top();
        navigator->pop();
        EXPECT_EQ(navigator->depth(), 1);
        // Waits until the popped page is deleted, so each case starts from the shell alone.
        // Neighbouring cases open the same page, and a leftover one could otherwise be mistaken
        // for the new.
        ASSERT_TRUE(test::waitUntil([&] { return opened.isNull(); }));
    }

    // A briefing opens through its task and not as a page, so the build log shows it while the
    // depth stays 1.
    route(QStringLiteral("/coo/briefings/7"));
    ASSERT_TRUE(test::waitUntil([&] { return built.last().key == QStringLiteral("briefing"); }));
    EXPECT_EQ(built.last().id, 7);
    EXPECT_EQ(navigator->depth(), 1);
}

// Links that alternate between two orders: the second link to an order brings
// its open page to the front instead of building another; 200 of them open two pages.
TEST_F(ShellPageTest, LinksToAnOpenRecordBringItsPageToTheFront)
{
    signIn();
    showShell();
    for (int i = 0; i < 200; ++i) {
        // Even turns link to order 12, odd ones to 13, so the last turn, 199, leaves 13 in front.
        // Depth 3 is then the shell and the two orders.
        const qint64 id = i % 2 ? 13 : 12;
        route(QStringLiteral("/orders/%1").arg(id));
        ASSERT_TRUE(test::waitUntil([&] { return topIs(RouteId::orderDetail, id); })) << i;
    }
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(navigator->depth(), 3);
    EXPECT_EQ(builtCount(QStringLiteral("orderDetail")), 2);
    EXPECT_FALSE(DeepLinkCoordinator::instance()->pending().has_value());

    // Back from the front page shows the other one, then the shell.
    navigator->pop();
    EXPECT_TRUE(topIs(RouteId::orderDetail, 12));

    // The same for a ticket, and for the SMS wallet a billing link opens.
    for (int i = 0; i < 4; ++i) {
        route(QStringLiteral("/platform-tickets/5"));
        ASSERT_TRUE(test::waitUntil([&] { return topIs(RouteId::platformTicketDetail, 5); }));
        route(QStringLiteral("/billing"));
        ASSERT_TRUE(test::waitUntil([&] { return top()->objectName() == QStringLiteral("ShellNavId.smsWallet"); }));
    }
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(builtCount(QStringLiteral("platformTicketDetail")), 1);
    EXPECT_EQ(builtCount(QStringLiteral("ShellNavId.smsWallet")), 1);
    EXPECT_EQ(navigator->depth(), 4);
}

// A burst of links that arrives before any is handled keeps the latest of
// each kind; links to ever new records stack no more than the navigator's bound.
TEST_F(ShellPageTest, ABurstOfLinksKeepsTheLatestOfEachKindAndTheStackIsBounded)
{
    signIn();
    showShell();
    // The loop does not let events run, so no link is handled between the pushes and each replaces
    // the pending one of its kind. The last turn, 199, leaves order 13 and ticket 100 + 199 = 299;
    // each opens once, the ticket on top.
    for (int i = 0; i < 200; ++i) {
        route(QStringLiteral("/orders/%1").arg(i % 2 ? 13 : 12));
        route(QStringLiteral("/platform-tickets/%1").arg(100 + i));
    }
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 3; }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(navigator->depth(), 3);
    EXPECT_EQ(builtCount(QStringLiteral("orderDetail")), 1);
    EXPECT_EQ(built.last().id, 299);
    EXPECT_TRUE(topIs(RouteId::platformTicketDetail, 299));
    EXPECT_NE(navigator->pageFor(Routes::recordKey(RouteId::orderDetail, 13)), nullptr);
    EXPECT_FALSE(DeepLinkCoordinator::instance()->pending().has_value());

    // Every id is new, so nothing can be reused and three times the allowed number of pages is
    // asked for. The newest record is on top after each link while the depth never exceeds the
    // bound, so it is older pages that give way.
    for (int i = 0; i < 3 * Navigator::maxDepth; ++i) {
        route(QStringLiteral("/orders/%1").arg(1000 + i));
        ASSERT_TRUE(test::waitUntil([&] { return topIs(RouteId::orderDetail, 1000 + i); })) << i;
        EXPECT_LE(navigator->depth(), Navigator::maxDepth);
    }
    EXPECT_EQ(navigator->depth(), Navigator::maxDepth);
}

// Briefings open in a sheet: while one is open the next waits for it to
// close, and of several that wait only the latest opens.
TEST_F(ShellPageTest, BriefingLinksOpenOneSheetAtATime)
{
    signIn();
    showShell();
    // A closed gate has to be in place before the link arrives, because the briefing copies the
    // gate when it opens. With the default, already open gate the sheet would end at once and
    // nothing would have to wait.
    briefingClosed = test::Gate();
    route(QStringLiteral("/coo/briefings/7"));
    ASSERT_TRUE(test::waitUntil([&] { return builtCount(QStringLiteral("briefing")) == 1; }));
    for (const char* link : {"/coo/briefings/8", "/coo/briefings/9", "/orders/12"})
        route(QString::fromLatin1(link));
    // Links of other kinds go on meanwhile.
    ASSERT_TRUE(test::waitUntil([&] { return topIs(RouteId::orderDetail, 12); }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(builtCount(QStringLiteral("briefing")), 1);

    // The order of these three steps matters. The new closed gate is installed before the first
    // one opens; otherwise the next briefing would copy a gate already open and finish
    // immediately. The temporary copy is needed because the kept one is const, and it opens the
    // shared state.
    const test::Gate first = briefingClosed;
    briefingClosed = test::Gate();
    test::Gate(first).open();
    ASSERT_TRUE(test::waitUntil([&] { return builtCount(QStringLiteral("briefing")) == 2; }));
    // Of 8 and 9, which both waited, only the later opens. The count of 2 after this sheet closes
    // shows that 8 was dropped and not merely postponed.
    EXPECT_EQ(built.last().id, 9);
    briefingClosed.open();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(builtCount(QStringLiteral("briefing")), 2);
}

TEST_F(ShellPageTest, InboxLinkInInstagramModeSwitchesToTheTabWithOrWithoutConversation)
{
    signIn();
    selectStore(2);
    showShell();
    for (const char* link : {"/inbox?conversation=40", "/inbox"}) {
        SCOPED_TRACE(link);
        // Each round starts on the first tab, so reaching tab 1 is the effect of this link and not
        // left over from the previous one.
        shell->setCurrentTab(0);
        route(QString::fromLatin1(link));
        ASSERT_TRUE(test::waitUntil([&] { return shell->currentTab() == 1; }));
        EXPECT_EQ(navigator->depth(), 1);
        EXPECT_EQ(shell->bodyPage()->objectName(), toString(Id::inbox));
    }
}

TEST_F(ShellPageTest, LinksToPagesNotBuiltYetDoNothingAndAreConsumed)
{
    // No route leads anywhere now, yet each link must still be taken out of the coordinator. One
    // that stayed pending could open a page at some later moment, long after it was followed.
    Routes::clear();
    signIn();
    showShell();
    auto* coordinator = DeepLinkCoordinator::instance();
    for (const char* link : {"/orders/12", "/inbox", "/inbox?conversation=40", "/billing", "/coo/briefings/7",
                             "/platform-tickets/5"}) {
        SCOPED_TRACE(link);
        route(QString::fromLatin1(link));
        ASSERT_TRUE(test::drainEvents());
        EXPECT_EQ(navigator->depth(), 1);
        EXPECT_EQ(shell->currentTab(), 0);
        EXPECT_FALSE(coordinator->pending().has_value());
    }
    EXPECT_EQ(navigator->currentPage(), shell);
}

TEST_F(ShellPageTest, TheAppsOwnTableOpensTheOrdersTabAndOrderLinks)
{
    // With the application's own routes the tab body and the linked page are the real classes, so
    // the casts prove that the routes lead to the right page types.
    registerAppRoutes();
    signIn();
    showShell();
    shell->setCurrentTab(1);
    EXPECT_NE(qobject_cast<OrdersPage*>(shell->bodyPage()), nullptr);
    route(QStringLiteral("/orders/1001"));
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<OrderDetailPage*>(top()) != nullptr; }));
}

TEST_F(ShellPageTest, ALanguageChangeKeepsTheDashboardsPeriodAndTab)
{
    registerAppRoutes();
    signIn();
    showShell();
    auto* dashboard = qobject_cast<DashboardPage*>(shell->bodyPage());
    ASSERT_NE(dashboard, nullptr);
    dashboard->setPeriod(QStringLiteral("30d"));
    dashboard->tabBar()->setCurrentIndex(1);
    ASSERT_TRUE(waitForIdle());

    locale.setLocale(QStringLiteral("en"));
    // Rebuilds the body in the new language. The old dashboard's period and tab index must be
    // carried into the new page; the old pointer serves only for the comparison of addresses.
    shell->refreshAppearance();
    auto* rebuilt = qobject_cast<DashboardPage*>(shell->bodyPage());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, dashboard);
    EXPECT_EQ(rebuilt->period(), QStringLiteral("30d"));
    EXPECT_EQ(rebuilt->tabBar()->currentIndex(), 1);
    ASSERT_TRUE(waitForIdle());
    // Looks at the last summary request, so the kept period is not only displayed: the rebuilt
    // page also loads its figures for 30 days.
    EXPECT_EQ(sentToEither("/dashboard/summary").back().queryValue("period"), std::optional<std::string>("30d"));

    // Another tab and back: the dashboard opens on its first period again.
    shell->setCurrentTab(1);
    shell->setCurrentTab(0);
    ASSERT_NE(qobject_cast<DashboardPage*>(shell->bodyPage()), nullptr);
    EXPECT_EQ(qobject_cast<DashboardPage*>(shell->bodyPage())->period(), QStringLiteral("7d"));
}

TEST_F(ShellPageTest, ALinkThatArrivedBeforeTheShellIsHandledOnceAfterItsFirstFrame)
{
    signIn();
    // No shell exists yet, so the link stays pending in the coordinator until the first one is
    // shown. Depth 2, checked again once all is idle, shows that it was opened once and not a
    // second time.
    route(QStringLiteral("/orders/12"));
    showShell();
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 2; }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_EQ(top()->objectName(), QStringLiteral("orderDetail"));
    EXPECT_FALSE(DeepLinkCoordinator::instance()->pending().has_value());
}

TEST_F(ShellPageTest, ALinkArrivingWhileTheShellIsDisposedIsLeftForTheNextShell)
{
    signIn();
    showShell();
    const QPointer<ShellPage> old = shell;
    // A sign-out or a language change replaces the shell; the old one waits to be deleted.
    route(QStringLiteral("/orders/12"));
    // No events have run since the link was pushed, so the shell has not handled it when its place
    // as root is taken. The assertion below confirms that the old shell object still exists; it
    // must leave the link pending although it is still alive.
    auto* placeholder = new QWidget;
    navigator->setRoot(placeholder);
    ASSERT_TRUE(old);
    ASSERT_TRUE(test::drainEvents());
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_TRUE(DeepLinkCoordinator::instance()->pending().has_value());

    // The next shell takes it.
    showShell();
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 2; }));
    EXPECT_EQ(top()->objectName(), QStringLiteral("orderDetail"));
    EXPECT_EQ(built.last().id, 12);
}

TEST_F(ShellPageTest, StoreSwitchLandsOnTheFirstTab)
{
    signIn();
    showShell();
    shell->setCurrentTab(2);
    // The call returns while the sheet is still to come, and the task ends only after a row is
    // chosen and the store has been switched. Waiting for the task before answering the sheet
    // would run into the timeout.
    auto task = shell->switchStore();
    auto* sheet = waitFor<StoreSwitchSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->heading()->text(), QStringLiteral("انتخاب فروشگاه"));
    ASSERT_EQ(sheet->storeRows().size(), 2);
    EXPECT_TRUE(sheet->storeRows()[0]->isSelected());
    EXPECT_EQ(sheet->storeRows()[0]->subtitle(), QStringLiteral("مالک · همه امکانات"));
    EXPECT_EQ(sheet->storeRows()[1]->subtitle(), QStringLiteral("مالک · فقط اینستاگرام"));
    EXPECT_EQ(sheet->newStoreRow()->text(), QStringLiteral("فروشگاه جدید"));
    sheet->storeRows()[1]->click();
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_EQ(session->api().storeId(), 2);
    EXPECT_EQ(shell->currentTab(), 0);
    EXPECT_EQ(shell->workspaceMode(), WorkspaceMode::instagramDm);
    EXPECT_EQ(shell->bodyPage()->objectName(), toString(Id::dashboard));
    // The dashboard on the first tab is built again with the new store's mode; keeping the old
    // body would show the layout of the previous store.
    EXPECT_EQ(built.last().mode, WorkspaceMode::instagramDm);
}

TEST_F(ShellPageTest, AFailedStoreSwitchKeepsTheStoreAndSaysWhy)
{
    signIn();
    showShell();
    shell->setCurrentTab(2);
    // Scripted after the shell is up, so sign-in and first frame get normal answers and the
    // refusal hits the switch. The store id must be 1 again afterwards, or later requests would go
    // to a store the user may not use.
    primary->script("GET", "/stores/current", Reply::error(403, "به این فروشگاه دسترسی ندارید."));
    auto task = shell->switchStore();
    auto* sheet = waitFor<StoreSwitchSheet>();
    ASSERT_NE(sheet, nullptr);
    sheet->storeRows()[1]->click();
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("به این فروشگاه دسترسی ندارید."));
    EXPECT_EQ(session->api().storeId(), 1);
    EXPECT_EQ(shell->currentTab(), 2);
}

TEST_F(ShellPageTest, WorkspaceModeSwitchLandsOnTheFirstTabOfTheNewMode)
{
    signIn();
    selectStore(2);
    showShell();
    // Products is tab 3 in this mode but not in full mode, so keeping the index after the switch
    // would show a different page. The shell goes to tab 0 instead.
    shell->setCurrentTab(3);
    auto task = shell->confirmSwitchWorkspaceMode();
    auto* confirm = waitFor<WorkspaceModeSwitchForm>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->titleLabel()->text(), QStringLiteral("فعال\u200cسازی همه امکانات"));
    EXPECT_EQ(confirm->actions()->confirmButton()->text(), QStringLiteral("فعال کن"));
    confirm->actions()->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    Json sent;
    for (const auto& request : sentToEither("/stores/current")) {
        if (request.method == "PATCH")
            sent = request.json();
    }
    // The last PATCH is compared as a whole, so the request may carry the mode and nothing else of
    // the store.
    EXPECT_EQ(sent, (Json{{"workspace_mode", "full"}}));
    EXPECT_EQ(shell->workspaceMode(), WorkspaceMode::full);
    EXPECT_EQ(shell->currentTab(), 0);
    EXPECT_EQ(shell->bodyPage()->objectName(), toString(Id::dashboard));
}

TEST_F(ShellPageTest, AFailedModeSwitchKeepsTheMode)
{
    signIn(QStringLiteral("09120000002"));
    showShell();
    // The PATCH fails on the server, so the mode stays full. The user sees the server's own
    // message, and the task still finishes instead of staying open.
    primary->script("PATCH", "/stores/current", Reply::error(500, "خطای سرور"));
    auto task = shell->confirmSwitchWorkspaceMode();
    auto* confirm = waitFor<WorkspaceModeSwitchForm>();
    ASSERT_NE(confirm, nullptr);
    confirm->actions()->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("خطای سرور"));
    EXPECT_EQ(shell->workspaceMode(), WorkspaceMode::full);
}

TEST_F(ShellPageTest, StoreCreationSendsTheTrimmedNameAndModeAndLandsOnTheFirstTab)
{
    signIn();
    showShell();
    shell->setCurrentTab(2);
    auto task = shell->createStore();
    auto* form = waitFor<CreateStoreForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->window()->windowTitle(), QStringLiteral("فروشگاه جدید"));
    EXPECT_EQ(form->modeCards()->selected(), WorkspaceMode::instagramDm);
    form->modeCards()->card(WorkspaceMode::full)->click();
    EXPECT_EQ(form->modeCards()->selected(), WorkspaceMode::full);

    // A blank name does nothing and says nothing.
    form->nameField()->setText(QStringLiteral("   "));
    form->actions()->confirmButton()->click();
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sentToEither("/stores").empty());
    EXPECT_FALSE(form->errorLabel()->isVisible());

    form->nameField()->setText(QStringLiteral("  کتاب\u200cفروشی نو  "));
    form->actions()->confirmButton()->click();
    // A new store needs setup: the wizard follows, and the creation ends when it closes.
    ASSERT_TRUE(closeQuickSetupWizard());
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    const auto sent = sentToEither("/stores");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json(), (Json{{"name", "کتاب\u200cفروشی نو"}, {"workspace_mode", "full"}}));
    EXPECT_EQ(json::text(session->currentStore(), "name"), QStringLiteral("کتاب\u200cفروشی نو"));
    EXPECT_EQ(shell->currentTab(), 0);
    EXPECT_EQ(shell->appBar()->title(), QStringLiteral("کتاب\u200cفروشی نو"));
    EXPECT_TRUE(waitGone<CreateStoreForm>());
}

TEST_F(ShellPageTest, StoreCreationWithoutAnIdInTheAnswerSaysSoAndKeepsTheTab)
{
    signIn();
    showShell();
    shell->setCurrentTab(2);
    // The answer reports success but has no id, so the shell has nothing to select. The previous
    // store and the open tab have to stay.
    primary->script("POST", "/stores", Reply::json(Json{{"message", "ok"}, {"data", Json{{"name", "بی\u200cشناسه"}}}}, 201));
    auto task = shell->createStore();
    auto* form = waitFor<CreateStoreForm>();
    ASSERT_NE(form, nullptr);
    form->nameField()->setText(QStringLiteral("بی\u200cشناسه"));
    form->actions()->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("فروشگاه ساخته شد اما شناسه نامعتبر است."));
    // The store exists on the server: the form closed so it is not sent twice.
    EXPECT_TRUE(waitGone<CreateStoreForm>());
    EXPECT_EQ(sentToEither("/stores").size(), 1u);
    EXPECT_EQ(session->api().storeId(), 1);
    EXPECT_EQ(shell->currentTab(), 2);
}

TEST_F(ShellPageTest, AFailedStoreCreationKeepsTheFormWithTheNameAndTheError)
{
    signIn();
    showShell();
    // The final 1 limits the refusal to one answer; the second press reaches the backend's normal
    // handling and succeeds. Two requests in all are therefore right here, because the first one
    // made no store.
    primary->script("POST", "/stores", Reply::validation("name", "این نام قبلاً استفاده شده است."), 1);
    auto task = shell->createStore();
    auto* form = waitFor<CreateStoreForm>();
    ASSERT_NE(form, nullptr);
    form->nameField()->setText(QStringLiteral("گالری نقش"));
    form->actions()->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return form->errorLabel()->isVisible(); }));
    EXPECT_EQ(form->errorLabel()->text(), QStringLiteral("این نام قبلاً استفاده شده است."));
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("گالری نقش"));
    EXPECT_FALSE(form->isBusy());
    // The task belongs to the open form: a refused attempt does not end it, only success or
    // closing the form does.
    EXPECT_FALSE(task.isReady());
    // Sent again, it goes through.
    form->actions()->confirmButton()->click();
    ASSERT_TRUE(closeQuickSetupWizard());
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_EQ(sentToEither("/stores").size(), 2u);
}

// The store was made but its answer lost: it is looked for among the user's
// stores (one of that name that was not there before) and, found, selected as
// a create does; nothing is sent twice.
TEST_F(ShellPageTest, AStoreWhoseAnswerWasLostIsFoundAndSelected)
{
    signIn();
    showShell();
    shell->setCurrentTab(2);
    const QString name = QStringLiteral("گالری بی\u200cپاسخ");
    // The backend carries out this one request but its answer never arrives. Seen from the client
    // that looks like any lost connection, so the shell must look for the store before it could
    // send again.
    scriptEither("POST", "/stores", Reply::answerLost(), 1);
    auto task = shell->createStore();
    auto* form = waitFor<CreateStoreForm>();
    ASSERT_NE(form, nullptr);
    form->nameField()->setText(name);
    form->actions()->confirmButton()->click();
    ASSERT_TRUE(closeQuickSetupWizard());
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_TRUE(waitGone<CreateStoreForm>());
    EXPECT_EQ(sentToEither("POST", "/stores").size(), 1u);
    EXPECT_EQ(json::text(session->currentStore(), "name"), name);
    EXPECT_EQ(shell->currentTab(), 0);
}

// The answer is lost and the read after it fails too: the form says it is
// not known and offers no second "create"; the store switch reads the stores
// again (telling a failure of that read) and lists the store that landed;
// the form opened again looks for it before anything is sent.
TEST_F(ShellPageTest, AStoreWhoseAnswerAndTheReadAfterWereLostIsLookedForBeforeAnySecondCreate)
{
    signIn();
    showShell();
    const QString name = QStringLiteral("گالری بی\u200cپاسخ");
    // Counts the stores the session knows by this name, while onServer counts those that exist.
    // After the lost answer they differ, 0 against 1, and the next successful read makes both 1.
    const auto listed = [&] {
        int copies = 0;
        for (const Json& store : session->stores())
            copies += json::text(store, "name") == name;
        return copies;
    };
    const auto onServer = [&] { return storesOnServer(name); };
    scriptEither("POST", "/stores", Reply::answerLost(), 1);
    // The lookup after a lost answer reads the user's stores here. Failing that read once leaves
    // the outcome open: the form can report neither success nor failure.
    scriptEither("GET", "/auth/me", Reply::error(500, "خطای سرور (500)"), 1);
    auto task = shell->createStore();
    auto* form = waitFor<CreateStoreForm>();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(pressCreate(form, name));
    EXPECT_EQ(form->errorLabel()->text(), PageActions::unsettledText());
    EXPECT_EQ(snackBars->lastShown(), PageActions::unsettledText());
    EXPECT_TRUE(form->outcomeUnknownLabel()->isVisible());
    EXPECT_FALSE(form->actions()->confirmButton()->isEnabled());
    EXPECT_EQ(form->nameField()->text(), name);
    // A click on a disabled button does nothing, and the request count of 1 confirms that no
    // second create goes out while the outcome is unknown.
    form->actions()->confirmButton()->click();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sentToEither("POST", "/stores").size(), 1u);
    form->actions()->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_EQ(onServer(), 1);
    EXPECT_EQ(listed(), 0);

    // The switch reads the stores first; a failure of that read is told, and
    // no list that may lack the store is offered.
    scriptEither("GET", "/auth/me", Reply::error(500, "خطای سرور (500)"), 1);
    // Waiting and visible messages are removed first, so the failure of the coming read can be
    // shown right away and is what lastShown reports.
    snackBars->clearQueue();
    snackBars->hideCurrent();
    auto failedSwitch = shell->switchStore();
    ASSERT_TRUE(test::waitUntil([&] { return failedSwitch.isReady(); }));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("خطای سرور (500)"));
    EXPECT_TRUE(waitGone<StoreSwitchSheet>());
    // Read again, it lists the store that landed.
    auto listing = shell->switchStore();
    auto* sheet = waitFor<StoreSwitchSheet>();
    ASSERT_NE(sheet, nullptr);
    // The user's two stores and the one that landed. Choosing the first row ends the task and also
    // makes another store current, so the final check on the current store proves that the last
    // step selected the new one.
    ASSERT_EQ(sheet->storeRows().size(), 3);
    EXPECT_EQ(listed(), 1);
    sheet->storeRows()[0]->click();
    ASSERT_TRUE(test::waitUntil([&] { return listing.isReady(); }));

    // Opened again and sent with the same name: found, not made twice.
    auto again = shell->createStore();
    form = waitFor<CreateStoreForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->actions()->confirmButton()->isEnabled());
    form->nameField()->setText(name);
    form->actions()->confirmButton()->click();
    ASSERT_TRUE(closeQuickSetupWizard());
    ASSERT_TRUE(test::waitUntil([&] { return again.isReady(); }));
    EXPECT_TRUE(waitGone<CreateStoreForm>());
    // Still one POST over the whole test: the reopened form found the store by its name and
    // selected it instead of creating it again.
    EXPECT_EQ(sentToEither("POST", "/stores").size(), 1u);
    EXPECT_EQ(onServer(), 1);
    EXPECT_EQ(json::text(session->currentStore(), "name"), name);
}

// The same after the form closed on "not known", with the user's stores cut
// to the keys the service's carry: opened again with another name, its press
// finds the store sent before, says so and keeps the new name unsent; the
// next press makes the store of the new name.
TEST_F(ShellPageTest, AStoreNamedAnewAfterNotKnownFindsTheEarlierOneAndKeepsTheNewName)
{
    signIn();
    // Every answer to this read is cut down, so the search for the lost store has to manage with
    // id, name, role and workspace mode. A check that relied on another field would fail here.
    reshapeEither("GET", "/auth/me", [](Json& answer) {
        test::keepOnly(answer, Json::parse(R"({"*": null, "user": {"*": null,
            "stores": [{"id": null, "name": null, "role": null, "workspace_mode": null}]}})"));
    });
    showShell();
    const QString first = QStringLiteral("گالری بی\u200cپاسخ");
    const QString later = QStringLiteral("گالری نام\u200cتازه");
    const auto onServer = [&](const QString& name) { return storesOnServer(name); };
    scriptEither("POST", "/stores", Reply::answerLost(), 1);
    scriptEither("GET", "/auth/me", Reply::error(500, "خطای سرور (500)"), 1);
    auto task = shell->createStore();
    QPointer<CreateStoreForm> form = waitFor<CreateStoreForm>();
    ASSERT_TRUE(form);
    ASSERT_TRUE(pressCreate(form, first));
    EXPECT_EQ(form->errorLabel()->text(), PageActions::unsettledText());
    form->actions()->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));

    auto again = shell->createStore();
    form = waitFor<CreateStoreForm>();
    ASSERT_TRUE(form);
    ASSERT_TRUE(pressCreate(form, later));
    // The form is expected to survive this press, since it found the earlier store but has not
    // sent the new name. The QPointer lets the test see a closed form as null instead of reading a
    // deleted one.
    ASSERT_TRUE(form) << "the form stays with the new name";
    EXPECT_EQ(form->errorLabel()->text(), PageActions::earlierArrivedText());
    EXPECT_EQ(form->nameField()->text(), later);
    EXPECT_TRUE(form->actions()->confirmButton()->isEnabled());
    EXPECT_EQ(sentToEither("POST", "/stores").size(), 1u);
    EXPECT_EQ(onServer(first), 1);
    EXPECT_EQ(onServer(later), 0);
    EXPECT_EQ(json::text(session->currentStore(), "name"), first) << "the store that arrived is the current one";

    // The earlier store is settled now, so this press is an ordinary create. The POST count rises
    // from 1 to 2 and each name exists once on the server.
    form->actions()->confirmButton()->click();
    ASSERT_TRUE(closeQuickSetupWizard());
    ASSERT_TRUE(test::waitUntil([&] { return again.isReady(); }));
    EXPECT_EQ(sentToEither("POST", "/stores").size(), 2u);
    EXPECT_EQ(onServer(first), 1);
    EXPECT_EQ(onServer(later), 1);
    EXPECT_EQ(json::text(session->currentStore(), "name"), later);
}

TEST_F(ShellPageTest, AddFlowTellsThatProductsChangedOnlyAfterASave)
{
    signIn();
    showShell();
    shell->setCurrentTab(2);
    QWidget* products = shell->bodyPage();
    ASSERT_NE(shell->productFab(), nullptr);
    int changes = 0;
    // The shell is the context object, so the connection ends with it and the local counter is not
    // written to by a later signal.
    QObject::connect(session.get(), &SessionState::productsChanged, shell, [&] { ++changes; });

    // First round: the form closes with an empty value, so nothing is announced. Second round: it
    // closes with true, and the signal comes. Together that must be one signal, not two.
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved);
        auto task = shell->openProductForm();
        QWidget* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        auto* manual = sheet->findChild<QAbstractButton*>(QStringLiteral("addProductManual"));
        ASSERT_NE(manual, nullptr);
        EXPECT_NE(sheet->findChild<QAbstractButton*>(QStringLiteral("addProductImport")), nullptr);
        manual->click();
        ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 2; }));
        EXPECT_EQ(top()->objectName(), QStringLiteral("productForm"));
        navigator->pop(saved ? QVariant(true) : QVariant());
        ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
        ASSERT_TRUE(waitForIdle());
    }
    EXPECT_EQ(changes, 1);
    // The products page reloads itself in place rather than being built again.
    EXPECT_EQ(shell->bodyPage(), products);

    // Another tab shows what changed by being built again.
    shell->setCurrentTab(0);
    // Held weakly because the rebuild deletes this page. If it is gone by then the pointer is
    // null, which also differs from the new body; the object name, copied beforehand, shows that
    // the same tab was built again.
    QPointer<QWidget> other = shell->bodyPage();
    ASSERT_NE(other, products);
    const QString name = other->objectName();
    auto task = shell->openProductForm();
    QWidget* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<QAbstractButton*>(QStringLiteral("addProductManual"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 2; }));
    navigator->pop(QVariant(true));
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_EQ(changes, 2);
    EXPECT_NE(shell->bodyPage(), other.data());
    EXPECT_EQ(shell->bodyPage()->objectName(), name);
}

TEST_F(ShellPageTest, DrawerShowsTheStoreAndClosesBeforeNavigating)
{
    signIn();
    resizeRoot(500);
    showShell();
    shell->menuButton()->click();
    AppShellDrawer* drawer = shell->drawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->storeNameLabel()->text(), QStringLiteral("گالری نقش"));
    EXPECT_EQ(drawer->avatarLabel()->text(), QStringLiteral("گ"));
    ShellNavTile* discount = nullptr;
    for (ShellNavTile* tile : drawer->list()->tiles()) {
        if (tile->navId() == Id::discountCodes)
            discount = tile;
    }
    ASSERT_NE(discount, nullptr);
    discount->click();
    // Checked directly after the click, without waiting: the drawer is closed in the same call
    // that pushes the page, so it never lies over the new one.
    EXPECT_EQ(shell->drawer(), nullptr);
    EXPECT_EQ(top()->objectName(), toString(Id::discountCodes));
}

TEST_F(ShellPageTest, DrawerAvatarAndNameForBlankOrMissingStoreNames)
{
    EXPECT_EQ(AppShellDrawer::initials(QStringLiteral("   ")), QStringLiteral("O"));
    EXPECT_EQ(AppShellDrawer::initials(QString()), QStringLiteral("O"));
    // Leading blanks are skipped before the first character is taken; a name with nothing else
    // falls back to "O".
    EXPECT_EQ(AppShellDrawer::initials(QStringLiteral("  Termeh")), QStringLiteral("T"));
    // One user-perceived character, not one code unit.
    EXPECT_EQ(AppShellDrawer::initials(QStringLiteral("e\u0301clair")), QStringLiteral("e\u0301"));

    signIn();
    resizeRoot(500);
    // The store exists and is selected, but its answer has no name. The app bar then shows its "no
    // store" title while the drawer opens and uses a fixed name, which shows that the drawer
    // depends on the store and not on its name.
    primary->script("GET", "/stores/current", Reply::json(Json{{"data", Json{{"id", 1}, {"role", "owner"}}}}));
    selectStore(1);
    showShell();
    EXPECT_EQ(shell->appBar()->title(), QStringLiteral("بدون فروشگاه"));
    shell->openDrawer();
    ASSERT_NE(shell->drawer(), nullptr);
    EXPECT_EQ(shell->drawer()->storeNameLabel()->text(), QStringLiteral("اروانتا"));
}

// The page under the drawer takes Escape as a window-wide key: the drawer
// closes first, wherever in it the focus is, and the page stays.
TEST_F(ShellPageTest, EscapeClosesTheDrawer)
{
    registerAppRoutes();
    signIn();
    resizeRoot(500);
    showShell();
    // A page with its window-wide Escape under the drawer.
    shell->setCurrentTab(1);
    QWidget* tab = shell->bodyPage();
    ASSERT_NE(qobject_cast<AppPage*>(tab), nullptr);
    // The window is the active one, as on a desktop: its shortcuts hear the key.
    shell->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell->window()));
    for (const bool onAnEntry : {false, true}) {
        SCOPED_TRACE(onAnEntry ? "focus on an entry" : "focus on the drawer");
        shell->openDrawer();
        ASSERT_NE(shell->drawer(), nullptr);
        if (onAnEntry)
            shell->drawer()->list()->tiles().first()->setFocus();
        // As the window system gives it: to the window, then its focus.
        QTest::keyClick(shell->window()->windowHandle(), Qt::Key_Escape);
        EXPECT_EQ(shell->drawer(), nullptr);
        EXPECT_EQ(shell->bodyPage(), tab);
    }
}

TEST_F(ShellPageTest, EnglishMenuLabelsAndTitles)
{
    // Set before the shell is built, so this covers labels made in English from the start and not
    // a change of language at run time.
    locale.setLocale(QStringLiteral("en"));
    signIn();
    resizeRoot(1280);
    showShell();
    const QStringList captions = shell->sidebar()->list()->captions();
    EXPECT_EQ(captions.first(), QStringLiteral("Sales"));
    EXPECT_TRUE(captions.contains(QStringLiteral("Store and channel settings")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Bots")));
    EXPECT_EQ(shell->sidebar()->list()->tiles().first()->text(), QStringLiteral("Dashboard"));
    EXPECT_EQ(shell->sidebar()->list()->tiles().last()->text(), QStringLiteral("Log out"));
}

TEST_F(ShellPageTest, SignOutClearsTheSessionAndTellsTheRoot)
{
    signIn();
    showShell();
    shell->handleNav(Id::logout);
    ASSERT_TRUE(test::waitUntil([&] { return sessionChanges == 1; }));
    EXPECT_FALSE(session->isLoggedIn());
    EXPECT_EQ(session->api().token(), std::nullopt);
    EXPECT_EQ(sentToEither("/auth/logout").size(), 1u);

    // Also when the backend cannot be reached.
    signIn();
    showShell();
    // Both servers drop the request, so switching to the fallback cannot rescue it. The local
    // session has to be cleared all the same, and the root told a second time.
    primary->script("POST", "/auth/logout", Reply{.drop = true});
    fallback->script("POST", "/auth/logout", Reply{.drop = true});
    auto task = shell->logout();
    // A longer limit than usual, since the task ends only after the attempts on both servers have
    // failed.
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }, std::chrono::seconds(20)));
    EXPECT_EQ(sessionChanges, 2);
    EXPECT_FALSE(session->isLoggedIn());
}

// A failure that is no refusal of the backend (here the preferences cannot be
// written while the store is selected) is reported by the one reporting path,
// and the shell is free again: the next change is not refused.
TEST_F(ShellPageTest, AnUnexpectedFailureOfAStoreChangeIsReportedAndLeavesTheShellFree)
{
    signIn();
    showShell();
    int reported = 0;
    // Counts only the general failure text, so other messages shown during a case do not disturb
    // the comparison with the count before it.
    QObject::connect(snackBars, &SnackBarHost::shown, snackBars, [&](const QString& text) { reported += text == unexpectedErrorMessage(); });
    CreateStoreForm* form = nullptr;
    struct Case
    {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"choosing a store",
         [&] {
             shell->handleNav(Id::switchStore);
             auto* sheet = waitFor<StoreSwitchSheet>();
             ASSERT_NE(sheet, nullptr);
             // Switched on only after the sheet is open, so opening works normally and the failure
             // falls into the change itself. An assertion in these lambdas leaves only the lambda;
             // the missing report then fails the case in the loop.
             prefs.failing = true;
             sheet->storeRows()[1]->click();
         }},
        {"switching the mode",
         [&] {
             shell->handleNav(Id::switchWorkspaceMode);
             auto* confirm = waitFor<WorkspaceModeSwitchForm>();
             ASSERT_NE(confirm, nullptr);
             prefs.failing = true;
             confirm->actions()->confirmButton()->click();
         }},
        {"making a store",
         [&] {
             shell->handleNav(Id::switchStore);
             auto* sheet = waitFor<StoreSwitchSheet>();
             ASSERT_NE(sheet, nullptr);
             sheet->newStoreRow()->click();
             // Stored outside the lambda because this form, unlike the sheet and the mode dialog,
             // stays open after the failure and is checked after the loop.
             form = waitFor<CreateStoreForm>();
             ASSERT_NE(form, nullptr);
             form->nameField()->setText(QStringLiteral("فروشگاه تازه"));
             prefs.failing = true;
             form->actions()->confirmButton()->click();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        snackBars->clearQueue();
        snackBars->hideCurrent();
        const int before = reported;
        c.change();
        EXPECT_TRUE(test::waitUntil([&] { return reported == before + 1; }));
        // Writing works again before the next case begins. The shell must also no longer be busy
        // by now, or the next case would be refused and its sheet would not appear.
        prefs.failing = false;
        EXPECT_FALSE(shell->isSessionBusy());
        EXPECT_TRUE(waitGone<StoreSwitchSheet>());
        EXPECT_TRUE(waitGone<WorkspaceModeSwitchForm>());
    }
    // The form stays to be sent again, no longer busy.
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isBusy());
    EXPECT_TRUE(form->actions()->confirmButton()->isEnabled());
    form->actions()->cancelButton()->click();
    EXPECT_TRUE(waitGone<CreateStoreForm>());
}

TEST_F(ShellPageTest, AnUnexpectedFailureOfTheQuickSetupStartIsReportedAndItMayStartAgain)
{
    int opened = 0;
    // A complete table is made again because setEntries replaces what SetUp installed, including
    // the real wizard, whose place is taken by the throwing entry.
    QList<RouteEntry> table = fullTable();
    table.prepend(RouteEntry{RouteId::quickSetup, std::nullopt, {}, [&opened](RouteArgs) -> QCoro::Task<QVariant> {
                                 ++opened;
                                 throw std::runtime_error("the wizard broke");
                                 // Never reached, but it makes the lambda a coroutine. The
                                 // exception is then stored in the returned task and appears where
                                 // the shell awaits it; without this line it would be thrown out
                                 // of the call itself.
                                 co_return QVariant();
                             }});
    Routes::setEntries(table);
    // Without a store the wizard starts by itself after the first frame.
    signIn(QStringLiteral("09127770000"));
    showShell();
    ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == unexpectedErrorMessage(); }));
    EXPECT_EQ(opened, 1);
    // The open flag must be cleared on the failure path as well. If it stayed set, the shell would
    // believe a wizard is running and the button below could not start another.
    EXPECT_FALSE(shell->isQuickSetupOpen());

    // The empty state's "continue the setup" is not refused.
    auto* empty = qobject_cast<AppEmptyState*>(shell->bodyPage());
    ASSERT_NE(empty, nullptr);
    empty->actionButton()->click();
    EXPECT_TRUE(test::waitUntil([&] { return opened == 2; }));
    EXPECT_FALSE(shell->isQuickSetupOpen());
}
