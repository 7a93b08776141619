// The sign-in page's work: its configuration, the step transition, sending
// and verifying the code, and the terms sheet.

#include "features/auth/login_page.h"

#include "core/async/signal_or_gone.h"
#include "core/api/answer_reader.h"
#include "core/api/api_exception.h"
#include "core/page/page_state.h"
#include "core/widgets/page_actions.h"
#include "core/session/session_state.h"
#include "core/timings.h"
#include "core/widgets/ui.h"
#include "features/auth/login_widgets.h"

#include <QCoroSignal>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTimer>
#include <QVariantAnimation>

#include <stdexcept>

namespace orvanta::auth {

namespace {

Q_LOGGING_CATEGORY(lcLogin, "orvanta.login")

QCoro::Task<Json> withoutAnswer(QCoro::Task<> call)
{
    co_await std::move(call);
    co_return Json();
}

} // namespace

OwnedTask<LoginPage::Attempt> LoginPage::attempt(QCoro::Task<Json> call, const char* what)
{
    Attempt result;
    try {
        result.reply = co_await std::move(call);
    } catch (const ApiException& e) {
        result.failure = e.message();
    } catch (const std::exception& e) {
        qCWarning(lcLogin) << what << "failed:" << e.what();
        result.failure = login_detail::connectionFailedText();
    }
    co_return result;
}

OwnedTask<> LoginPage::loadConfig()
{
    // Without an answer that reads, the start values apply: terms required
    // with version "1", no test mode.
    co_await m_configState->load(
        LoadMode::quiet, [this] { return m_session.otpConfig(); },
        [this](const Json& answer) {
            if (answer.is_null())
                answer::throwUnreadable();
            return OtpConfig::read(answer, m_config);
        },
        [this](OtpConfig&& config) {
            m_config = std::move(config);
            // The field's filter follows the mode.
            onPhoneEdited(m_phone->text());
        });
}

OwnedTask<> LoginPage::runTransition(bool forward)
{
    const auto duration = AppTimings::current().loginStepTransition;
    m_anim->stop();
    if (duration.count() <= 0) {
        m_cardHost->setProgress(forward ? 1.0 : 0.0);
        co_return;
    }
    m_anim->setDuration(int(duration.count()));
    m_anim->setDirection(forward ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    m_anim->start();
    co_await signalOrGone(m_anim, &QAbstractAnimation::finished);
}

OwnedTask<> LoginPage::goToStep(Step step)
{
    m_transitioning = true;
    co_await runTransition(false);
    m_step = step;
    m_error.reset();
    if (step == Step::code && m_config.sandbox && m_config.sandboxCode && !m_config.sandboxCode->isEmpty())
        m_code->setText(*m_config.sandboxCode);
    refresh();
    co_await runTransition(true);
    m_transitioning = false;
    // Neither field is cleared by a change of step.
    (step == Step::phone ? m_phone : m_code)->setFocus(Qt::OtherFocusReason);
}

OwnedTask<> LoginPage::sendOtp(bool fromResend)
{
    // One request at a time. The cooldown holds back the resend link only;
    // the phone step's button and its Enter key send at once.
    if (isBusy() || (fromResend && m_resendSeconds > 0))
        co_return;
    if (!fromResend && !canContinuePhone())
        co_return;
    // A resend goes to the number the code step shows; it must still be valid.
    if (fromResend && !LoginPhone::isValid(normalizedPhone(), m_config.sandbox))
        co_return;

    BusyScope busy = m_sending->hold();
    m_error.reset();
    refresh();
    const Attempt sent = co_await attempt(m_session.sendOtp(normalizedPhone()), "sending the code");
    const std::optional<QString> failure = sent.failure;
    if (!failure) {
        takeSandboxFrom(sent.reply);
        if (m_step != Step::code)
            co_await goToStep(Step::code);
        startResendCooldown();
    }
    if (failure)
        m_error = failure;
    busy.release();
    refresh();
    if (failure)
        focusStepField();
}

void LoginPage::takeSandboxFrom(const Json& reply)
{
    // A reply without test mode never switches it off.
    if (!reply.is_object())
        return;
    const auto sandbox = reply.find("sandbox");
    if (sandbox == reply.end() || !sandbox->is_boolean() || !sandbox->get<bool>())
        return;
    Json disclosed = Json::object();
    disclosed["sandbox"] = true;
    disclosed["sandbox_code"] = reply.value("sandbox_code", Json());
    m_config.sandbox = true;
    m_config.sandboxCode = OtpConfig::read(disclosed).sandboxCode;
    if (m_config.sandboxCode && !m_config.sandboxCode->isEmpty())
        m_code->setText(*m_config.sandboxCode);
}

OwnedTask<> LoginPage::verify()
{
    if (isBusy())
        co_return;
    const QString code = LoginPhone::normalizeCode(m_code->text());
    if (code.size() < login_detail::codeLength) {
        m_error = login_detail::codeTooShortText();
        refresh();
        co_return;
    }
    // The focus stays in the field while the buttons are off.
    m_code->setFocus(Qt::OtherFocusReason);
    BusyScope busy = m_sending->hold();
    m_error.reset();
    refresh();
    const std::optional<QString> terms = m_config.termsRequired ? std::optional<QString>(m_config.termsVersion) : std::nullopt;
    const Attempt verified =
        co_await attempt(withoutAnswer(m_session.verifyOtp(normalizedPhone(), code, terms)), "verifying the code");
    const std::optional<QString> failure = verified.failure;
    if (!failure) {
        // The root replaces this page with the shell.
        const std::function<void()> signedIn = m_onSignedIn;
        if (signedIn)
            signedIn();
        co_return;
    }
    m_error = failure;
    busy.release();
    refresh();
    // The code is typed again where it was: the wrong one selected, so the
    // first new digit replaces it.
    focusStepField();
    m_code->selectAll();
}

void LoginPage::focusStepField()
{
    (m_step == Step::phone ? m_phone : m_code)->setFocus(Qt::OtherFocusReason);
}

OwnedTask<> LoginPage::showTermsSheet()
{
    const QString title = m_config.termsTitle.isEmpty() ? login_detail::defaultTermsTitle() : m_config.termsTitle;
    QWidget* sheet = login_detail::termsSheet(title, m_config.termsContent, m_termsAccepted, this, [this] { setTermsAccepted(true); });
    co_await showBottomSheet(this, sheet, login_detail::termsSheetOptions());
}

void LoginPage::startResendCooldown()
{
    m_resendTimer->stop();
    // Whole seconds on the label; the ticks split the cooldown evenly.
    const qint64 cooldown = qMax<qint64>(1, AppTimings::current().otpResendCooldown.count());
    m_resendSeconds = int(qMax<qint64>(1, (cooldown + 999) / 1000));
    m_resendTimer->setInterval(int(qMax<qint64>(1, cooldown / m_resendSeconds)));
    m_resendTimer->start();
    refresh();
}

} // namespace orvanta::auth
