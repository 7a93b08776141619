/*
 * Signs a user in with a phone number and then a code, as two steps of one card, and keeps the
 * controls in line with the page's state. Edits, the terms tick, the countdown, busy changes and
 * the loaded configuration alter that state and end in refresh, which writes it to the widgets.
 * Clicks and Return start coroutines through start, and isBusy holds the controls back while one
 * runs. The widgets must exist before the first refresh, and the entry animation and the
 * configuration load start after it. draft and restore copy the input, the step and the cooldown
 * out of and into a page.
 */
#include "features/auth/login_page.h"

#include "core/page/page_state.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/page_scroll_area.h"

#include "config/app_config.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/locale_controller.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/language_sheet.h"
#include "core/widgets/ui.h"
#include "features/auth/login_widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace orvanta::auth {

namespace {

// "label (n)" while the resend cooldown runs, the seconds in ASCII digits.
QString withCountdown(const QString& label, int seconds)
{
    // With 45 seconds left, "Resend code" becomes "Resend code (45)"; at zero the label is
    // returned unchanged.
    return seconds > 0 ? label + QStringLiteral(" (") + QString::number(seconds) + QLatin1Char(')') : label;
}

// Replaces a line edit's text with what the filter keeps, caret at the end.
void applyFilter(QLineEdit* field, const QString& filtered)
{
    // Text that is already filtered is left alone, because setting it again would throw the caret
    // to the end while the user edits in the middle.
    if (field->text() == filtered)
        return;
    // This runs inside the field's own textChanged handler, and setText would call that handler
    // again. As the signal is held back, the caller has to refresh the page itself.
    const QSignalBlocker block(field);
    field->setText(filtered);
    field->setCursorPosition(int(filtered.size()));
}

QPushButton* linkButton(const QString& text, const char* name, QWidget* parent)
{
    QPushButton* button = ui::button(text, ui::ButtonKind::text, {}, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

LoginPage::LoginPage(SessionState& session, LocaleController& locale, std::function<void()> onSignedIn, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_locale(locale)
    , m_onSignedIn(std::move(onSignedIn))
    , m_resendTimer(new QTimer(this))
    , m_anim(new QVariantAnimation(this))
    , m_outer(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("loginPage"));
    m_outer->setSpacing(0);
    // The build functions fill the widget members as they go, so both must run before anything
    // below that can lead to refresh.
    m_outer->addLayout(buildTopRow());
    m_outer->addWidget(buildScroll(buildContent()), 1);

    m_resendTimer->setObjectName(QStringLiteral("loginResendTimer"));
    connect(m_resendTimer, &QTimer::timeout, this, &LoginPage::tickResend);

    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_cardHost->setProgress(value.toReal()); });

    // Created after the widgets, because the signals of both objects run refresh, which writes to
    // those widgets.
    m_sending = new PageActions(this);
    m_configState = new PageState(this);
    connect(m_sending, &PageActions::busyChanged, this, [this] { refresh(); });
    connect(m_configState, &PageState::changed, this, [this] { refresh(); });
    // The title, the subtitle and the resend link were built with empty text; this first pass
    // fills them in.
    refresh();
    // The card comes in; the configuration arrives in the background.
    launch(this, runTransition(true), {.context = QStringLiteral("sign-in: card in")});
    launch(this, loadConfig(), {.context = QStringLiteral("sign-in: load the configuration")});
}

LoginPage::~LoginPage()
{
    // The timer and the animation are children, deleted only by the base class destructor.
    // Stopping them here keeps their handlers from running on a page that is being taken apart.
    m_resendTimer->stop();
    m_anim->stop();
}

// ---- Building ----------------------------------------------------------------

QLayout* LoginPage::buildTopRow()
{
    // Top end: the language button.
    m_language = ui::iconButton(QStringLiteral("language"),
                                AppContext::of(this).l10n().pick(QStringLiteral("زبان"), QStringLiteral("Language")), this);
    m_language->setObjectName(QStringLiteral("loginLanguageButton"));
    m_language->setIconSize(QSize(24, 24));
    connect(m_language, &QToolButton::clicked, this,
            [this] { launch(this, showLanguageSheet(this, m_locale), {.context = QStringLiteral("sign-in: language")}); });
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(m_language);
    return top;
}

QWidget* LoginPage::buildContent()
{
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("loginContent"));
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Brand.
    column->addWidget(AppLogo::wordmark(48, content), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    QLabel* tagline = ui::mutedLabel(l10n.pick(QStringLiteral("مدیریت فروش تلگرام"),
                                               QStringLiteral("Sales inbox for Telegram, Bale, and Instagram")),
                                     ui::TextStyle::bodyMedium, content);
    tagline->setObjectName(QStringLiteral("loginTagline"));
    tagline->setAlignment(Qt::AlignHCenter);
    column->addWidget(tagline);
    column->addSpacing(20);
    m_dots = new login_detail::StepDots(content);
    column->addWidget(m_dots);
    column->addSpacing(16);
    // buildCard also sets m_title, m_subtitle, m_steps and m_errorLabel. The host wraps the
    // finished card so that the animation can drive it with a progress from 0 to 1.
    m_cardHost = new login_detail::StepCardHost(buildCard(), content);
    column->addWidget(m_cardHost);
    return content;
}

QWidget* LoginPage::buildCard()
{
    const AppColors& colors = AppContext::of(this).colors();
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("loginCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The rule names the card by its object name because QLabel is a QFrame too: a plain QFrame
    // rule would put the border around the labels inside. The colours are written in as text, so
    // this sheet does not follow a later change of theme by itself.
    card->setStyleSheet(QStringLiteral("QFrame#loginCard { background-color: %1; border: 1px solid %2; border-radius: 16px; }")
                            .arg(colors.surface.name(), colors.outlineVariant.name()));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(20, 22, 20, 20);
    cardColumn->setSpacing(6);
    m_title = ui::label(QString(), ui::TextStyle::titleLarge, card);
    m_title->setObjectName(QStringLiteral("loginTitle"));
    m_subtitle = ui::mutedLabel(QString(), ui::TextStyle::bodyMedium, card);
    m_subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    m_steps = new QStackedWidget(card);
    // The order fixes the indexes that refresh uses: the phone step is 0 and the code step is 1.
    m_steps->addWidget(buildPhoneStep());
    m_steps->addWidget(buildCodeStep());
    m_errorLabel = ui::errorLabel(QString(), card);
    m_errorLabel->setObjectName(QStringLiteral("loginError"));
    // As large as the card's other text.
    ui::setTextStyle(m_errorLabel, ui::TextStyle::bodyMedium);
    cardColumn->addWidget(m_title);
    cardColumn->addWidget(m_subtitle);
    cardColumn->addSpacing(14);
    cardColumn->addWidget(m_steps);
    cardColumn->addWidget(m_errorLabel);
    return card;
}

QWidget* LoginPage::buildScroll(QWidget* content)
{
    auto* scroll = new PageScrollArea(this);
    scroll->setObjectName(QStringLiteral("loginScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the inner widget grow to the height of the viewport; without it the stretches below
    // would have no spare height to share.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* centre = new QWidget;
    auto* centreColumn = new QVBoxLayout(centre);
    centreColumn->setContentsMargins(0, 0, 0, 0);
    // Spare height is split 1 to 2, so 300 spare pixels put 100 above the content and 200 below,
    // and the card sits a little above the middle.
    centreColumn->addStretch(1);
    centreColumn->addWidget(new AppContentFrame(content, 440));
    centreColumn->addStretch(2);
    scroll->setWidget(centre);
    // setWidget turns the fill on; the page's gradient shows through.
    centre->setAutoFillBackground(false);
    return scroll;
}

QWidget* LoginPage::buildPhoneStep()
{
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loginPhoneStep"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_phoneHintLabel = ui::fieldLabel(l10n.pick(QStringLiteral("شماره موبایل"), QStringLiteral("Mobile number")), page);
    m_phoneHintLabel->setObjectName(QStringLiteral("loginPhoneLabel"));
    m_phone = new QLineEdit(page);
    m_phone->setObjectName(QStringLiteral("loginPhoneField"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly | Qt::ImhNoPredictiveText);
    m_phone->addAction(AppAssets::icon(QStringLiteral("phone_iphone")), QLineEdit::LeadingPosition);
    // Numbers read left to right in both languages.
    m_phone->setLayoutDirection(Qt::LeftToRight);
    m_phone->setAccessibleName(m_phoneHintLabel->text());
    connect(m_phone, &QLineEdit::textChanged, this, &LoginPage::onPhoneEdited);
    // Return does not go through the send button, so the button's enabled state has no effect on
    // this path; conditions for sending have to be checked in sendOtp.
    connect(m_phone, &QLineEdit::returnPressed, this, [this] { start(sendOtp(false), QStringLiteral("send the code")); });

    m_terms = new login_detail::TermsRow(
        [this](bool accepted) {
            // m_termsAccepted is what counts, not the row: refresh writes it back to the row. A
            // tick during a running action is dropped, so the acceptance does not change under it.
            if (!isBusy())
                setTermsAccepted(accepted);
        },
        [this] {
            if (!isBusy())
                start(showTermsSheet(), QStringLiteral("show the terms"));
        },
        page);

    m_send = new ui::BusyButton(l10n.pick(QStringLiteral("دریافت کد تأیید"), QStringLiteral("Get verification code")),
                                ui::ButtonKind::filled, page);
    m_send->setObjectName(QStringLiteral("loginSendButton"));
    connect(m_send, &QPushButton::clicked, this, [this] { start(sendOtp(false), QStringLiteral("send the code")); });

    column->addWidget(m_phoneHintLabel);
    column->addWidget(m_phone);
    column->addSpacing(4);
    column->addWidget(m_terms);
    column->addSpacing(8);
    column->addWidget(m_send);
    return page;
}

QWidget* LoginPage::buildCodeStep()
{
    const AppContext& context = AppContext::of(this);
    const AppLocalizations& l10n = context.l10n();
    const AppColors& colors = context.colors();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loginCodeStep"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_sandbox = ui::label(QString(), page);
    m_sandbox->setObjectName(QStringLiteral("loginSandboxCode"));
    m_sandbox->setAlignment(Qt::AlignCenter);
    m_sandbox->setStyleSheet(QStringLiteral("QLabel#loginSandboxCode { background-color: %1; color: %2; border-radius: 12px; padding: 10px; }")
                                 .arg(colors.tertiaryContainer.name(), colors.onTertiaryContainer.name()));
    // Hidden until refreshCodeStep shows it, which it does in test mode only.
    m_sandbox->hide();

    QLabel* codeLabel = ui::fieldLabel(login_detail::codeTooShortText(), page);
    codeLabel->setObjectName(QStringLiteral("loginCodeLabel"));
    m_code = new QLineEdit(page);
    m_code->setObjectName(QStringLiteral("loginCodeField"));
    m_code->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    m_code->setLayoutDirection(Qt::LeftToRight);
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setAccessibleName(codeLabel->text());
    QFont big = m_code->font();
    big.setPixelSize(24);
    big.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    m_code->setFont(big);
    connect(m_code, &QLineEdit::textChanged, this, &LoginPage::onCodeEdited);
    connect(m_code, &QLineEdit::returnPressed, this, [this] { start(verify(), QStringLiteral("verify the code")); });

    m_verify = new ui::BusyButton(l10n.pick(QStringLiteral("تأیید و ورود"), QStringLiteral("Verify and sign in")),
                                  ui::ButtonKind::filled, page);
    m_verify->setObjectName(QStringLiteral("loginVerifyButton"));
    connect(m_verify, &QPushButton::clicked, this, [this] { start(verify(), QStringLiteral("verify the code")); });

    m_resend = linkButton(QString(), "loginResendButton", page);
    // Passes true where the send button and Return on the phone step pass false; otherwise both
    // ways of asking for a code share sendOtp.
    connect(m_resend, &QPushButton::clicked, this, [this] { start(sendOtp(true), QStringLiteral("send the code again")); });
    m_changeNumber = linkButton(l10n.pick(QStringLiteral("تغییر شماره موبایل"), QStringLiteral("Change number")),
                                "loginChangeNumber", page);
    connect(m_changeNumber, &QPushButton::clicked, this, [this] {
        // Ignored during a transition as well, so that a second change of step does not start on
        // top of the one still running.
        if (!isBusy() && !m_transitioning)
            start(goToStep(Step::phone), QStringLiteral("back to the number"));
    });

    auto* links = new QHBoxLayout;
    links->setSpacing(8);
    links->addWidget(m_resend);
    links->addStretch(1);
    links->addWidget(m_changeNumber);

    column->addWidget(m_sandbox);
    column->addWidget(codeLabel);
    column->addWidget(m_code);
    column->addSpacing(4);
    column->addWidget(m_verify);
    column->addLayout(links);
    return page;
}

// ---- Controls and what they show ---------------------------------------------

QPushButton* LoginPage::sendButton() const
{
    return m_send;
}

QPushButton* LoginPage::verifyButton() const
{
    return m_verify;
}

QCheckBox* LoginPage::termsCheckBox() const
{
    return m_terms->check();
}

QLabel* LoginPage::termsLink() const
{
    return m_terms->link();
}

QWidget* LoginPage::termsRow() const
{
    return m_terms;
}

// Worked out from the field on each call, so there is no stored copy that could fall behind the
// typed text.
QString LoginPage::normalizedPhone() const
{
    return LoginPhone::normalize(m_phone->text());
}

// A null m_sending counts as not busy, which keeps this callable before the constructor has
// created it.
bool LoginPage::isBusy() const
{
    return m_sending && m_sending->isBusy();
}

// A failed load counts as loaded too: true means that the attempt has ended, not that
// configuration values arrived.
bool LoginPage::isConfigLoaded() const
{
    return m_configState && (m_configState->hasContent() || m_configState->hasError());
}

// The terms matter only when the configuration requires them: a valid number with the box unticked
// passes if termsRequired is false and fails if it is true. Test mode changes which numbers are
// valid.
bool LoginPage::canContinuePhone() const
{
    return LoginPhone::isValid(normalizedPhone(), m_config.sandbox) && (m_termsAccepted || !m_config.termsRequired)
           && !isBusy();
}

// Takes over the task and adds the step to the launch context, as in "sign-in: send the code". It
// does not check for an action already running, so callers that need this test isBusy first.
void LoginPage::start(OwnedTask<> action, const QString& what)
{
    launch(this, std::move(action), {.context = QStringLiteral("sign-in: ") + what});
}

void LoginPage::onPhoneEdited(const QString& text)
{
    // Test mode has its own filter rule and length limit, so the same input can be kept in one
    // mode and cut in the other.
    applyFilter(m_phone, LoginPhone::filterDigits(text, m_config.sandbox,
                                                  m_config.sandbox ? login_detail::sandboxPhoneMaxLength : login_detail::phoneMaxLength));
    // Needed even when the filter changed nothing: whether the send button is enabled depends on
    // the number.
    refresh();
}

void LoginPage::onCodeEdited(const QString& text)
{
    applyFilter(m_code, LoginPhone::filterDigits(text, false, login_detail::codeLength));
    // A new code is being typed: the verdict on the last one no longer holds.
    if (!isBusy())
        m_error.reset();
    refresh();
}

void LoginPage::setTermsAccepted(bool accepted)
{
    m_termsAccepted = accepted;
    refresh();
}

// Brings the whole page in line with the members and keeps nothing of its own, so it can be called
// after any change and as often as needed. Code that changes the step, the error, the terms, the
// configuration or the countdown has to call it for the change to show.
void LoginPage::refresh()
{
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    const bool onCode = m_step == Step::code;
    m_dots->setStep(onCode ? 1 : 0);
    m_steps->setCurrentIndex(onCode ? 1 : 0);
    if (onCode) {
        const QString phone = LoginPhone::mask(normalizedPhone());
        // The number is masked first and then given Persian digits where the language asks for
        // them. It is wrapped as left to right so that its parts keep their order inside the
        // right-to-left sentence.
        const QString masked = AppFormatters::leftToRight(l10n.pick(AppFormatters::toFaDigits(phone), phone));
        m_title->setText(l10n.pick(QStringLiteral("کد تأیید"), QStringLiteral("Verification code")));
        m_subtitle->setText(l10n.pick(QStringLiteral("کد ارسال\u200cشده به ") + masked + QStringLiteral(" را وارد کنید"),
                                      QStringLiteral("Enter the code sent to ") + masked));
    } else {
        m_title->setText(l10n.pick(QStringLiteral("ورود با موبایل"), QStringLiteral("Sign in with phone")));
        m_subtitle->setText(l10n.pick(QStringLiteral("شماره موبایل خود را وارد کنید"), QStringLiteral("Enter your mobile number")));
    }
    refreshPhoneStep(onCode);
    refreshCodeStep(onCode);
    // A switch now could rebuild the page under a sign-in that is completing.
    m_language->setEnabled(!isBusy());
    // Hidden rather than just emptied, so that the card keeps no blank line when there is no
    // error.
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
}

void LoginPage::refreshPhoneStep(bool onCode)
{
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    // Test mode takes an international number with its "+".
    m_phone->setPlaceholderText(m_config.sandbox
                                    ? l10n.pick(QStringLiteral("۰۹۱۲… یا +447700900123"), QStringLiteral("0912… or +447700900123"))
                                    : QStringLiteral("09123456789"));
    m_phone->setEnabled(!isBusy());
    // When the terms are not required the row disappears, and canContinuePhone then ignores the
    // tick, so a hidden box cannot block the sending.
    m_terms->setVisible(m_config.termsRequired);
    m_terms->setTitle(m_config.termsTitle.isEmpty() ? login_detail::defaultTermsTitle() : m_config.termsTitle);
    m_terms->setAccepted(m_termsAccepted);
    m_terms->setEnabled(!isBusy());
    // The busy mark goes to the main button of the visible step. An action run from the code step,
    // a resend included, shows on the verify button instead.
    m_send->setBusy(isBusy() && !onCode);
    // The countdown holds back only the resend link: a number typed wrong is
    // mended and sent at once.
    m_send->setLabel(l10n.pick(QStringLiteral("دریافت کد تأیید"), QStringLiteral("Get verification code")));
    m_send->setEnabled(canContinuePhone());
}

void LoginPage::refreshCodeStep(bool onCode)
{
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    const QString fallback = AppConfig::testOtpCode();
    // A code from the configuration comes before the one from AppConfig, and an empty one counts
    // as missing. If both are empty, the banner says only that test mode is on.
    const QString shownCode = m_config.sandboxCode && !m_config.sandboxCode->isEmpty() ? *m_config.sandboxCode : fallback;
    m_sandbox->setVisible(m_config.sandbox);
    m_sandbox->setText(shownCode.isEmpty()
                           ? l10n.pick(QStringLiteral("حالت تست"), QStringLiteral("Test mode"))
                           : l10n.pick(QStringLiteral("حالت تست — کد: "), QStringLiteral("Test mode — code: ")) + shownCode);
    // Counted after normalizing, so that only what is left of the typed text makes the code
    // complete.
    const bool codeComplete = LoginPhone::normalizeCode(m_code->text()).size() >= login_detail::codeLength;
    m_verify->setBusy(isBusy() && onCode);
    m_verify->setEnabled(!isBusy() && codeComplete);
    const QString resend = l10n.pick(QStringLiteral("ارسال مجدد کد"), QStringLiteral("Resend code"));
    m_resend->setText(withCountdown(resend, m_resendSeconds));
    // The link opens again only at zero, the value that tickResend sets when it stops the timer.
    m_resend->setEnabled(!isBusy() && m_resendSeconds == 0);
    m_changeNumber->setEnabled(!isBusy());
    // Read-only instead of disabled, because a disabled field would lose the keyboard focus and
    // the user would have to click it again after a failed try.
    m_code->setReadOnly(isBusy());
}

// ---- Draft and cooldown ------------------------------------------------------

LoginPage::Draft LoginPage::draft() const
{
    // Takes the texts as they stand in the fields. The error message and a running action are not
    // part of a draft.
    return Draft{m_step, m_phone->text(), m_code->text(), m_termsAccepted, m_resendSeconds};
}

void LoginPage::restore(const Draft& draft)
{
    // Setting the texts runs the edit handlers, so a restored number or code passes the same
    // filters as a typed one, under the configuration the page has at this moment.
    m_phone->setText(draft.phone);
    m_code->setText(draft.code);
    m_termsAccepted = draft.termsAccepted;
    // Set directly instead of through goToStep, so the restored step appears with the refresh
    // below.
    m_step = draft.step;
    if (draft.resendSeconds > 0) {
        // The countdown goes on from where it was.
        startResendCooldown();
        // The cooldown just started counts from its full length, and the smaller value wins: with
        // 60 fresh seconds and 25 in the draft it goes on from 25. A draft can shorten the wait
        // but not lengthen it.
        m_resendSeconds = qMin(m_resendSeconds, draft.resendSeconds);
    }
    refresh();
}

void LoginPage::tickResend()
{
    // From 2 a tick goes to 1; the next one stops the timer and sets 0 in the same step, so the
    // link never shows "(0)" and is enabled by the refresh below.
    if (m_resendSeconds > 1) {
        --m_resendSeconds;
    } else {
        m_resendTimer->stop();
        m_resendSeconds = 0;
    }
    refresh();
}

void LoginPage::paintEvent(QPaintEvent*)
{
    // A diagonal wash of the theme's container colours behind everything.
    const AppColors& colors = AppContext::of(this).colors();
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    // Copies, so that setting the alpha does not touch the theme's own colours.
    QColor start = colors.primaryContainer;
    QColor end = colors.tertiaryContainer;
    start.setAlphaF(0.55f);
    end.setAlphaF(0.45f);
    // The ends of the gradient are translucent, so an opaque base is painted first for them to
    // blend with. At 0.55 of the diagonal the gradient is the plain surface colour, which leaves
    // the middle untinted.
    painter.fillRect(rect(), colors.surface);
    gradient.setColorAt(0.0, start);
    gradient.setColorAt(0.55, colors.surface);
    gradient.setColorAt(1.0, end);
    painter.fillRect(rect(), gradient);
}

void LoginPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The padding is worked out from the page itself, so it is set again on each resize. It lies
    // on the outer layout and moves the language button and the scroll area together.
    m_outer->setContentsMargins(AppSpacing::pagePadding(this));
}

} // namespace orvanta::auth
