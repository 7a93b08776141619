#include "root/orvanta_app.h"

#include "root/app_routes.h"

#include "core/async/launch.h"

#include "core/widgets/app_context.h"
#include "core/l10n/qt_translations.h"
#include "core/prefs/prefs.h"
#include "core/prefs/secret_store.h"
#include "core/session/session_state.h"
#include "core/widgets/app_update_gate.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/app_theme_apply.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/app_style.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui_runtime.h"
#include "features/auth/login_page.h"
#include "features/shell/shell_page.h"
#include "root/session_ended_banner.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace orvanta {

namespace {
Q_LOGGING_CATEGORY(lcSession, "orvanta.session")
} // namespace

QWidget* buildLoadingScreen(bool fa)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loadingPage"));
    auto* loading = new AppLoading(fa ? QStringLiteral("در حال بارگذاری…") : QStringLiteral("Loading…"), page);
    loading->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    column->addWidget(AppLogo::icon(page), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    column->addWidget(loading);
    column->addStretch();
    return page;
}

OrvantaApp::OrvantaApp(Prefs& prefs, SecretStore& secrets, QWidget* parent)
    : OrvantaApp(prefs, secrets, StartGate(), parent)
{
}

OrvantaApp::OrvantaApp(Prefs& prefs, SecretStore& secrets, const StartGate& startGate, QWidget* parent)
    : QWidget(parent)
    , m_prefs(prefs)
    , m_secrets(secrets)
    , m_theme(prefs)
    , m_locale(prefs)
    , m_context(new AppContext(this))
    , m_navigator(new Navigator(this))
    , m_sessionBanner(new SessionEndedBanner(this))
{
    setObjectName(QStringLiteral("orvantaApp"));
    m_locale.registerAsCurrent();
    installUiRuntime();
    registerAppRoutes();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sessionBanner);
    layout->addWidget(m_navigator, 1);
    connect(m_sessionBanner, &SessionEndedBanner::signInRequested, this,
            [this] { launch(this, signInAgain(), {.context = QStringLiteral("sign in again")}); });

    AppContext::install(this, m_context);
    m_context->setNavigator(m_navigator);
    m_context->setSnackBars(new SnackBarHost(this));

    // Both are quick reads of the preference store, done before the first
    // frame so that the loading screen already has the saved theme and language.
    try {
        m_theme.load();
        m_locale.load();
    } catch (...) {
        // A broken preference store leaves the defaults.
    }
    // Either controller changing restyles everything at once.
    connect(&m_theme, &ThemeController::changed, this, &OrvantaApp::onAppearanceChanged);
    connect(&m_locale, &LocaleController::changed, this, &OrvantaApp::onAppearanceChanged);

    rebuild();
    // The loading screen shows until the session restore ends.
    auto begin = [self = QPointer<OrvantaApp>(this)] {
        if (self)
            self->start();
    };
    if (startGate)
        startGate(std::move(begin));
    else
        QTimer::singleShot(0, this, std::move(begin));
}

OrvantaApp::~OrvantaApp()
{
    // Pages hold references to the session; they go first.
    delete m_navigator;
    m_navigator = nullptr;
}

QWidget* OrvantaApp::home() const
{
    return m_home;
}

void OrvantaApp::refresh()
{
    const bool signingIn = qobject_cast<auth::LoginPage*>(m_home.data()) && m_session && m_session->isLoggedIn();
    // The shell hands over only after the user's own sign-out.
    if (qobject_cast<shell::ShellPage*>(m_home.data()) && !(m_session && m_session->isLoggedIn())) {
        qCInfo(lcSession) << "signed out by the user";
        m_leavingSession = true;
    }
    // A new session, or none: the notice about the ended one is moot.
    m_sessionBanner->hide();
    rebuild();
    // Without a credential store the token lasts this run only: said once,
    // as a line that blocks nothing.
    if (signingIn && !m_secrets.isPersistent() && !m_toldSessionNotKept) {
        m_toldSessionNotKept = true;
        if (SnackBarHost* snacks = m_context->snackBars()) {
            snacks->show(m_context->l10n().pick(
                QStringLiteral("این رایانه جای امنی برای نگه‌داشتن ورود ندارد؛ بار بعد باید دوباره وارد شوید."),
                QStringLiteral("This computer has no credential store: you will need to sign in again next time.")));
        }
    }
}

void OrvantaApp::start()
{
    if (m_updateGate)
        return;
    // The restore first: the user waits for it. The update check's network
    // set-up follows on a later turn.
    launch(this, boot(), {.context = QStringLiteral("session restore")});
    m_updateGate = new AppUpdateGate(this, m_prefs);
}

SessionState& OrvantaApp::ensureSession()
{
    if (!m_session) {
        m_session = std::make_unique<SessionState>(m_prefs, m_secrets);
        m_context->setSession(m_session.get());
        connect(&m_session->api(), &ApiClient::unauthorized, this, &OrvantaApp::onUnauthorized);
    }
    return *m_session;
}

void OrvantaApp::onUnauthorized()
{
    // At start a 401 only means the saved token is stale (the sign-in page
    // follows); after sign-in it is said once, however many requests fail.
    if (m_booting || !m_session || !m_session->isLoggedIn() || !m_sessionBanner->isHidden())
        return;
    showSessionEnded();
}

void OrvantaApp::showSessionEnded()
{
    m_sessionBanner->refreshAppearance();
    m_sessionBanner->setBusy(false);
    m_sessionBanner->show();
    emit sessionEnded();
}

OwnedTask<> OrvantaApp::signInAgain()
{
    if (!m_session)
        co_return;
    const QString phone = json::text(m_session->user(), "phone");
    qCInfo(lcSession) << "signing in again after the session ended";
    m_sessionBanner->setBusy(true);
    try {
        co_await m_session->forget();
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        // A broken secret store still leaves the session signed out here.
    }
    m_sessionBanner->hide();
    m_leavingSession = true;
    rebuild();
    if (auto* login = qobject_cast<auth::LoginPage*>(m_home.data()); login && !phone.isEmpty()) {
        auth::LoginPage::Draft draft;
        draft.phone = phone;
        login->restore(draft);
    }
}

OwnedTask<> OrvantaApp::boot()
{
    try {
        co_await ensureSession().bootstrap();
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        // Whatever failed (a broken preference or secret store included),
        // booting ends and the sign-in page follows.
    }
    m_booting = false;
    if (m_session && m_session->isLoggedIn())
        qCInfo(lcSession) << "session restored";
    else
        qCInfo(lcSession) << "no session to restore (none saved, or the backend rejected it): the sign-in page follows";
    rebuild();
    emit booted();
}

void OrvantaApp::applyThemeAndDirection()
{
    const AppThemeData theme = m_theme.theme();
    m_context->setTheme(theme);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        applyTheme(theme, *app);
        app->setLayoutDirection(m_locale.textDirection());
        applyQtTranslations(m_locale.isFa());
    }
    setLayoutDirection(m_locale.textDirection());
    applyWindowTitle();
}

// The app sits inside the host's window, which the system names: the title
// is that window's, in the app's language.
void OrvantaApp::applyWindowTitle()
{
    setWindowTitle(m_locale.isFa() ? QStringLiteral("اروانتا") : QStringLiteral("Orvanta"));
    if (QWidget* top = window(); top != this)
        top->setWindowTitle(windowTitle());
}

void OrvantaApp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyWindowTitle();
}

void OrvantaApp::onAppearanceChanged()
{
    applyThemeAndDirection();
    m_sessionBanner->refreshAppearance();
    // The shell refreshes in place: its tab and the pages pushed over it stay,
    // and its first-frame work (quick-setup check, pending link) does not run
    // again. The loading and sign-in pages are built again.
    if (auto* shell = qobject_cast<shell::ShellPage*>(m_home.data())) {
        shell->refreshAppearance();
        m_context->notifyAppearanceChanged();
        emit rebuilt();
        return;
    }
    rebuild();
}

void OrvantaApp::rebuild()
{
    applyThemeAndDirection();
    // What the old home holds that the user would miss: the shell's tab, what
    // was typed on the sign-in page.
    int shellTab = 0;
    if (auto* shell = qobject_cast<shell::ShellPage*>(m_home.data()))
        shellTab = shell->currentTab();
    std::optional<auth::LoginPage::Draft> loginDraft;
    if (auto* login = qobject_cast<auth::LoginPage*>(m_home.data()))
        loginDraft = login->draft();

    // A shell whose session went without a sign-out (the user or the token
    // gone) stays, with the banner saying so: never a silent sign-in page.
    const bool leaving = std::exchange(m_leavingSession, false);
    if (!leaving && qobject_cast<shell::ShellPage*>(m_home.data()) && !m_booting && !(m_session && m_session->isLoggedIn())) {
        qCWarning(lcSession) << "the session ended without a sign-out; the banner offers to sign in again";
        if (m_sessionBanner->isHidden())
            showSessionEnded();
        return;
    }

    QWidget* page = nullptr;
    if (m_booting) {
        page = buildLoadingScreen(m_locale.isFa());
    } else if (m_session && m_session->isLoggedIn()) {
        auto* shell = new shell::ShellPage(*m_session, m_theme, m_locale, [this] { refresh(); });
        shell->setCurrentTab(shellTab);
        page = shell;
    } else {
        auto* login = new auth::LoginPage(ensureSession(), m_locale, [this] { refresh(); });
        if (loginDraft)
            login->restore(*loginDraft);
        page = login;
    }
    // The old home may be the caller (a sign-out button): it goes later.
    m_home = page;
    m_navigator->setRoot(page);
    emit rebuilt();
}

} // namespace orvanta
