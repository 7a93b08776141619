#include "root/orvanta_app.h"

#include "core/extensions/app_context.h"

#include "core/session/session_state.h"
#include "core/widgets/navigator.h"
#include "features/auth/login_page.h"
#include "features/shell/shell_page.h"
#include "support/backend.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

using namespace orvanta;
using devserver::Reply;

namespace {

class OrvantaAppTest : public test::BackendTest
{
protected:
    std::unique_ptr<OrvantaApp> start()
    {
        auto app = std::make_unique<OrvantaApp>(prefs, secrets);
        app->resize(800, 600);
        return app;
    }

    static bool waitBooted(OrvantaApp& app)
    {
        return test::waitUntil([&] { return !app.isBooting(); });
    }

    static bool showsText(QWidget* page, const QString& text)
    {
        for (auto* label : page->findChildren<QLabel*>())
            if (label->text() == text)
                return true;
        return false;
    }
};

TEST_F(OrvantaAppTest, WithoutTokenBootsToSignInWithoutAnyRequest)
{
    auto app = start();
    EXPECT_TRUE(app->isBooting());
    EXPECT_EQ(app->home()->objectName(), QStringLiteral("loadingPage"));
    EXPECT_TRUE(showsText(app->home(), QStringLiteral("در حال بارگذاری…")));
    ASSERT_TRUE(waitBooted(*app));
    EXPECT_NE(qobject_cast<LoginPage*>(app->home()), nullptr);
    // Only the sign-in page's own settings are asked for; nothing is restored.
    for (const auto& request : primary->requests())
        EXPECT_EQ(request.path, "/auth/otp/config");
    for (const auto& request : fallback->requests())
        EXPECT_EQ(request.path, "/auth/otp/config");
    EXPECT_TRUE(primary->requestsTo("/auth/me").empty());
}

TEST_F(OrvantaAppTest, HeldStartKeepsTheLoadingScreenAndTouchesNothingUntilReleased)
{
    std::function<void()> release;
    auto app = std::make_unique<OrvantaApp>(prefs, secrets,
                                            [&](std::function<void()> start) { release = std::move(start); });
    ASSERT_TRUE(release);
    QCoreApplication::processEvents();
    // Neither the session (its credential-store read) nor the update check started.
    EXPECT_TRUE(app->isBooting());
    EXPECT_EQ(app->session(), nullptr);
    EXPECT_EQ(app->updateGate(), nullptr);
    EXPECT_EQ(app->home()->objectName(), QStringLiteral("loadingPage"));

    release();
    EXPECT_NE(app->session(), nullptr);
    EXPECT_NE(app->updateGate(), nullptr);
    ASSERT_TRUE(waitBooted(*app));
    EXPECT_NE(qobject_cast<LoginPage*>(app->home()), nullptr);
}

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
    test::run(api->post(QStringLiteral("/auth/otp/send"), Json{{"phone", "09120000001"}}, false));
    const Json answer = test::run(
        api->post(QStringLiteral("/auth/otp/verify"), Json{{"phone", "09120000001"}, {"code", "12345"}}, false));
    test::run(secrets.write(QStringLiteral("token"), QString::fromStdString(answer["token"].get<std::string>())));

    auto app = start();
    ASSERT_TRUE(waitBooted(*app));
    EXPECT_NE(qobject_cast<ShellPage*>(app->home()), nullptr);
    ASSERT_NE(app->session(), nullptr);
    EXPECT_TRUE(app->session()->isLoggedIn());
}

TEST_F(OrvantaAppTest, RejectedTokenEndsOnSignInWithTheSessionCleared)
{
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
    prefs.failing = true;
    auto app = start();
    ASSERT_TRUE(waitBooted(*app));
    EXPECT_NE(qobject_cast<LoginPage*>(app->home()), nullptr);
}

TEST_F(OrvantaAppTest, SavedEnglishGivesLeftToRightFromTheFirstRebuild)
{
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
    const QPointer<QWidget> before = app->home();
    int rebuilds = 0;
    QObject::connect(app.get(), &OrvantaApp::rebuilt, [&] { ++rebuilds; });

    app->localeController().setLocale(QStringLiteral("en"));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(app->layoutDirection(), Qt::LeftToRight);
    EXPECT_NE(app->home(), before.data());

    app->themeController().setMode(ThemeController::ThemeMode::dark);
    EXPECT_EQ(rebuilds, 2);
    EXPECT_TRUE(app->context().theme().dark);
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
    EXPECT_NE(rebuilt, login);
    EXPECT_EQ(rebuilt->phoneField()->text(), QStringLiteral("09120000001"));
    EXPECT_EQ(rebuilt->step(), LoginPage::Step::phone);
}

} // namespace
