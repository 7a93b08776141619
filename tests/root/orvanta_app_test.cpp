/*
 * Drives the root widget through boot, sign-in, language and theme changes and the end of a
 * session, against test servers. What a test puts into the preferences, the secrets and the
 * scripted replies before it builds the app is what the boot finds, so that setup has to come
 * first. The boot then runs in the event loop, and a test waits for it to finish before it looks
 * at the page that became home. Signed-in tests get their token through the backend's own
 * one-time-code requests. The theme preference, the message handler and the logging rules are
 * shared by the whole process, so tests that change them put them back.
 */
#include "root/orvanta_app.h"

#include "core/widgets/app_context.h"

#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"
#include "features/auth/login_page.h"
#include "features/orders/order_form_page.h"
#include "features/shell/shell_page.h"
#include "root/session_ended_banner.h"
#include "support/backend.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMutex>
#include <QPushButton>
#include <QVBoxLayout>

using namespace orvanta::shell;
using namespace orvanta::orders;
using namespace orvanta::auth;

using namespace orvanta;
using devserver::Reply;

namespace {

// Adds ways to start the app signed out or signed in, on top of the servers, preferences and
// secrets of the backend fixture.
class OrvantaAppTest : public test::BackendTest
{
protected:
    // Construction starts the boot at once, so anything the boot should read must be stored before
    // this call. The app gets a size but is not shown.
    std::unique_ptr<OrvantaApp> start()
    {
        auto app = std::make_unique<OrvantaApp>(prefs, secrets);
        app->resize(800, 600);
        return app;
    }

    // Says only that the boot ended within the wait, not where it ended; callers check home() for
    // that.
    static bool waitBooted(OrvantaApp& app)
    {
        return test::waitUntil([&] { return !app.isBooting(); });
    }

    // Looks through all labels below the page, at any depth and whether visible or not, for one
    // whose whole text is equal.
    static bool showsText(QWidget* page, const QString& text)
    {
        for (auto* label : page->findChildren<QLabel*>())
            if (label->text() == text)
                return true;
        return false;
    }

    // A token the backend accepts, saved as the last run left it.
    void storeToken()
    {
        // The code has to be asked for before it can be verified. The number is also the one that
        // the sign-in page should show again after an ended session.
        test::run(api->post(QStringLiteral("/auth/otp/send"), Json{{"phone", "09120000001"}}, false));
        const Json answer = test::run(
            api->post(QStringLiteral("/auth/otp/verify"), Json{{"phone", "09120000001"}, {"code", "12345"}}, false));
        // The boot looks for a saved session under this same key.
        test::run(secrets.write(QStringLiteral("token"), QString::fromStdString(answer["token"].get<std::string>())));
    }

    // The app restored into the shell.
    std::unique_ptr<OrvantaApp> startSignedIn()
    {
        // The token goes in before the app is built, as the boot would otherwise find none and end
        // on the sign-in page. The checks here are EXPECT because ASSERT cannot be used in a
        // function that returns a value; the app is returned even if one fails.
        storeToken();
        auto app = start();
        EXPECT_TRUE(waitBooted(*app));
        EXPECT_NE(qobject_cast<ShellPage*>(app->home()), nullptr);
        return app;
    }

    // A page pushed over the home with something typed into it.
    static QLineEdit* pushTypedPage(OrvantaApp& app, std::optional<QCoro::Task<QVariant>>& route)
    {
        // The caller keeps the pushed route's task in its own optional, so the task lasts for the
        // rest of the test. The field belongs to the page, so callers hold it in a QPointer, which
        // turns null if a rebuild deletes the page.
        auto* page = new QWidget;
        auto* field = new QLineEdit(page);
        (new QVBoxLayout(page))->addWidget(field);
        field->setText(QStringLiteral("یادداشتی نیمه‌نوشته"));
        route.emplace(app.navigator().push(page));
        return field;
    }
};

// The first checks run before the event loop has had a turn, so they see the loading page as the
// constructor left it, in Persian, the language used when none is saved.
TEST_F(OrvantaAppTest, WithoutTokenBootsToSignInWithoutAnyRequest)
{
    auto app = start();
    EXPECT_TRUE(app->isBooting());
    EXPECT_EQ(app->home()->objectName(), QStringLiteral("loadingPage"));
    EXPECT_TRUE(showsText(app->home(), QStringLiteral("در حال بارگذاری…")));
    ASSERT_TRUE(waitBooted(*app));
    EXPECT_NE(qobject_cast<LoginPage*>(app->home()), nullptr);
    // Only the sign-in page's own settings are asked for; nothing is restored.
    for (const auto& request : allSentToEither())
        EXPECT_EQ(request.path, "/auth/otp/config");
    // A restore would ask for "/auth/me"; without a token there is nothing to ask about.
    EXPECT_TRUE(sentToEither("/auth/me").empty());
}

TEST_F(OrvantaAppTest, HeldStartKeepsTheLoadingScreenAndTouchesNothingUntilReleased)
{
    // The third constructor argument receives the start function instead of letting the boot run.
    // It is called inside the constructor, so release is already set when the next line checks it.
    std::function<void()> release;
    auto app = std::make_unique<OrvantaApp>(prefs, secrets,
                                            [&](std::function<void()> start) { release = std::move(start); });
    ASSERT_TRUE(release);
    // Gives the event loop time to run anything that was queued, so the null checks below prove
    // that the boot is held and not merely late.
    ASSERT_TRUE(waitForIdle());
    // Neither the session (its credential-store read) nor the update check started.
    EXPECT_TRUE(app->isBooting());
    EXPECT_EQ(app->session(), nullptr);
    EXPECT_EQ(app->updateGate(), nullptr);
    EXPECT_EQ(app->home()->objectName(), QStringLiteral("loadingPage"));

    release();
    // Both objects exist as soon as release() returns, while the boot itself still needs the event
    // loop.
    EXPECT_NE(app->session(), nullptr);
    EXPECT_NE(app->updateGate(), nullptr);
    ASSERT_TRUE(waitBooted(*app));
    EXPECT_NE(qobject_cast<LoginPage*>(app->home()), nullptr);
}

// Whoever holds the start function can outlive the app, so calling it late must not touch the
// destroyed widget. There is nothing to expect afterwards: the test passes if the call returns.
TEST_F(OrvantaAppTest, StartReleasedAfterTheRootIsGoneDoesNothing)
{
    std::function<void()> release;
    auto app = std::make_unique<OrvantaApp>(prefs, secrets,
                                            [&](std::function<void()> start) { release = std::move(start); });
    app.reset();
    release();
}

TEST_F(OrvantaAppTest, StoredTokenRestoresTheShell)
{
    storeToken();
    auto app = start();
    ASSERT_TRUE(waitBooted(*app));
    EXPECT_NE(qobject_cast<ShellPage*>(app->home()), nullptr);
    ASSERT_NE(app->session(), nullptr);
    EXPECT_TRUE(app->session()->isLoggedIn());
}

TEST_F(OrvantaAppTest, RejectedTokenEndsOnSignInWithTheSessionCleared)
{
    // This token was not issued by the backend, and the saved store id stands for what an earlier
    // session left behind. Both must be gone at the end, one from the secrets and the other from
    // the preferences.
    test::run(secrets.write(QStringLiteral("token"), QStringLiteral("stale")));
    prefs.setInteger(QStringLiteral("store_id"), 1);
    primary->script("GET", "/auth/me", Reply::error(401, "Unauthenticated."));

    auto app = start();
    ASSERT_TRUE(waitBooted(*app));
    EXPECT_NE(qobject_cast<LoginPage*>(app->home()), nullptr);
    EXPECT_EQ(test::run(secrets.read(QStringLiteral("token"))), std::nullopt);
    EXPECT_FALSE(prefs.contains(QStringLiteral("store_id")));
}

TEST_F(OrvantaAppTest, BrokenPreferenceStoreStillEndsOnSignIn)
{
    // Set before the start so that the boot's own use of the preferences fails. A boot that let
    // such an error through would stay on the loading page.
    prefs.failing = true;
    auto app = start();
    ASSERT_TRUE(waitBooted(*app));
    EXPECT_NE(qobject_cast<LoginPage*>(app->home()), nullptr);
}

TEST_F(OrvantaAppTest, SavedEnglishGivesLeftToRightFromTheFirstRebuild)
{
    // Nothing is awaited before the first two checks, so a locale applied only at the end of the
    // boot would fail them.
    prefs.setString(QStringLiteral("app_locale"), QStringLiteral("en"));
    auto app = start();
    // The preferences are read before the session restore: the loading screen is already English.
    EXPECT_EQ(app->layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(showsText(app->home(), QStringLiteral("Loading…")));
    ASSERT_TRUE(waitBooted(*app));
    EXPECT_EQ(app->home()->layoutDirection(), Qt::LeftToRight);
}

TEST_F(OrvantaAppTest, LanguageAndThemeChangesRebuildEverything)
{
    auto app = start();
    ASSERT_TRUE(waitBooted(*app));
    // The sign-in page is built anew on each rebuild. The QPointer becomes null if the old page is
    // deleted, so no dangling address is compared with the new one.
    const QPointer<QWidget> before = app->home();
    int rebuilds = 0;
    QObject::connect(app.get(), &OrvantaApp::rebuilt, [&] { ++rebuilds; });

    app->localeController().setLocale(QStringLiteral("en"));
    // The signal is emitted before setLocale() returns, once for each change.
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(app->layoutDirection(), Qt::LeftToRight);
    EXPECT_NE(app->home(), before.data());

    app->themeController().setMode(ThemeController::ThemeMode::dark);
    EXPECT_EQ(rebuilds, 2);
    EXPECT_TRUE(app->context().theme().dark);
}

TEST_F(OrvantaAppTest, TheHostWindowIsNamedAfterTheAppInItsLanguage)
{
    // The app is a child of the host's window, which the system shows the title of.
    QWidget host;
    // A title other than the app's, so the check shows that the app replaced it. The host is
    // declared first and owns the app as its child, and deletes it at the end of the test.
    host.setWindowTitle(QStringLiteral("orvanta"));
    auto* app = new OrvantaApp(prefs, secrets, &host);
    (new QVBoxLayout(&host))->addWidget(app);
    host.show();
    // The title is already set while the boot is still running, and it changes again with the
    // language.
    EXPECT_EQ(host.windowTitle(), QStringLiteral("اروانتا"));
    ASSERT_TRUE(waitBooted(*app));
    app->localeController().setLocale(QStringLiteral("en"));
    EXPECT_EQ(host.windowTitle(), QStringLiteral("Orvanta"));
}

TEST_F(OrvantaAppTest, WhatWasTypedOnTheSignInPageSurvivesALanguageChange)
{
    auto app = start();
    ASSERT_TRUE(waitBooted(*app));
    auto* login = qobject_cast<LoginPage*>(app->home());
    ASSERT_NE(login, nullptr);
    login->phoneField()->setText(QStringLiteral("09120000001"));

    app->localeController().setLocale(QStringLiteral("en"));
    auto* rebuilt = qobject_cast<LoginPage*>(app->home());
    ASSERT_NE(rebuilt, nullptr);
    // Only the address of the old page is compared here. It must be another page, so the number in
    // its field was carried over and not simply left in place.
    EXPECT_NE(rebuilt, login);
    EXPECT_EQ(rebuilt->phoneField()->text(), QStringLiteral("09120000001"));
    EXPECT_EQ(rebuilt->step(), LoginPage::Step::phone);
}

} // namespace

namespace {

// A language or theme change restyles the shell in place: the same shell on
// the same tab, the page pushed over it still open with what was typed, and
// a pushed order form showing its amounts and labels in the new language.
TEST_F(OrvantaAppTest, ALanguageOrThemeChangeKeepsTheShellAndThePushedPages)
{
    auto app = startSignedIn();
    ASSERT_FALSE(HasFatalFailure());
    auto* shell = qobject_cast<ShellPage*>(app->home());
    shell->setCurrentTab(1);
    std::optional<QCoro::Task<QVariant>> typedRoute;
    const QPointer<QLineEdit> typed = pushTypedPage(*app, typedRoute);
    auto* form = new OrderFormPage(*app->session());
    auto formRoute = app->navigator().push(form);
    // Changes made while the form still loads would mix its late answers with the rebuild, so both
    // loads must end first.
    ASSERT_TRUE(test::waitUntil([&] { return !form->isLoadingShipping() && !form->isLoadingWarehouses(); }));
    auto* total = form->findChild<QLabel*>(QStringLiteral("totalValue"));
    auto* payment = form->findChild<QComboBox*>(QStringLiteral("paymentMethodCombo"));
    EXPECT_EQ(payment->currentText(), QStringLiteral("پرداخت در محل"));
    int rebuilds = 0;
    QObject::connect(app.get(), &OrvantaApp::rebuilt, [&] { ++rebuilds; });

    app->localeController().setLocale(QStringLiteral("en"));
    app->themeController().setMode(ThemeController::ThemeMode::dark);
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(app->home(), shell);
    EXPECT_EQ(shell->currentTab(), 1);
    // The shell, the page with the typed note and the order form on top of it.
    EXPECT_EQ(app->navigator().depth(), 3);
    EXPECT_EQ(app->navigator().currentPage(), form);
    ASSERT_FALSE(typed.isNull());
    EXPECT_EQ(typed->text(), QStringLiteral("یادداشتی نیمه‌نوشته"));
    EXPECT_EQ(app->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(form->layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(app->context().theme().dark);
    EXPECT_EQ(total->text(), QStringLiteral("0 Toman"));
    EXPECT_EQ(payment->currentText(), QStringLiteral("Cash on delivery"));
    // The label is translated, but the value behind it, which does not depend on the language,
    // must stay selected.
    EXPECT_EQ(payment->currentData().toString(), QStringLiteral("cod"));
}

// The platform switches to dark while the app runs: in system mode the app
// follows at once, in a chosen mode it stays.
TEST_F(OrvantaAppTest, TheSystemThemeFollowsThePlatformWhileRunning)
{
    bool platformDark = false;
    // The reader holds a reference to the local variable, so it has to be removed before the test
    // returns. The refresh makes the stored preference light before the app is built.
    ThemeController::setPlatformReader([&] { return std::optional<bool>(platformDark); });
    ThemeController::refreshSystemPreference();
    auto app = start();
    ASSERT_TRUE(waitBooted(*app));
    ASSERT_EQ(app->themeController().mode(), ThemeController::ThemeMode::system);
    EXPECT_FALSE(app->context().theme().dark);

    const auto platformChanges = [&](bool dark) {
        platformDark = dark;
        // What the platform sends every window when its theme changes.
        QEvent change(QEvent::ThemeChange);
        // sendEvent() delivers the event before it returns, but the app may act on it later, so
        // the test waits for the dark theme.
        QCoreApplication::sendEvent(app.get(), &change);
    };
    platformChanges(true);
    ASSERT_TRUE(test::waitUntil([&] { return app->context().theme().dark; }));
    // The body and (through the application palette) the title bar.
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 128);

    app->themeController().setMode(ThemeController::ThemeMode::light);
    // The platform goes to light first so that the switch to dark is a change again. The wait lets
    // the preference reach dark before the app's theme is read; the chosen light mode must hold
    // against it.
    platformChanges(false);
    platformChanges(true);
    test::waitUntil([] { return ThemeController::systemPrefersDark(); });
    EXPECT_FALSE(app->context().theme().dark);

    // The reader and the preference are static and would carry over into the next test.
    ThemeController::setPlatformReader({});
    ThemeController::setSystemPrefersDark(false);
}

// A 401 after sign-in: one notice however many requests fail, the page and
// what was typed left alone, no server text; "sign in again" leads to the
// sign-in page with the number filled in.
TEST_F(OrvantaAppTest, AnEndedSessionIsSaidOnceAndKeepsWhatWasTyped)
{
    auto app = startSignedIn();
    ASSERT_FALSE(HasFatalFailure());
    std::optional<QCoro::Task<QVariant>> route;
    const QPointer<QLineEdit> typed = pushTypedPage(*app, route);
    QWidget* page = app->navigator().currentPage();
    int notices = 0;
    QObject::connect(app.get(), &OrvantaApp::sessionEnded, [&] { ++notices; });
    SessionEndedBanner* banner = app->sessionEndedBanner();
    EXPECT_TRUE(banner->isHidden());

    primary->script("*", "/orders", Reply::error(401, "Unauthenticated."));
    // The same failure three times: each request throws, but the signal is counted once for all of
    // them.
    for (int i = 0; i < 3; ++i) {
        try {
            test::run(app->session()->api().get(QStringLiteral("/orders")));
            ADD_FAILURE() << "no error";
        } catch (const ApiException& e) {
            // The caller gets the client's own message in place of the server's
            // "Unauthenticated.".
            EXPECT_EQ(e.message(), ApiClient::sessionEndedMessage());
        }
    }
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(banner->isHidden());
    EXPECT_FALSE(banner->messageLabel()->text().contains(QStringLiteral("Unauthenticated")));
    EXPECT_EQ(banner->signInButton()->text(), QStringLiteral("ورود دوباره"));
    // Nothing moved until the user chooses.
    EXPECT_EQ(app->navigator().currentPage(), page);
    ASSERT_FALSE(typed.isNull());
    EXPECT_EQ(typed->text(), QStringLiteral("یادداشتی نیمه‌نوشته"));
    // The rejected token does not sign the user out by itself; that waits for the button below.
    EXPECT_TRUE(app->session()->isLoggedIn());

    banner->signInButton()->click();
    LoginPage* login = nullptr;
    // The predicate also stores the page it finds, so login is set once the wait succeeds.
    ASSERT_TRUE(test::waitUntil([&] { return (login = qobject_cast<LoginPage*>(app->home())) != nullptr; }));
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(login->phoneField()->text(), QStringLiteral("09120000001"));
    EXPECT_EQ(test::run(secrets.read(QStringLiteral("token"))), std::nullopt);
    // The dead token was not sent anywhere on the way out.
    EXPECT_TRUE(sentToEither("/auth/logout").empty());
}

// Qt may call a message handler from any thread, so the collected lines are guarded.
QMutex g_logMutex;
QStringList g_sessionLog;

// A message handler is a plain function without a context of its own, which is why it writes to
// globals. It keeps the lines of one category and drops all others while it is installed.
void keepSessionLines(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (context.category && QByteArray(context.category) == "orvanta.session") {
        QMutexLocker lock(&g_logMutex);
        g_sessionLog << message;
    }
}

// Why a session ended is written down every time, and a page under the
// banner offers no retry: nothing sent with the dead token can succeed.
TEST_F(OrvantaAppTest, AnEndedSessionSaysWhyAndOffersNoRetryThatCannotSucceed)
{
    auto app = startSignedIn();
    ASSERT_FALSE(HasFatalFailure());
    g_sessionLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepSessionLines);
    // Info lines of this category must be switched on, as the reason for the end is logged at that
    // level.
    QLoggingCategory::setFilterRules(QStringLiteral("orvanta.session.info=true"));

    AppErrorState before(QStringLiteral("down"), [] {}, app->navigator().currentPage());
    // isHidden() reads the button's own state. The app is not shown here, so isVisible() would be
    // false in both cases.
    EXPECT_FALSE(before.retryButton()->isHidden());

    primary->script("*", "/orders", Reply::error(401, "Unauthenticated."));
    EXPECT_THROW(test::run(app->session()->api().get(QStringLiteral("/orders"))), ApiException);
    EXPECT_FALSE(app->sessionEndedBanner()->isHidden());
    // Built the same way as the first one, but after the 401. The error state looks at the session
    // when it is made and leaves out the retry.
    AppErrorState after(ApiClient::sessionEndedMessage(), [] {}, app->navigator().currentPage());
    EXPECT_TRUE(after.retryButton()->isHidden());

    app->sessionEndedBanner()->signInButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<LoginPage*>(app->home()) != nullptr; }));
    // The former handler returns before the lines are joined, so no message is added while they
    // are read.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    const QString log = g_sessionLog.join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("401 on GET /orders"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("signing in again"))) << log.toStdString();

    // Signed out: the next token starts afresh.
    EXPECT_FALSE(app->session()->api().isSessionRejected());
}

// Signing in on a machine without a credential store says once, as a snack
// bar, that the session is not kept; with a store it says nothing.
TEST_F(OrvantaAppTest, SigningInWithoutACredentialStoreSaysTheSessionIsNotKept)
{
    const QString note = QStringLiteral("این رایانه جای امنی برای نگه‌داشتن ورود ندارد؛ بار بعد باید دوباره وارد شوید.");
    // The same sign-in twice, first with a store that keeps secrets and then without one.
    for (const bool persistent : {true, false}) {
        SCOPED_TRACE(persistent);
        secrets.persistent = persistent;
        auto app = start();
        ASSERT_TRUE(waitBooted(*app));
        auto* login = qobject_cast<LoginPage*>(app->home());
        ASSERT_NE(login, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return login->isConfigLoaded(); }));
        login->phoneField()->setText(QStringLiteral("09120000001"));
        login->termsCheckBox()->click();
        login->sendButton()->click();
        // The step alone is not enough: the page may still be busy with the request that led to
        // it.
        ASSERT_TRUE(test::waitUntil([&] { return login->step() == LoginPage::Step::code && !login->isBusy(); }));
        login->codeField()->setText(QStringLiteral("12345"));
        login->verifyButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<ShellPage*>(app->home()) != nullptr; }));
        SnackBarHost* snacks = app->context().snackBars();
        // One comparison covers both rounds: the note must be absent when persistent is true and
        // the last one shown when it is false.
        EXPECT_EQ(snacks->lastShown() == note, !persistent);
        // A token left in the secrets would restore the shell in the next round, which expects the
        // sign-in page.
        test::run(app->session()->logout());
    }
}

} // namespace
