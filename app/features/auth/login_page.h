#pragma once

#include "core/async/owned_task.h"
#include "features/auth/login_phone.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

namespace orvanta {
class PageActions;
class PageState;
class LocaleController;
class SessionState;
namespace ui {
class BusyButton;
} // namespace ui
} // namespace orvanta

namespace orvanta::auth {

namespace login_detail {
class StepCardHost;
class StepDots;
class TermsRow;
} // namespace login_detail

// Phone-number and one-time-code sign-in. Calls onSignedIn once the session
// holds the signed-in user.
//
// Two steps: the phone number (with the service's terms when the backend
// requires them), then the five-digit code. The resend link waits for its
// cooldown; the phone step's button sends at once, so a number typed wrong is
// mended without waiting. One request runs at a time. In the backend's
// test mode the page shows the code the backend disclosed, else the build's
// fallback code when one is set, else none.
class LoginPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginPage)

public:
    enum class Step { phone, code };

    LoginPage(SessionState& session, LocaleController& locale, std::function<void()> onSignedIn,
              QWidget* parent = nullptr);
    ~LoginPage() override;

    // What the user has typed and where they are, handed from one page to the
    // next when a language or theme change rebuilds the app.
    struct Draft
    {
        Step step = Step::phone;
        QString phone;
        QString code;
        bool termsAccepted = false;
        int resendSeconds = 0;
    };
    Draft draft() const;
    void restore(const Draft& draft);

    // State and controls, for tests and the snapshot tool.
    Step step() const { return m_step; }
    bool isBusy() const;
    bool isTransitioning() const { return m_transitioning; }
    bool isSandbox() const { return m_config.sandbox; }
    bool termsAccepted() const { return m_termsAccepted; }
    int resendSeconds() const { return m_resendSeconds; }
    std::optional<QString> error() const { return m_error; }
    const OtpConfig& config() const { return m_config; }
    // True once the configuration answer was applied (or failed).
    bool isConfigLoaded() const;

    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* codeField() const { return m_code; }
    QPushButton* sendButton() const;
    QPushButton* verifyButton() const;
    QPushButton* resendButton() const { return m_resend; }
    QPushButton* changeNumberButton() const { return m_changeNumber; }
    QCheckBox* termsCheckBox() const;
    QLabel* termsLink() const;
    QWidget* termsRow() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QLabel* sandboxLabel() const { return m_sandbox; }
    QToolButton* languageButton() const { return m_language; }

    QString normalizedPhone() const;
    bool canContinuePhone() const;

    // The actions behind the buttons and the keyboard; each guards itself.
    OwnedTask<> sendOtp(bool fromResend = false);
    OwnedTask<> verify();
    OwnedTask<> showTermsSheet();
    OwnedTask<> goToStep(Step step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A call of the sign-in: its answer, or the message to show when it
    // failed (the backend's own, else the connection one).
    struct Attempt
    {
        Json reply;
        std::optional<QString> failure;
    };
    OwnedTask<Attempt> attempt(QCoro::Task<Json> call, const char* what);
    OwnedTask<> loadConfig();
    OwnedTask<> runTransition(bool forward);
    // Starts one of the actions from a button or a key.
    void start(OwnedTask<> action, const QString& what);
    void startResendCooldown();
    void tickResend();
    void takeSandboxFrom(const Json& reply);
    void setTermsAccepted(bool accepted);
    void onPhoneEdited(const QString& text);
    void onCodeEdited(const QString& text);
    void focusStepField();
    void refresh();
    void refreshPhoneStep(bool onCode);
    void refreshCodeStep(bool onCode);
    QLayout* buildTopRow();
    QWidget* buildContent();
    QWidget* buildCard();
    QWidget* buildScroll(QWidget* content);
    QWidget* buildPhoneStep();
    QWidget* buildCodeStep();

    SessionState& m_session;
    LocaleController& m_locale;
    std::function<void()> m_onSignedIn;

    Step m_step = Step::phone;
    // The code is asked for or checked one at a time; the configuration loads once.
    PageActions* m_sending = nullptr;
    PageState* m_configState = nullptr;
    bool m_transitioning = false;
    OtpConfig m_config;
    bool m_termsAccepted = false;
    int m_resendSeconds = 0;
    std::optional<QString> m_error;

    QTimer* m_resendTimer;
    QVariantAnimation* m_anim;
    QVBoxLayout* m_outer;
    QToolButton* m_language = nullptr;
    login_detail::StepDots* m_dots = nullptr;
    login_detail::StepCardHost* m_cardHost = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QStackedWidget* m_steps = nullptr;
    QLineEdit* m_phone = nullptr;
    QLabel* m_phoneHintLabel = nullptr;
    login_detail::TermsRow* m_terms = nullptr;
    ui::BusyButton* m_send = nullptr;
    QLabel* m_sandbox = nullptr;
    QLineEdit* m_code = nullptr;
    ui::BusyButton* m_verify = nullptr;
    QPushButton* m_resend = nullptr;
    QPushButton* m_changeNumber = nullptr;
    QLabel* m_errorLabel = nullptr;
};

} // namespace orvanta::auth
