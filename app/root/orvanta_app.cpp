#include "root/orvanta_app.h"

#include "core/extensions/app_context.h"
#include "core/prefs/prefs.h"
#include "core/session/session_state.h"
#include "core/update/app_update_gate.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"
#include "features/auth/login_page.h"
#include "features/shell/shell_page.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace orvanta {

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
{
    setObjectName(QStringLiteral("orvantaApp"));
    setWindowTitle(QStringLiteral("اروانتا"));
    m_locale.registerAsCurrent();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_navigator);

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
    // Either controller changing rebuilds everything at once.
    connect(&m_theme, &ThemeController::changed, this, &OrvantaApp::rebuild);
    connect(&m_locale, &LocaleController::changed, this, &OrvantaApp::rebuild);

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
    rebuild();
}

void OrvantaApp::start()
{
    if (m_updateGate)
        return;
    // The restore first: the user waits for it. The update check's network
    // set-up follows on a later turn.
    boot();
    m_updateGate = new AppUpdateGate(this, m_prefs);
}

SessionState& OrvantaApp::ensureSession()
{
    if (!m_session) {
        m_session = std::make_unique<SessionState>(m_prefs, m_secrets);
        m_context->setSession(m_session.get());
    }
    return *m_session;
}

QCoro::Task<> OrvantaApp::boot()
{
    const QPointer<OrvantaApp> self(this);
    try {
        co_await ensureSession().bootstrap();
    } catch (...) {
        // Whatever failed (a broken preference or secret store included),
        // booting ends and the sign-in page follows.
    }
    if (!self)
        co_return;
    m_booting = false;
    rebuild();
    emit booted();
}

void OrvantaApp::applyThemeAndDirection()
{
    const AppThemeData theme = m_theme.theme();
    m_context->setTheme(theme);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        theme.applyTo(*app);
        app->setLayoutDirection(m_locale.textDirection());
    }
    setLayoutDirection(m_locale.textDirection());
}

void OrvantaApp::rebuild()
{
    applyThemeAndDirection();
    // What the old home holds that the user would miss: the shell's tab, what
    // was typed on the sign-in page.
    int shellTab = 0;
    if (auto* shell = qobject_cast<ShellPage*>(m_home.data()))
        shellTab = shell->currentTab();
    std::optional<LoginPage::Draft> loginDraft;
    if (auto* login = qobject_cast<LoginPage*>(m_home.data()))
        loginDraft = login->draft();

    QWidget* page = nullptr;
    if (m_booting) {
        page = buildLoadingScreen(m_locale.isFa());
    } else if (m_session && m_session->isLoggedIn()) {
        auto* shell = new ShellPage(*m_session, m_theme, m_locale, [this] { refresh(); });
        shell->setCurrentTab(shellTab);
        page = shell;
    } else {
        auto* login = new LoginPage(ensureSession(), m_locale, [this] { refresh(); });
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
