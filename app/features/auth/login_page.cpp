#include "features/auth/login_page.h"

#include "config/app_config.h"
#include "core/api/api_exception.h"
#include "core/extensions/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/locale_controller.h"
#include "core/session/session_state.h"
#include "core/timings.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/language_sheet.h"
#include "core/widgets/progress_ring.h"

#include <QAction>
#include <QCheckBox>
#include <QCoroSignal>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta {

namespace login_detail {

// A filled button that shows a small progress ring instead of its text while busy.
class BusyButton final : public QPushButton
{
public:
    BusyButton(const QString& text, QWidget* parent)
        : QPushButton(text, parent)
        , m_text(text)
        , m_ring(new ProgressRing(22, 2, this))
    {
        setProperty("variant", QStringLiteral("filled"));
        setAutoDefault(false);
        setCursor(Qt::PointingHandCursor);
        m_ring->setColor(AppContext::of(parent).colors().onPrimary);
        m_ring->hide();
    }

    void setLabel(const QString& text)
    {
        m_text = text;
        if (!m_busy)
            setText(text);
    }

    void setBusy(bool busy)
    {
        if (m_busy == busy)
            return;
        m_busy = busy;
        // Keeps its width so the card does not jump.
        setMinimumWidth(busy ? width() : 0);
        setText(busy ? QString() : m_text);
        m_ring->setVisible(busy);
        centreRing();
    }

    bool isBusy() const { return m_busy; }
    QString label() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPushButton::resizeEvent(event);
        centreRing();
    }

private:
    void centreRing() { m_ring->move((width() - m_ring->width()) / 2, (height() - m_ring->height()) / 2); }

    QString m_text;
    ProgressRing* m_ring;
    bool m_busy = false;
};

// The two step dots: the active ones wide and in the primary colour.
class StepDots final : public QWidget
{
public:
    explicit StepDots(QWidget* parent)
        : QWidget(parent)
        , m_anim(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("loginStepDots"));
        setFixedHeight(16);
        m_anim->setDuration(300);
        m_anim->setEasingCurve(QEasingCurve::OutCubic);
        m_anim->setStartValue(0.0);
        m_anim->setEndValue(1.0);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    int activeCount() const { return m_step + 1; }

    void setStep(int step)
    {
        if (step == m_step)
            return;
        m_previous = m_step;
        m_step = step;
        m_anim->stop();
        m_anim->start();
    }

    QSize sizeHint() const override { return {28 + 8 + 16, 16}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& colors = AppContext::of(this).colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal t = m_anim->state() == QAbstractAnimation::Running ? m_anim->currentValue().toReal() : 1.0;
        QColor inactive = colors.outline;
        inactive.setAlphaF(0.6f);
        qreal widths[2];
        QColor fills[2];
        for (int i = 0; i < 2; ++i) {
            const bool was = i <= m_previous;
            const bool now = i <= m_step;
            const qreal from = was ? 28 : 8;
            const qreal to = now ? 28 : 8;
            widths[i] = from + (to - from) * t;
            const QColor a = was ? colors.primary : inactive;
            const QColor b = now ? colors.primary : inactive;
            fills[i] = QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                                        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
        }
        const qreal total = widths[0] + widths[1] + 16;
        qreal x = (width() - total) / 2 + 4;
        const qreal y = (height() - 8) / 2.0;
        // Dot 0 sits at the start edge.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int k = 0; k < 2; ++k) {
            const int i = rtl ? 1 - k : k;
            QPainterPath path;
            path.addRoundedRect(QRectF(x, y, widths[i], 8), 4, 4);
            painter.fillPath(path, fills[i]);
            x += widths[i] + 8;
        }
    }

private:
    QVariantAnimation* m_anim;
    int m_step = 0;
    int m_previous = 0;
};

// Holds the step card, fading it and sliding it in from 8 % of its width.
class StepCardHost final : public QWidget
{
public:
    StepCardHost(QWidget* card, QWidget* parent)
        : QWidget(parent)
        , m_card(card)
    {
        setObjectName(QStringLiteral("loginStepHost"));
        card->setParent(this);
        card->installEventFilter(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    void setProgress(qreal progress)
    {
        m_progress = progress;
        if (progress >= 1.0) {
            // No effect at rest: it would cost every repaint of the fields.
            m_card->setGraphicsEffect(nullptr);
            m_effect = nullptr;
        } else {
            if (!m_effect) {
                m_effect = new QGraphicsOpacityEffect(m_card);
                m_card->setGraphicsEffect(m_effect);
            }
            m_effect->setOpacity(progress);
        }
        place();
    }

    qreal progress() const { return m_progress; }

    QSize sizeHint() const override { return m_card->sizeHint(); }
    QSize minimumSizeHint() const override { return {m_card->minimumSizeHint().width(), heightForWidth(width())}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return m_card->hasHeightForWidth() ? m_card->heightForWidth(width) : m_card->sizeHint().height();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_card && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::eventFilter(watched, event);
    }

private:
    void place()
    {
        const int offset = int(std::lround((1.0 - m_progress) * 0.08 * width()));
        m_card->setGeometry(offset, 0, width(), height());
    }

    QWidget* m_card;
    QGraphicsOpacityEffect* m_effect = nullptr;
    qreal m_progress = 1.0;
};

// A label that reports clicks; its text stays plain.
class ClickableLabel final : public QLabel
{
public:
    ClickableLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
        : QLabel(text, parent)
        , m_onClick(std::move(onClick))
    {
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (isEnabled() && rect().contains(event->position().toPoint()) && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// "I agree to <terms>": the box ticks it, the link opens the terms, a tap
// anywhere else on the row toggles it.
class TermsRow final : public QWidget
{
public:
    TermsRow(std::function<void(bool)> onChanged, std::function<void()> onOpenTerms, QWidget* parent)
        : QWidget(parent)
        , m_onChanged(std::move(onChanged))
    {
        setObjectName(QStringLiteral("loginTermsRow"));
        setCursor(Qt::PointingHandCursor);
        const AppContext& context = AppContext::of(parent);
        m_check = new QCheckBox(this);
        m_check->setObjectName(QStringLiteral("loginTermsCheck"));
        m_agree = new QLabel(context.l10n().pick(QStringLiteral("می\u200cپذیرم "), QStringLiteral("I agree to ")), this);
        m_agree->setTextFormat(Qt::PlainText);
        m_link = new ClickableLabel(QString(), std::move(onOpenTerms), this);
        m_link->setObjectName(QStringLiteral("loginTermsLink"));
        QFont font = m_link->font();
        font.setUnderline(true);
        m_link->setFont(font);
        QPalette palette = m_link->palette();
        palette.setColor(QPalette::WindowText, context.colors().primary);
        m_link->setPalette(palette);
        m_link->setWordWrap(true);
        connect(m_check, &QCheckBox::clicked, this, [this](bool checked) {
            if (m_onChanged)
                m_onChanged(checked);
        });
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(m_check);
        row->addWidget(m_agree);
        row->addWidget(m_link, 1);
    }

    QCheckBox* check() const { return m_check; }
    QLabel* link() const { return m_link; }

    void setTitle(const QString& title) { m_link->setText(title); }
    void setAccepted(bool accepted) { m_check->setChecked(accepted); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (isEnabled() && rect().contains(event->position().toPoint()) && m_onChanged)
            m_onChanged(!m_check->isChecked());
    }

private:
    std::function<void(bool)> m_onChanged;
    QCheckBox* m_check;
    QLabel* m_agree;
    ClickableLabel* m_link;
};

} // namespace login_detail

using namespace login_detail;

namespace {

// "label (n)" while the resend cooldown runs.
QString withCountdown(const QString& label, int seconds)
{
    // A count: in the screen's digits.
    return seconds > 0 ? label + QStringLiteral(" (") + AppFormatters::integer(seconds) + QLatin1Char(')') : label;
}

constexpr int phoneMaxLength = 11;
constexpr int sandboxPhoneMaxLength = 16;
constexpr int codeLength = 5;

// Keeps an international number or a masked one in reading order inside a
// right-to-left sentence.
QString leftToRight(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

QString pick(const char16_t* fa, const char16_t* en)
{
    return AppLocalizations::current().pick(QString::fromUtf16(fa), QString::fromUtf16(en));
}

QString connectionFailedText()
{
    return pick(u"اتصال برقرار نشد. اینترنت را چک کنید و دوباره تلاش کنید.",
                u"Could not connect. Check your internet and try again.");
}

QString codeTooShortText()
{
    return pick(u"کد ۵ رقمی", u"5-digit code");
}

QString defaultTermsTitle()
{
    return pick(u"شرایط و قوانین استفاده", u"Terms of use");
}

QLabel* bodyLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QPushButton* textButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("variant", QStringLiteral("text"));
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Replaces a line edit's text with what the filter keeps, caret at the end.
void applyFilter(QLineEdit* field, const QString& filtered)
{
    if (field->text() == filtered)
        return;
    const QSignalBlocker block(field);
    field->setText(filtered);
    field->setCursorPosition(int(filtered.size()));
}

QWidget* termsSheet(const QString& title, const QString& content, bool accepted, std::function<void()> onAgree)
{
    const AppLocalizations& l10n = AppLocalizations::current();
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("loginTermsSheet"));
    auto* heading = new QLabel(title, sheet);
    heading->setObjectName(QStringLiteral("loginTermsSheetTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setProperty("textStyle", QStringLiteral("titleMedium"));
    auto* text = new QLabel(content.isEmpty() ? l10n.pick(QStringLiteral("متن شرایط هنوز تنظیم نشده است."),
                                                          QStringLiteral("Terms text has not been set yet."))
                                              : content);
    text->setObjectName(QStringLiteral("loginTermsSheetText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* scroll = new QScrollArea(sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(text);
    text->setAutoFillBackground(false);
    auto* button = new QPushButton(accepted ? l10n.pick(QStringLiteral("بستن"), QStringLiteral("Close"))
                                            : l10n.pick(QStringLiteral("می\u200cپذیرم"), QStringLiteral("I agree")),
                                   sheet);
    button->setObjectName(QStringLiteral("loginTermsSheetButton"));
    button->setProperty("variant", QStringLiteral("filled"));
    QObject::connect(button, &QPushButton::clicked, sheet, [sheet, accepted, onAgree = std::move(onAgree)] {
        if (!accepted && onAgree)
            onAgree();
        closeSheet(sheet, true);
    });
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 0, 24, 20);
    column->setSpacing(12);
    column->addWidget(heading);
    column->addWidget(scroll, 1);
    column->addWidget(button);
    return sheet;
}

BottomSheet::Options termsSheetOptions()
{
    BottomSheet::Options options;
    options.heightFactor = 0.72;
    options.dragHandle = true;
    return options;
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
    const AppContext& context = AppContext::of(this);
    const AppLocalizations& l10n = context.l10n();
    const AppColors& colors = context.colors();

    // Top end: the language button.
    m_language = new QToolButton(this);
    m_language->setObjectName(QStringLiteral("loginLanguageButton"));
    m_language->setAutoRaise(true);
    m_language->setIcon(AppAssets::icon(QStringLiteral("language")));
    m_language->setIconSize(QSize(24, 24));
    m_language->setToolTip(l10n.pick(QStringLiteral("زبان"), QStringLiteral("Language")));
    m_language->setCursor(Qt::PointingHandCursor);
    connect(m_language, &QToolButton::clicked, this, [this] { showLanguageSheet(this, m_locale); });
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(m_language);

    // Brand.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("loginContent"));
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(AppLogo::wordmark(48, content), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto* tagline = bodyLabel(l10n.pick(QStringLiteral("مدیریت فروش تلگرام"),
                                        QStringLiteral("Sales inbox for Telegram, Bale, and Instagram")),
                              "loginTagline", content);
    tagline->setAlignment(Qt::AlignHCenter);
    tagline->setProperty("muted", true);
    column->addWidget(tagline);
    column->addSpacing(20);
    m_dots = new StepDots(content);
    column->addWidget(m_dots);
    column->addSpacing(16);

    // The step card.
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("loginCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    QColor outline = colors.outlineVariant;
    card->setStyleSheet(QStringLiteral("QFrame#loginCard { background-color: %1; border: 1px solid %2; border-radius: 16px; }")
                            .arg(colors.surface.name(), outline.name()));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(20, 22, 20, 20);
    cardColumn->setSpacing(6);
    m_title = bodyLabel(QString(), "loginTitle", card);
    m_title->setProperty("textStyle", QStringLiteral("titleLarge"));
    m_subtitle = bodyLabel(QString(), "loginSubtitle", card);
    m_subtitle->setProperty("muted", true);
    m_steps = new QStackedWidget(card);
    m_steps->addWidget(buildPhoneStep());
    m_steps->addWidget(buildCodeStep());
    m_errorLabel = bodyLabel(QString(), "loginError", card);
    m_errorLabel->setProperty("error", true);
    m_errorLabel->hide();
    cardColumn->addWidget(m_title);
    cardColumn->addWidget(m_subtitle);
    cardColumn->addSpacing(14);
    cardColumn->addWidget(m_steps);
    cardColumn->addWidget(m_errorLabel);
    m_cardHost = new StepCardHost(card, content);
    column->addWidget(m_cardHost);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("loginScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* centre = new QWidget;
    centre->setAutoFillBackground(false);
    auto* centreColumn = new QVBoxLayout(centre);
    centreColumn->setContentsMargins(0, 0, 0, 0);
    centreColumn->addStretch(1);
    centreColumn->addWidget(new AppContentFrame(content, 440));
    centreColumn->addStretch(2);
    scroll->setWidget(centre);
    // setWidget turns the fill on; the page's gradient shows through.
    centre->setAutoFillBackground(false);

    m_outer->setSpacing(0);
    m_outer->addLayout(top);
    m_outer->addWidget(scroll, 1);

    m_resendTimer->setObjectName(QStringLiteral("loginResendTimer"));
    connect(m_resendTimer, &QTimer::timeout, this, [this] {
        if (m_resendSeconds > 1) {
            --m_resendSeconds;
        } else {
            m_resendTimer->stop();
            m_resendSeconds = 0;
        }
        refresh();
    });

    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_cardHost->setProgress(value.toReal()); });

    refresh();
    // The card comes in; the configuration arrives in the background.
    runTransition(true);
    loadConfig();
}

LoginPage::~LoginPage()
{
    m_resendTimer->stop();
    m_anim->stop();
}

QWidget* LoginPage::buildPhoneStep()
{
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loginPhoneStep"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_phoneHintLabel = bodyLabel(l10n.pick(QStringLiteral("شماره موبایل"), QStringLiteral("Mobile number")),
                                 "loginPhoneLabel", page);
    m_phoneHintLabel->setProperty("textStyle", QStringLiteral("labelLarge"));
    m_phone = new QLineEdit(page);
    m_phone->setObjectName(QStringLiteral("loginPhoneField"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly | Qt::ImhNoPredictiveText);
    m_phone->addAction(AppAssets::icon(QStringLiteral("phone_iphone")), QLineEdit::LeadingPosition);
    // Numbers read left to right in both languages.
    m_phone->setLayoutDirection(Qt::LeftToRight);
    m_phone->setAccessibleName(m_phoneHintLabel->text());
    connect(m_phone, &QLineEdit::textChanged, this, &LoginPage::onPhoneEdited);
    connect(m_phone, &QLineEdit::returnPressed, this, [this] { sendOtp(false); });

    m_terms = new TermsRow([this](bool accepted) {
        if (!m_busy)
            setTermsAccepted(accepted);
    }, [this] {
        if (!m_busy)
            showTermsSheet();
    }, page);

    m_send = new BusyButton(l10n.pick(QStringLiteral("دریافت کد تأیید"), QStringLiteral("Get verification code")), page);
    m_send->setObjectName(QStringLiteral("loginSendButton"));
    connect(m_send, &QPushButton::clicked, this, [this] { sendOtp(false); });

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

    m_sandbox = bodyLabel(QString(), "loginSandboxCode", page);
    m_sandbox->setAlignment(Qt::AlignCenter);
    m_sandbox->setStyleSheet(QStringLiteral("QLabel#loginSandboxCode { background-color: %1; color: %2; border-radius: 12px; padding: 10px; }")
                                 .arg(colors.tertiaryContainer.name(), colors.onTertiaryContainer.name()));
    m_sandbox->hide();

    auto* codeLabel = bodyLabel(codeTooShortText(), "loginCodeLabel", page);
    codeLabel->setProperty("textStyle", QStringLiteral("labelLarge"));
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
    connect(m_code, &QLineEdit::returnPressed, this, [this] { verify(); });

    m_verify = new BusyButton(l10n.pick(QStringLiteral("تأیید و ورود"), QStringLiteral("Verify and sign in")), page);
    m_verify->setObjectName(QStringLiteral("loginVerifyButton"));
    connect(m_verify, &QPushButton::clicked, this, [this] { verify(); });

    m_resend = textButton(QString(), "loginResendButton", page);
    connect(m_resend, &QPushButton::clicked, this, [this] { sendOtp(true); });
    m_changeNumber = textButton(l10n.pick(QStringLiteral("تغییر شماره موبایل"), QStringLiteral("Change number")),
                                "loginChangeNumber", page);
    connect(m_changeNumber, &QPushButton::clicked, this, [this] {
        if (!m_busy && !m_transitioning)
            goToStep(Step::phone);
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

QString LoginPage::normalizedPhone() const
{
    return LoginPhone::normalize(m_phone->text());
}

bool LoginPage::canContinuePhone() const
{
    return LoginPhone::isValid(normalizedPhone(), m_config.sandbox) && (m_termsAccepted || !m_config.termsRequired)
           && !m_busy;
}

void LoginPage::onPhoneEdited(const QString& text)
{
    applyFilter(m_phone, LoginPhone::filterDigits(text, m_config.sandbox,
                                                  m_config.sandbox ? sandboxPhoneMaxLength : phoneMaxLength));
    refresh();
}

void LoginPage::onCodeEdited(const QString& text)
{
    applyFilter(m_code, LoginPhone::filterDigits(text, false, codeLength));
    // A new code is being typed: the verdict on the last one no longer holds.
    if (!m_busy)
        m_error.reset();
    refresh();
}

void LoginPage::setTermsAccepted(bool accepted)
{
    m_termsAccepted = accepted;
    refresh();
}

void LoginPage::refresh()
{
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    const bool onCode = m_step == Step::code;
    m_dots->setStep(onCode ? 1 : 0);
    m_steps->setCurrentIndex(onCode ? 1 : 0);
    if (onCode) {
        const QString masked = leftToRight(LoginPhone::mask(normalizedPhone()));
        m_title->setText(l10n.pick(QStringLiteral("کد تأیید"), QStringLiteral("Verification code")));
        m_subtitle->setText(l10n.pick(QStringLiteral("کد ارسال\u200cشده به ") + masked + QStringLiteral(" را وارد کنید"),
                                      QStringLiteral("Enter the code sent to ") + masked));
    } else {
        m_title->setText(l10n.pick(QStringLiteral("ورود با موبایل"), QStringLiteral("Sign in with phone")));
        m_subtitle->setText(l10n.pick(QStringLiteral("شماره موبایل خود را وارد کنید"), QStringLiteral("Enter your mobile number")));
    }

    // Phone step. Test mode takes an international number with its "+".
    m_phone->setPlaceholderText(m_config.sandbox
                                    ? l10n.pick(QStringLiteral("۰۹۱۲… یا +447700900123"), QStringLiteral("0912… or +447700900123"))
                                    : QStringLiteral("09123456789"));
    m_phone->setEnabled(!m_busy);
    m_terms->setVisible(m_config.termsRequired);
    m_terms->setTitle(m_config.termsTitle.isEmpty() ? defaultTermsTitle() : m_config.termsTitle);
    m_terms->setAccepted(m_termsAccepted);
    m_terms->setEnabled(!m_busy);
    m_send->setBusy(m_busy && !onCode);
    // The cooldown covers every way of asking for a code.
    const QString sendLabel = l10n.pick(QStringLiteral("دریافت کد تأیید"), QStringLiteral("Get verification code"));
    m_send->setLabel(withCountdown(sendLabel, m_resendSeconds));
    m_send->setEnabled(canContinuePhone() && m_resendSeconds == 0);

    // Code step.
    const QString fallback = AppConfig::testOtpCode();
    const QString shownCode = m_config.sandboxCode && !m_config.sandboxCode->isEmpty() ? *m_config.sandboxCode : fallback;
    m_sandbox->setVisible(m_config.sandbox);
    m_sandbox->setText(shownCode.isEmpty()
                           ? l10n.pick(QStringLiteral("حالت تست"), QStringLiteral("Test mode"))
                           : l10n.pick(QStringLiteral("حالت تست — کد: "), QStringLiteral("Test mode — code: ")) + shownCode);
    const bool codeComplete = LoginPhone::normalizeCode(m_code->text()).size() >= codeLength;
    m_verify->setBusy(m_busy && onCode);
    m_verify->setEnabled(!m_busy && codeComplete);
    const QString resend = l10n.pick(QStringLiteral("ارسال مجدد کد"), QStringLiteral("Resend code"));
    m_resend->setText(withCountdown(resend, m_resendSeconds));
    m_resend->setEnabled(!m_busy && m_resendSeconds == 0);
    m_changeNumber->setEnabled(!m_busy);
    m_code->setReadOnly(m_busy);
    // A switch now could rebuild the page under a sign-in that is completing.
    m_language->setEnabled(!m_busy);

    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
}

LoginPage::Draft LoginPage::draft() const
{
    return Draft{m_step, m_phone->text(), m_code->text(), m_termsAccepted, m_resendSeconds};
}

void LoginPage::restore(const Draft& draft)
{
    m_phone->setText(draft.phone);
    m_code->setText(draft.code);
    m_termsAccepted = draft.termsAccepted;
    m_step = draft.step;
    if (draft.resendSeconds > 0) {
        // The countdown goes on from where it was.
        startResendCooldown();
        m_resendSeconds = qMin(m_resendSeconds, draft.resendSeconds);
    }
    refresh();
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

QCoro::Task<> LoginPage::loadConfig()
{
    const QPointer<LoginPage> self(this);
    std::optional<OtpConfig> config;
    try {
        const Json answer = co_await m_session.otpConfig();
        if (self)
            config = OtpConfig::read(answer, m_config);
    } catch (...) {
        // The start values apply: terms required with version "1", no test mode.
    }
    if (!self)
        co_return;
    m_configLoaded = true;
    if (config) {
        m_config = *config;
        // The field's filter follows the mode.
        onPhoneEdited(m_phone->text());
    }
    refresh();
}

QCoro::Task<> LoginPage::runTransition(bool forward)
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
    co_await qCoro(m_anim, &QAbstractAnimation::finished);
}

QCoro::Task<> LoginPage::goToStep(Step step)
{
    const QPointer<LoginPage> self(this);
    m_transitioning = true;
    co_await runTransition(false);
    if (!self)
        co_return;
    m_step = step;
    m_error.reset();
    if (step == Step::code && m_config.sandbox && m_config.sandboxCode && !m_config.sandboxCode->isEmpty())
        m_code->setText(*m_config.sandboxCode);
    refresh();
    co_await runTransition(true);
    if (!self)
        co_return;
    m_transitioning = false;
    // Neither field is cleared by a change of step.
    (step == Step::phone ? m_phone : m_code)->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> LoginPage::sendOtp(bool fromResend)
{
    // The cooldown holds for the button, the resend link and the Enter key alike.
    if (m_busy || m_resendSeconds > 0)
        co_return;
    if (!fromResend && !canContinuePhone())
        co_return;
    // A resend goes to the number the code step shows; it must still be valid.
    if (fromResend && !LoginPhone::isValid(normalizedPhone(), m_config.sandbox))
        co_return;

    const QPointer<LoginPage> self(this);
    m_busy = true;
    m_error.reset();
    refresh();
    const QString phone = normalizedPhone();
    std::optional<QString> failure;
    try {
        const Json reply = co_await m_session.sendOtp(phone);
        if (!self)
            co_return;
        takeSandboxFrom(reply);
        if (m_step != Step::code)
            co_await goToStep(Step::code);
        if (!self)
            co_return;
        startResendCooldown();
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = connectionFailedText();
    }
    if (!self)
        co_return;
    if (failure)
        m_error = failure;
    m_busy = false;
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

QCoro::Task<> LoginPage::verify()
{
    if (m_busy)
        co_return;
    const QString code = LoginPhone::normalizeCode(m_code->text());
    if (code.size() < codeLength) {
        m_error = codeTooShortText();
        refresh();
        co_return;
    }
    const QPointer<LoginPage> self(this);
    // The focus stays in the field while the buttons are off.
    m_code->setFocus(Qt::OtherFocusReason);
    m_busy = true;
    m_error.reset();
    refresh();
    const std::optional<QString> terms = m_config.termsRequired ? std::optional<QString>(m_config.termsVersion) : std::nullopt;
    const QString phone = normalizedPhone();
    std::optional<QString> failure;
    try {
        co_await m_session.verifyOtp(phone, code, terms);
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = connectionFailedText();
    }
    if (!self)
        co_return;
    if (!failure) {
        // The root replaces this page with the shell.
        const std::function<void()> signedIn = m_onSignedIn;
        if (signedIn)
            signedIn();
        co_return;
    }
    m_error = failure;
    m_busy = false;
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

QCoro::Task<> LoginPage::showTermsSheet()
{
    const QPointer<LoginPage> self(this);
    const QString title = m_config.termsTitle.isEmpty() ? defaultTermsTitle() : m_config.termsTitle;
    QWidget* sheet = termsSheet(title, m_config.termsContent, m_termsAccepted, [self] {
        if (self)
            self->setTermsAccepted(true);
    });
    co_await showBottomSheet(this, sheet, termsSheetOptions());
}

void LoginPage::paintEvent(QPaintEvent*)
{
    // A diagonal wash of the theme's container colours behind everything.
    const AppColors& colors = AppContext::of(this).colors();
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    QColor start = colors.primaryContainer;
    QColor end = colors.tertiaryContainer;
    start.setAlphaF(0.55f);
    end.setAlphaF(0.45f);
    painter.fillRect(rect(), colors.surface);
    gradient.setColorAt(0.0, start);
    gradient.setColorAt(0.55, colors.surface);
    gradient.setColorAt(1.0, end);
    painter.fillRect(rect(), gradient);
}

void LoginPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_outer->setContentsMargins(AppSpacing::pagePadding(this));
}

} // namespace orvanta
