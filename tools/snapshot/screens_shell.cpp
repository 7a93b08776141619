// The sign-in page and the signed-in shell.
#include "snapshot_registry.h"

#include "core/async/launch.h"
#include "core/l10n/locale_controller.h"
#include "core/session/session_state.h"
#include "core/theme/theme_controller.h"
#include "core/widgets/navigator.h"
#include "dev_server.h"
#include "features/auth/login_page.h"
#include "features/shell/shell_page.h"
#include "features/shell/shell_sheets.h"
#include "core/widgets/app_content_frame.h"

#include <QCheckBox>
#include <QFrame>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace orvanta::shell;
using namespace orvanta::auth;

using namespace orvanta;
using snapshot::Environment;

namespace {

// The shell is created without a parent, so the caller must hand it on, either by returning it
// from the builder or by making it the navigator's root. The last argument is a callback that does
// nothing.
ShellPage* shellOf(Environment& env)
{
    return new ShellPage(env.session, env.theme, env.locale, [] {});
}

// Puts the shell on screen first: its menus and dialogs need its window.
ShellPage* placeShell(Environment& env)
{
    ShellPage* shell = shellOf(env);
    env.navigator.setRoot(shell);
    // The predicate never holds, so this runs the event loop for the full 300 ms and then goes on;
    // the false result is expected.
    env.waitUntil([] { return false; }, 300);
    return shell;
}

// Wraps a dialog's content in a page of its own: the content fills a panel without margins, and
// equal stretches above and below keep that panel vertically centred. The layouts make the content
// a child of the panel, so the returned page ends up owning it.
QWidget* dialogFrame(QWidget* content)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("dialogSnapshot"));
    auto* panel = new QFrame;
    panel->setProperty("dialog", true);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(content);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(new AppContentFrame(panel, 468));
    column->addStretch(1);
    return page;
}

} // namespace

// No sign-in here, as the page is meant for a session without a user.
ORVANTA_SNAPSHOT_SCREEN(login, "login", [](Environment& env) -> QWidget* {
    return new LoginPage(env.session, env.locale, [] {});
})

// The code step in the backend's test mode, the code filled in.
ORVANTA_SNAPSHOT_SCREEN(loginCode, "login-code", [](Environment& env) -> QWidget* {
    {
        // The inner block releases the server's mutex before the page is created and the event
        // loop runs.
        std::lock_guard lock(env.server.mutex());
        env.server.data()["otp_config"]["sandbox"] = true;
    }
    auto* page = new LoginPage(env.session, env.locale, [] {});
    env.navigator.setRoot(page);
    // The form is filled in only after the configuration has loaded, so the page is built up with
    // the sandbox setting from above.
    env.waitUntil([page] { return page->isConfigLoaded(); });
    page->phoneField()->setText(QStringLiteral("09120000001"));
    page->termsCheckBox()->click();
    // Sent last, once the phone number is entered and the terms are ticked. The wait below then
    // needs both the code step and an idle page.
    page->sendButton()->click();
    env.waitUntil([page] { return page->step() == LoginPage::Step::code && !page->isBusy(); });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(shell, "shell", [](Environment& env) -> QWidget* {
    env.signIn();
    return shellOf(env);
})

ORVANTA_SNAPSHOT_SCREEN(shellInstagram, "shell-instagram", [](Environment& env) -> QWidget* {
    env.signIn();
    env.selectStore(2);
    return shellOf(env);
})

// A viewer: no management, no channel settings, no wallet.
ORVANTA_SNAPSHOT_SCREEN(shellViewer, "shell-viewer", [](Environment& env) -> QWidget* {
    // Signs in as the viewer of the first store.
    QCoro::Task<Json> send = env.session.sendOtp(QStringLiteral("09120000004"));
    // The code must have been requested before it is verified, so each task is waited for in turn.
    // Both are local variables captured by reference, which works because they outlive the wait.
    // Environment::signIn is not used since it always signs in the owner's number.
    env.waitUntil([&send] { return send.isReady(); });
    QCoro::Task<> verify = env.session.verifyOtp(QStringLiteral("09120000004"), QStringLiteral("12345"));
    env.waitUntil([&verify] { return verify.isReady(); });
    return shellOf(env);
})

ORVANTA_SNAPSHOT_SCREEN(shellDrawer, "shell-drawer", [](Environment& env) -> QWidget* {
    env.signIn();
    // The drawer is opened on a shell that is already placed, hence placeShell instead of shellOf.
    placeShell(env)->openDrawer();
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(shellNoStore, "shell-no-store", [](Environment& env) -> QWidget* {
    // Same two steps as shell-viewer with another number, so only the signed-in user differs.
    QCoro::Task<Json> send = env.session.sendOtp(QStringLiteral("09127770000"));
    env.waitUntil([&send] { return send.isReady(); });
    QCoro::Task<> verify = env.session.verifyOtp(QStringLiteral("09127770000"), QStringLiteral("12345"));
    env.waitUntil([&verify] { return verify.isReady(); });
    return shellOf(env);
})

ORVANTA_SNAPSHOT_SCREEN(shellStoreSwitch, "shell-store-switch", [](Environment& env) -> QWidget* {
    env.signIn();
    ShellPage* shell = placeShell(env);
    // The switcher belongs to a shell that is already on screen, so nullptr is returned and the
    // shell stays the root.
    launch(shell, shell->switchStore());
    return nullptr;
})

// Dialogs are windows of their own: their content is shown as the page,
// at the dialog's width.
ORVANTA_SNAPSHOT_SCREEN(shellCreateStore, "shell-create-store", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* form = new CreateStoreForm({});
    form->nameField()->setText(QStringLiteral("کتاب\u200cفروشی نو"));
    return dialogFrame(form);
})

ORVANTA_SNAPSHOT_SCREEN(shellModeSwitch, "shell-mode-switch", [](Environment& env) -> QWidget* {
    env.signIn();
    return dialogFrame(new WorkspaceModeSwitchForm(WorkspaceMode::instagramDm));
})

ORVANTA_SNAPSHOT_SCREEN(shellTheme, "shell-theme", [](Environment& env) -> QWidget* {
    env.signIn();
    ShellPage* shell = placeShell(env);
    launch(shell, shell->showThemeMenu());
    return nullptr;
})
