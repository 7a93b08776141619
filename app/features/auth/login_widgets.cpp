/*
 * Draws and lays out the parts of the sign-in page: the step indicator, the card that fades and
 * slides between steps, the terms row and the terms sheet. The page drives them from outside: it
 * sets a step, a progress or an accepted state, and hears back through the callbacks it passed in.
 * The indicator runs its own animation, while the card host only shows the progress it is given. A
 * click beside the check box reports the wish to change and leaves the box alone until setAccepted
 * is called.
 */
#include "features/auth/login_widgets.h"
#include "core/widgets/page_scroll_area.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_localizations.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/ui.h"

#include <QCheckBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta::auth::login_detail {

namespace {

QString pick(const char16_t* fa, const char16_t* en)
{
    return AppLocalizations::current().pick(QString::fromUtf16(fa), QString::fromUtf16(en));
}

// Blends each channel in a straight line, alpha included: t = 0 gives a, t = 1 gives b.
QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

} // namespace

QString connectionFailedText()
{
    return pick(u"اتصال برقرار نشد. اینترنت را چک کنید و دوباره تلاش کنید.",
                u"Could not connect. Check your internet and try again.");
}

QString codeTooShortText()
{
    // The 5 is written into both texts, so a change of codeLength needs these changed as well.
    return pick(u"کد ۵ رقمی", u"5-digit code");
}

QString defaultTermsTitle()
{
    return pick(u"شرایط و قوانین استفاده", u"Terms of use");
}

// ---- StepDots ---------------------------------------------------------------

StepDots::StepDots(QWidget* parent)
    : QWidget(parent)
    , m_anim(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("loginStepDots"));
    setFixedHeight(16);
    m_anim->setDuration(300);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    // The animation carries a plain 0 to 1 fraction; paintEvent turns it into widths and colours.
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void StepDots::setStep(int step)
{
    // Setting the same step again must not replay the animation.
    if (step == m_step)
        return;
    // A change during a running animation starts from the full shape of the step being left, not
    // from the widths on screen.
    m_previous = m_step;
    m_step = step;
    // start() does nothing on a running animation, so it is stopped first to begin again at 0.
    m_anim->stop();
    m_anim->start();
}

void StepDots::paintEvent(QPaintEvent*)
{
    const AppColors& colors = AppContext::of(this).colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At rest the fraction counts as 1, so the dots show m_step alone and m_previous no longer
    // matters.
    const qreal t = m_anim->state() == QAbstractAnimation::Running ? m_anim->currentValue().toReal() : 1.0;
    QColor inactive = colors.outline;
    inactive.setAlphaF(0.6f);
    qreal widths[2];
    QColor fills[2];
    for (int i = 0; i < 2; ++i) {
        // Dots up to the current step are wide and filled, so step 1 fills both. Going from step 0
        // to 1, the second dot grows from 8 to 28 and is 18 wide at t = 0.5.
        const bool was = i <= m_previous;
        const bool now = i <= m_step;
        const qreal from = was ? 28 : 8;
        const qreal to = now ? 28 : 8;
        widths[i] = from + (to - from) * t;
        fills[i] = mix(was ? colors.primary : inactive, now ? colors.primary : inactive, t);
    }
    // The 16 is a margin of 4 on both sides of each dot. At step 0 in a width of 300 the total is
    // 28 + 8 + 16 = 52, so the first dot starts at 124 + 4 = 128.
    const qreal total = widths[0] + widths[1] + 16;
    qreal x = (width() - total) / 2 + 4;
    const qreal y = (height() - 8) / 2.0;
    // Dot 0 sits at the start edge.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The painter does not mirror by itself: k counts places from the left, i is the dot drawn
    // there.
    for (int k = 0; k < 2; ++k) {
        const int i = rtl ? 1 - k : k;
        QPainterPath path;
        path.addRoundedRect(QRectF(x, y, widths[i], 8), 4, 4);
        painter.fillPath(path, fills[i]);
        x += widths[i] + 8;
    }
}

// ---- StepCardHost -----------------------------------------------------------

StepCardHost::StepCardHost(QWidget* card, QWidget* parent)
    : QWidget(parent)
    , m_card(card)
{
    setObjectName(QStringLiteral("loginStepHost"));
    card->setParent(this);
    // The host has no layout to pass on the card's size changes, so it watches for them itself.
    card->installEventFilter(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void StepCardHost::setProgress(qreal progress)
{
    m_progress = progress;
    if (progress >= 1.0) {
        // No effect at rest: it would cost every repaint of the fields.
        m_card->setGraphicsEffect(nullptr);
        // The card owns the effect and has just deleted it, so the pointer must be cleared before
        // the next fade tests it.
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

QSize StepCardHost::sizeHint() const
{
    return m_card->sizeHint();
}

QSize StepCardHost::minimumSizeHint() const
{
    // The height follows the current width, so a parent layout does not squeeze wrapped text below
    // the lines it needs.
    return {m_card->minimumSizeHint().width(), heightForWidth(width())};
}

int StepCardHost::heightForWidth(int width) const
{
    return m_card->hasHeightForWidth() ? m_card->heightForWidth(width) : m_card->sizeHint().height();
}

void StepCardHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

bool StepCardHost::eventFilter(QObject* watched, QEvent* event)
{
    // A changed hint inside the card, such as a longer text, makes the parent layout ask the host
    // for its size again. The event still goes on to the card.
    if (watched == m_card && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

void StepCardHost::place()
{
    // The card keeps its full width and starts up to 8% to the right: in a width of 400 the offset
    // is 32 at progress 0, 16 at 0.5 and 0 at 1.
    const int offset = int(std::lround((1.0 - m_progress) * 0.08 * width()));
    m_card->setGeometry(offset, 0, width(), height());
}

// ---- ClickableLabel and TermsRow --------------------------------------------

ClickableLabel::ClickableLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
    : QLabel(text, parent)
    , m_onClick(std::move(onClick))
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps it from travelling on to the parent widget.
    event->accept();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Accepted even when the click does not count: a release that reached TermsRow would toggle
    // the acceptance.
    event->accept();
    // Letting go outside the label cancels the click.
    if (isEnabled() && rect().contains(event->position().toPoint()) && m_onClick)
        m_onClick();
}

TermsRow::TermsRow(std::function<void(bool)> onChanged, std::function<void()> onOpenTerms, QWidget* parent)
    : QWidget(parent)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("loginTermsRow"));
    setCursor(Qt::PointingHandCursor);
    const AppContext& context = AppContext::of(parent);
    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("loginTermsCheck"));
    QLabel* agree = ui::label(context.l10n().pick(QStringLiteral("می\u200cپذیرم "), QStringLiteral("I agree to ")), this);
    agree->setWordWrap(false);
    m_link = new ClickableLabel(QString(), std::move(onOpenTerms), this);
    m_link->setObjectName(QStringLiteral("loginTermsLink"));
    QFont font = m_link->font();
    font.setUnderline(true);
    m_link->setFont(font);
    QPalette palette = m_link->palette();
    palette.setColor(QPalette::WindowText, context.colors().primary);
    m_link->setPalette(palette);
    m_link->setWordWrap(true);
    // clicked, unlike toggled, is not emitted by setChecked, so setAccepted does not call back
    // into the owner.
    connect(m_check, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_onChanged)
            m_onChanged(checked);
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_check);
    row->addWidget(agree);
    row->addWidget(m_link, 1);
}

void TermsRow::setAccepted(bool accepted)
{
    m_check->setChecked(accepted);
}

void TermsRow::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Passes the opposite of the current state without touching the box; the owner answers through
    // setAccepted.
    if (isEnabled() && rect().contains(event->position().toPoint()) && m_onChanged)
        m_onChanged(!m_check->isChecked());
}

// ---- The terms sheet --------------------------------------------------------

QWidget* termsSheet(const QString& title, const QString& content, bool accepted, QObject* receiver,
                    std::function<void()> onAgree)
{
    const AppLocalizations& l10n = AppLocalizations::current();
    // Has no parent yet; the caller hands it to showBottomSheet.
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("loginTermsSheet"));
    QLabel* heading = ui::label(title, ui::TextStyle::titleMedium, sheet);
    heading->setObjectName(QStringLiteral("loginTermsSheetTitle"));
    QLabel* text = ui::label(content.isEmpty() ? l10n.pick(QStringLiteral("متن شرایط هنوز تنظیم نشده است."),
                                                           QStringLiteral("Terms text has not been set yet."))
                                               : content);
    text->setObjectName(QStringLiteral("loginTermsSheetText"));
    text->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* scroll = new PageScrollArea(sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    // The text takes the width of the viewport and wraps, so it scrolls only vertically.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(text);
    // Must follow setWidget, which turns the background fill on.
    text->setAutoFillBackground(false);
    QPushButton* button = ui::button(accepted ? l10n.pick(QStringLiteral("بستن"), QStringLiteral("Close"))
                                              : l10n.pick(QStringLiteral("می\u200cپذیرم"), QStringLiteral("I agree")),
                                     ui::ButtonKind::filled, {}, sheet);
    button->setObjectName(QStringLiteral("loginTermsSheetButton"));
    // Connected before the closing slot, so acceptance is recorded first. With receiver as
    // context, the callback is dropped if that object is gone. Once the terms are accepted, the
    // button only closes.
    if (!accepted && onAgree)
        QObject::connect(button, &QPushButton::clicked, receiver, std::move(onAgree));
    QObject::connect(button, &QPushButton::clicked, sheet, [sheet] { closeSheet(sheet, true); });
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

} // namespace orvanta::auth::login_detail
