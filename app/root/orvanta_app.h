#pragma once

#include "core/async/owned_task.h"

#include "core/l10n/locale_controller.h"
#include "core/theme/theme_controller.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace orvanta {

class AppContext;
class AppUpdateGate;
class Navigator;
class Prefs;
class SecretStore;
class SessionEndedBanner;
class SessionState;

// The loading screen: the logo over a progress ring and "Loading…", centred.
QWidget* buildLoadingScreen(bool fa);

// The root window content: owns what lives as long as the app (session and
// backend client, theme and language controllers, navigator, snack bars,
// update gate) and decides the home screen: loading while it boots, then the
// sign-in page or the shell. A language or theme change restyles the app and
// refreshes the live pages in place: the shell keeps its state and the pages
// pushed over it stay open.
class OrvantaApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrvantaApp)

public:
    // Holds back what can wait for the first frame (the session restore,
    // update checks) until it calls `start`; without one they start on the
    // next turn of the event loop.
    using StartGate = std::function<void(std::function<void()> start)>;

    // The stores must outlive the root.
    OrvantaApp(Prefs& prefs, SecretStore& secrets, QWidget* parent = nullptr);
    OrvantaApp(Prefs& prefs, SecretStore& secrets, const StartGate& startGate, QWidget* parent = nullptr);
    ~OrvantaApp() override;

    bool isBooting() const { return m_booting; }
    // Null until boot creates it.
    SessionState* session() const { return m_session.get(); }
    ThemeController& themeController() { return m_theme; }
    LocaleController& localeController() { return m_locale; }
    Navigator& navigator() const { return *m_navigator; }
    AppContext& context() const { return *m_context; }
    // Null until the app has started.
    AppUpdateGate* updateGate() const { return m_updateGate; }
    // The page at the bottom of the navigator: loading, sign-in or shell.
    QWidget* home() const;
    // Shown once the backend has ended the signed-in session.
    SessionEndedBanner* sessionEndedBanner() const { return m_sessionBanner; }

    // Picks the home screen again (after a sign-in, a sign-out or another
    // change of the session); nothing else changes.
    void refresh();
    // Leaves the ended session for the sign-in page, the number filled in.
    OwnedTask<> signInAgain();

signals:
    void booted();
    // Emitted after every rebuild or in-place refresh of the home screen.
    void rebuilt();
    // The notice that the session has ended went up.
    void sessionEnded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void applyWindowTitle();
    OwnedTask<> boot();
    SessionState& ensureSession();
    void applyThemeAndDirection();
    void onAppearanceChanged();
    void onUnauthorized();
    void showSessionEnded();
    void rebuild();

    Prefs& m_prefs;
    SecretStore& m_secrets;
    bool m_booting = true;
    ThemeController m_theme;
    LocaleController m_locale;
    std::unique_ptr<SessionState> m_session;
    AppContext* m_context;
    Navigator* m_navigator;
    AppUpdateGate* m_updateGate = nullptr;
    SessionEndedBanner* m_sessionBanner;
    // The next rebuild follows a sign-out the user asked for (or the banner's sign-in).
    bool m_leavingSession = false;
    QPointer<QWidget> m_home;
    // Said once a run: this machine keeps no session between runs.
    bool m_toldSessionNotKept = false;
};

} // namespace orvanta
