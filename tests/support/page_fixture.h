#pragma once

#include "core/widgets/app_context.h"
#include "core/prefs/prefs.h"
#include "core/session/session_state.h"
#include "core/widgets/navigator.h"
#include "core/widgets/routes.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui_runtime.h"
#include "support/backend.h"
#include "support/coro.h"

#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace orvanta::test {

// A root window as the app has one (context, navigator, snack bars) with a
// session on the local backend. signIn() signs the seeded owner in; the
// first of the owner's stores is then selected.
class PageTest : public BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        installUiRuntime();
        Prefs::setCurrent(&prefs);
        session = std::make_unique<SessionState>(prefs, secrets);
        root = std::make_unique<QWidget>();
        root->resize(1280, 800);
        context = new AppContext(root.get());
        AppContext::install(root.get(), context);
        navigator = new Navigator(root.get());
        auto* layout = new QVBoxLayout(root.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        context->setNavigator(navigator);
        snackBars = new SnackBarHost(root.get());
        context->setSnackBars(snackBars);
        context->setSession(session.get());
        root->show();
    }

    void TearDown() override
    {
        root.reset();
        // What the pages left running ends while the session lives.
        EXPECT_TRUE(waitForIdle());
        session.reset();
        Prefs::setCurrent(nullptr);
        BackendTest::TearDown();
    }

    void signIn(const QString& phone = QStringLiteral("09120000001"), const QString& code = QStringLiteral("12345"))
    {
        run(session->sendOtp(phone));
        run(session->verifyOtp(phone, code));
    }

    int requestsInFlight() const override
    {
        return BackendTest::requestsInFlight() + (session ? session->api().requestsInFlight() : 0);
    }

    // Selects another store of the signed-in user.
    void selectStore(qint64 storeId) { run(session->selectStore(storeId)); }

    // Puts the page at the bottom of the navigator, as a home or tab is.
    template<typename Page>
    Page* show(Page* page)
    {
        navigator->setRoot(page);
        EXPECT_TRUE(drainEvents());
        return page;
    }

    // Resizes the root window (the width classes follow).
    void resizeRoot(int width, int height = 800)
    {
        root->resize(width, height);
        EXPECT_TRUE(drainEvents());
    }

    // Each test starts with no route registered and registers what it opens.
    ScopedRoutes routes;
    std::unique_ptr<SessionState> session;
    std::unique_ptr<QWidget> root;
    AppContext* context = nullptr;
    Navigator* navigator = nullptr;
    SnackBarHost* snackBars = nullptr;
};

} // namespace orvanta::test
