// A new user in the demo: the whole app on the local backend, driven only
// through what is on screen, from the sign-in page to the shell and back.
#include "root/orvanta_app.h"

#include "core/widgets/app_context.h"
#include "core/prefs/prefs.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/language_sheet.h"
#include "features/auth/login_page.h"
#include "features/shell/shell_nav_menu.h"
#include "features/shell/shell_page.h"
#include "features/shell/shell_sheets.h"
#include "support/backend.h"
#include "support/coro.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace orvanta::shell;
using namespace orvanta::auth;

using namespace orvanta;

namespace {

const QString kPhone = QStringLiteral("09120000001");
const QString kCode = QStringLiteral("12345");

// The four tabs of each mode as the side bar lists them.
const QString kFullTabsFa = QStringLiteral("داشبورد | سفارش\u200cها | محصولات | مشتریان");
const QString kDmTabsFa = QStringLiteral("خانه | اینباکس | سفارش\u200cها | محصولات");
const QString kDmTabsEn = QStringLiteral("Home | Inbox | Orders | Products");

AppTimings walkTimings()
{
    AppTimings timings = AppTimings::current();
    // The card between the two sign-in steps comes in at once.
    timings.loginStepTransition = std::chrono::milliseconds(0);
    return timings;
}

// Every widget of the app the user can see now: shown, in a shown window.
template<typename T>
QList<T*> onScreen()
{
    QList<T*> out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (auto* self = qobject_cast<T*>(top))
            out.append(self);
        for (T* widget : top->findChildren<T*>()) {
            if (widget->isVisible())
                out.append(widget);
        }
    }
    return out;
}

// The widget on screen whose visible text is `text`.
template<typename T>
T* onScreenWithText(const QString& text)
{
    T* found = nullptr;
    for (T* widget : onScreen<T>()) {
        if (widget->text() == text)
            found = widget;
    }
    return found;
}

template<typename T>
T* waitOnScreen(const std::function<bool(T*)>& match = {})
{
    T* found = nullptr;
    test::waitUntil([&] {
        for (T* widget : onScreen<T>()) {
            if (!match || match(widget))
                found = widget;
        }
        return found != nullptr;
    });
    return found;
}

// Types key by key, as a keyboard of any script would.
void type(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QString describe(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') + widget->objectName();
}

// A click of the pointer at the middle of the widget, through its window as
// the system would deliver it: a scrim, a modal dialog or a sibling drawn
// over it takes the click instead, and the tap fails.
::testing::AssertionResult tap(QWidget* widget)
{
    if (!widget)
        return ::testing::AssertionFailure() << "nothing to tap";
    if (!widget->isVisible() || !widget->isEnabled())
        return ::testing::AssertionFailure() << describe(widget).toStdString() << " is hidden or disabled";
    // Scrolled to first, as the user would.
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
            scroll->ensureWidgetVisible(widget, 0, 0);
            if (!orvanta::test::drainEvents())
                return ::testing::AssertionFailure() << "what the scroll posted never ran";
        }
    }
    QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, widget->rect().center());
    QWidget* hit = window->childAt(at);
    if (hit != widget && !widget->isAncestorOf(hit))
        return ::testing::AssertionFailure() << describe(widget).toStdString() << " is covered by "
                                             << describe(hit).toStdString();
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != window
        && !QApplication::activeModalWidget()->isAncestorOf(window))
        return ::testing::AssertionFailure() << describe(widget).toStdString() << " is behind a modal dialog";
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    if (!orvanta::test::drainEvents())
        return ::testing::AssertionFailure() << "what the tap posted never ran";
    return ::testing::AssertionSuccess();
}

class SignInShellWalkTest : public test::BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // As the app's entry point does.
        Prefs::setCurrent(&prefs);
    }

    void TearDown() override
    {
        app.reset();
        EXPECT_TRUE(test::waitUntilQuiet());
        Prefs::setCurrent(nullptr);
        // The app set the application's direction and palette; the next test starts clean.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        BackendTest::TearDown();
    }

    // The app as the demo window shows it, with nothing saved.
    void start()
    {
        app = std::make_unique<OrvantaApp>(prefs, secrets);
        app->resize(1280, 720);
        app->show();
    }

    LoginPage* loginPage() const { return app ? qobject_cast<LoginPage*>(app->home()) : nullptr; }
    ShellPage* shell() const { return app ? qobject_cast<ShellPage*>(app->home()) : nullptr; }

    bool labelShown(QWidget* within, const QString& text) const
    {
        for (auto* label : within->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == text)
                return true;
        }
        return false;
    }

    // The sign-in page, ready for input once its settings arrived.
    LoginPage* waitForSignIn()
    {
        LoginPage* page = nullptr;
        test::waitUntil([&] {
            page = loginPage();
            return page && page->isVisible() && page->isConfigLoaded();
        });
        return page;
    }

    // The phone step: the number typed, the terms accepted when asked for,
    // the code asked for; returns once the code step is up.
    void enterPhone(const QString& typed)
    {
        LoginPage* page = waitForSignIn();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(tap(page->phoneField()));
        type(page->phoneField(), typed);
        if (page->termsRow()->isVisible()) {
            EXPECT_FALSE(page->sendButton()->isEnabled()) << "the code can be asked for before the terms are accepted";
            ASSERT_TRUE(tap(page->termsCheckBox()));
            ASSERT_TRUE(page->termsCheckBox()->isChecked());
        }
        QPushButton* send = onScreenWithText<QPushButton>(QStringLiteral("دریافت کد تأیید"));
        ASSERT_EQ(send, page->sendButton());
        ASSERT_TRUE(tap(send));
        ASSERT_TRUE(test::waitUntil([&] {
            return page->step() == LoginPage::Step::code && !page->isBusy() && !page->isTransitioning()
                   && page->codeField()->isVisible();
        }));
        EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("کد تأیید"));
    }

    // The code step: the code typed and "verify" tapped.
    void enterCode(const QString& code)
    {
        LoginPage* page = loginPage();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(tap(page->codeField()));
        // Whatever is in the field is replaced.
        QTest::keyClick(page->codeField(), Qt::Key_A, Qt::ControlModifier);
        type(page->codeField(), code);
        QPushButton* verify = onScreenWithText<QPushButton>(QStringLiteral("تأیید و ورود"));
        ASSERT_EQ(verify, page->verifyButton());
        ASSERT_TRUE(tap(verify));
    }

    ShellPage* waitForShell()
    {
        ShellPage* page = nullptr;
        test::waitUntil([&] {
            page = shell();
            return page && page->isVisible() && !menuTiles().isEmpty();
        });
        return page;
    }

    // The side bar's entries as they read, the four tabs first; none until
    // a rebuilt side bar is on screen.
    QList<ShellNavTile*> menuTiles() const
    {
        ShellPage* page = shell();
        if (!page || !page->sidebar() || !page->sidebar()->isVisible())
            return {};
        return page->sidebar()->list()->tiles();
    }

    // "a | b | c | d", readable in a failure.
    QString tabLabels() const
    {
        QStringList out;
        for (ShellNavTile* tile : menuTiles().mid(0, 4))
            out.append(tile->text());
        return out.join(QStringLiteral(" | "));
    }

    int selectedTab() const
    {
        const QList<ShellNavTile*> tiles = menuTiles().mid(0, 4);
        for (int i = 0; i < tiles.size(); ++i) {
            if (tiles[i]->isSelected())
                return i;
        }
        return -1;
    }

    ShellNavTile* menuEntry(const QString& label) const
    {
        for (ShellNavTile* tile : menuTiles()) {
            if (tile->text() == label)
                return tile;
        }
        return nullptr;
    }

    // The app bar's title once the rebuilt frame is on screen.
    QString storeTitle() const
    {
        ShellPage* page = shell();
        return page && page->appBar() && page->appBar()->isVisible() && !menuTiles().isEmpty() ? page->appBar()->title()
                                                                                                : QString();
    }

    // The request bodies that reached either backend.
    std::vector<Json> sent(const std::string& method, const std::string& path) const
    {
        std::vector<Json> out;
        for (const auto& request : sentToEither(method, path))
            out.push_back(request.json());
        return out;
    }

    size_t requestCount(const std::string& method, const std::string& path) const
    {
        return sent(method, path).size();
    }

    std::optional<QString> storedToken() { return test::run(secrets.read(QStringLiteral("token"))); }

    // Story 1: from the loading screen to the shell on the first store.
    void signInAsNewUser(const QString& typedPhone)
    {
        start();
        // The loading screen first, in Persian.
        EXPECT_EQ(app->home()->objectName(), QStringLiteral("loadingPage"));
        EXPECT_TRUE(labelShown(app->home(), QStringLiteral("در حال بارگذاری…")));

        // Then the Persian sign-in page, right to left.
        LoginPage* page = waitForSignIn();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(app->layoutDirection(), Qt::RightToLeft);
        EXPECT_TRUE(page->isRightToLeft());
        EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("ورود با موبایل"));
        EXPECT_TRUE(page->phoneField()->text().isEmpty());

        enterPhone(typedPhone);
        if (HasFatalFailure())
            return;
        enterCode(kCode);
        if (HasFatalFailure())
            return;

        // The shell, on the first of the owner's stores.
        ASSERT_NE(waitForShell(), nullptr);
        EXPECT_EQ(storeTitle(), QStringLiteral("گالری نقش"));
        EXPECT_EQ(tabLabels(), kFullTabsFa);
        EXPECT_EQ(selectedTab(), 0);
        EXPECT_TRUE(storedToken().has_value());

        // What went out: the number in ASCII digits, the code and the accepted terms.
        const auto sends = sent("POST", "/auth/otp/send");
        ASSERT_EQ(sends.size(), 1u);
        EXPECT_EQ(sends[0].value("phone", Json()), Json(kPhone.toStdString()));
        const auto verifies = sent("POST", "/auth/otp/verify");
        ASSERT_EQ(verifies.size(), 1u);
        EXPECT_EQ(verifies[0].value("phone", Json()), Json(kPhone.toStdString()));
        EXPECT_EQ(verifies[0].value("code", Json()), Json(kCode.toStdString()));
        std::lock_guard lock(primary->mutex());
        EXPECT_EQ(verifies[0].value("accepted_terms_version", Json()), primary->data()["otp_config"]["legal"]["version"]);
    }

    // Opens a side-bar entry by its label.
    void openMenuEntry(const QString& label)
    {
        ShellNavTile* entry = menuEntry(label);
        ASSERT_NE(entry, nullptr) << label.toStdString();
        ASSERT_TRUE(tap(entry));
    }

    // A radio of a sheet opened from the menu.
    void choose(const QString& label)
    {
        QRadioButton* radio = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (radio = onScreenWithText<QRadioButton>(label)) != nullptr; }))
            << label.toStdString();
        ASSERT_TRUE(tap(radio));
    }

    // The shell after a language or theme change: the same shell, refreshed
    // in place, once it shows what the change leads to.
    ShellPage* waitForRefreshedShell(const QPointer<QWidget>& before, const std::function<bool()>& refreshed)
    {
        ShellPage* page = nullptr;
        test::waitUntil([&] {
            page = shell();
            return page && page->isVisible() && !menuTiles().isEmpty() && refreshed();
        });
        EXPECT_EQ(page, before.data()) << "the shell is kept, not built again";
        return page;
    }

    ScopedTimings shortTimings{walkTimings()};
    std::unique_ptr<OrvantaApp> app;
};

} // namespace

TEST_F(SignInShellWalkTest, NewUserSignsInSwitchesStoreModeLanguageAndThemeThenSignsOut)
{
    // 1. Loading, the sign-in page, the number, the terms, the code: the shell on the first store.
    signInAsNewUser(kPhone);
    if (HasFatalFailure())
        return;
    const QString token = *storedToken();

    // Another tab first, so that landing on the first one shows.
    openMenuEntry(QStringLiteral("محصولات"));
    ASSERT_TRUE(test::waitUntil([&] { return selectedTab() == 2; }));

    // 2. The store button of the app bar, then the second store of the sheet.
    ShellPage* page = shell();
    ASSERT_NE(page->storeButton(), nullptr);
    EXPECT_EQ(page->storeButton()->accessibleName(), QStringLiteral("تعویض فروشگاه"));
    ASSERT_TRUE(tap(page->storeButton()));
    auto* sheet = waitOnScreen<StoreSwitchSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->heading()->text(), QStringLiteral("انتخاب فروشگاه"));
    ShellSheetRow* first = onScreenWithText<ShellSheetRow>(QStringLiteral("گالری نقش"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isSelected());
    ShellSheetRow* second = onScreenWithText<ShellSheetRow>(QStringLiteral("پوشاک ترمه"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->subtitle(), QStringLiteral("مالک · فقط اینستاگرام"));
    EXPECT_FALSE(second->isSelected());
    ASSERT_TRUE(tap(second));
    ASSERT_TRUE(test::waitUntil([&] { return storeTitle() == QStringLiteral("پوشاک ترمه"); }));
    // The Instagram-DM tabs, the first one selected.
    EXPECT_EQ(tabLabels(), kDmTabsFa);
    EXPECT_EQ(selectedTab(), 0);
    EXPECT_EQ(shell()->currentTab(), 0);
    EXPECT_TRUE(test::waitUntil([] { return onScreen<StoreSwitchSheet>().isEmpty(); }));

    // 3. The mode entry of the menu, confirmed: every feature, then back to Instagram only.
    struct ModeSwitch
    {
        QString entry;
        QString confirm;
        const char* sent;
        QString tabs;
    };
    const ModeSwitch switches[] = {
        {QStringLiteral("فعال\u200cسازی همه امکانات"), QStringLiteral("فعال کن"), "full", kFullTabsFa},
        {QStringLiteral("حالت فقط اینستاگرام"), QStringLiteral("محدود کن"), "instagram_dm", kDmTabsFa},
    };
    for (const ModeSwitch& s : switches) {
        SCOPED_TRACE(s.sent);
        // Again away from the first tab.
        openMenuEntry(QStringLiteral("محصولات"));
        ASSERT_TRUE(test::waitUntil([&] { return selectedTab() > 0; }));
        const size_t patches = requestCount("PATCH", "/stores/current");
        openMenuEntry(s.entry);
        auto* confirm = waitOnScreen<WorkspaceModeSwitchForm>();
        ASSERT_NE(confirm, nullptr);
        ASSERT_EQ(confirm->actions()->confirmButton()->text(), s.confirm);
        ASSERT_TRUE(tap(confirm->actions()->confirmButton()));
        ASSERT_TRUE(test::waitUntil([&] { return tabLabels() == s.tabs; }));
        EXPECT_EQ(selectedTab(), 0);
        EXPECT_EQ(storeTitle(), QStringLiteral("پوشاک ترمه"));
        const auto sentPatches = sent("PATCH", "/stores/current");
        ASSERT_EQ(sentPatches.size(), patches + 1);
        EXPECT_EQ(sentPatches.back(), (Json{{"workspace_mode", s.sent}}));
        EXPECT_TRUE(test::waitUntil([&] { return onScreen<WorkspaceModeSwitchForm>().isEmpty(); }));
    }

    // 4. English from the language menu: everything again, left to right, still signed in.
    QPointer<QWidget> before = shell();
    openMenuEntry(QStringLiteral("زبان"));
    choose(QStringLiteral("English"));
    page = waitForRefreshedShell(before, [&] { return tabLabels() == kDmTabsEn; });
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(app->layoutDirection(), Qt::LeftToRight);
    EXPECT_FALSE(page->isRightToLeft());
    EXPECT_EQ(tabLabels(), kDmTabsEn);
    EXPECT_EQ(page->sidebar()->list()->captions().first(), QStringLiteral("Sales"));
    // The side bar moved to the left edge.
    EXPECT_EQ(page->sidebar()->mapTo(app.get(), QPoint(0, 0)).x(), 0);
    EXPECT_EQ(storeTitle(), QStringLiteral("پوشاک ترمه"));
    EXPECT_TRUE(test::waitUntil([] { return onScreen<LanguageSheet>().isEmpty(); }));
    EXPECT_EQ(storedToken(), token);

    // And back to Persian, right to left.
    before = shell();
    openMenuEntry(QStringLiteral("Language"));
    choose(QStringLiteral("فارسی"));
    page = waitForRefreshedShell(before, [&] { return tabLabels() == kDmTabsFa; });
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(app->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(tabLabels(), kDmTabsFa);
    EXPECT_EQ(page->sidebar()->mapTo(app.get(), QPoint(0, 0)).x() + page->sidebar()->width(), app->width());

    // 5. Dark, then light again, from the theme menu; still signed in on the same store.
    struct ThemeChoice
    {
        QString label;
        bool dark;
    };
    for (const ThemeChoice& choice : {ThemeChoice{QStringLiteral("تاریک"), true}, ThemeChoice{QStringLiteral("روشن"), false}}) {
        SCOPED_TRACE(choice.label.toStdString());
        before = shell();
        openMenuEntry(QStringLiteral("تم برنامه"));
        choose(choice.label);
        page = waitForRefreshedShell(before, [&] { return app->context().theme().dark == choice.dark; });
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(app->context().theme().dark, choice.dark);
        // The window itself is painted in the other theme.
        EXPECT_EQ(QApplication::palette().color(QPalette::Window).lightness() < 128, choice.dark);
        EXPECT_EQ(storeTitle(), QStringLiteral("پوشاک ترمه"));
        EXPECT_EQ(tabLabels(), kDmTabsFa);
        EXPECT_EQ(app->layoutDirection(), Qt::RightToLeft);
    }
    EXPECT_EQ(storedToken(), token);

    // 6. Sign out: the sign-in page returns and the token is gone, here and on the backend.
    EXPECT_EQ(requestCount("POST", "/auth/logout"), 0u);
    openMenuEntry(QStringLiteral("خروج"));
    LoginPage* login = waitForSignIn();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->titleLabel()->text(), QStringLiteral("ورود با موبایل"));
    EXPECT_EQ(login->step(), LoginPage::Step::phone);
    EXPECT_EQ(storedToken(), std::nullopt);
    const std::vector<devserver::RecordedRequest> logouts = sentToEither("/auth/logout");
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_EQ(logouts[0].header("authorization"), "Bearer " + token.toStdString());
}

TEST_F(SignInShellWalkTest, PersianDigitsTypedForTheNumberReachTheBackendAsAscii)
{
    signInAsNewUser(QStringLiteral("۰۹۱۲۰۰۰۰۰۰۱"));
}

TEST_F(SignInShellWalkTest, AWrongCodeShowsTheErrorAndKeepsTheCodeStep)
{
    start();
    enterPhone(kPhone);
    if (HasFatalFailure())
        return;
    enterCode(QStringLiteral("54321"));
    if (HasFatalFailure())
        return;
    LoginPage* page = loginPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return page->errorLabel()->isVisible() && !page->isBusy(); }));
    EXPECT_EQ(page->errorLabel()->text(), QStringLiteral("کد وارد شده نادرست است."));
    EXPECT_EQ(page->step(), LoginPage::Step::code);
    EXPECT_EQ(loginPage(), page);
    // What was typed stays, ready to be corrected.
    EXPECT_EQ(page->codeField()->text(), QStringLiteral("54321"));
    EXPECT_EQ(storedToken(), std::nullopt);

    // The right code then signs in.
    enterCode(kCode);
    ASSERT_NE(waitForShell(), nullptr);
    EXPECT_EQ(storeTitle(), QStringLiteral("گالری نقش"));
}
