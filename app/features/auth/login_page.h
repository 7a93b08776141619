#pragma once

#include <QWidget>

#include <functional>

namespace orvanta {

class LocaleController;
class SessionState;

// Phone-number and one-time-code sign-in. Calls onSignedIn once the session
// holds the signed-in user.
class LoginPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginPage)

public:
    LoginPage(SessionState& session, LocaleController& locale, std::function<void()> onSignedIn,
              QWidget* parent = nullptr);

private:
    SessionState& m_session;
    LocaleController& m_locale;
    std::function<void()> m_onSignedIn;
};

} // namespace orvanta
