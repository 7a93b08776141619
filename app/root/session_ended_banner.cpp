/*
 * Builds a hidden band with a message and a sign-in button, and takes its texts and colours from
 * the app context. The constructor lays out the row once, while refreshAppearance only replaces
 * texts and the style sheet, so it can be repeated. A click is passed on as signInRequested, which
 * leaves the sign-in itself to whoever is connected.
 */
#include "root/session_ended_banner.h"

#include "core/widgets/app_context.h"
#include "core/widgets/plain_text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orvanta {

SessionEndedBanner::SessionEndedBanner(QWidget* parent)
    : QFrame(parent)
    , m_message(plainTextLabel(QString(), "bodyMedium", this))
    , m_signIn(new QPushButton(this))
{
    setObjectName(QStringLiteral("sessionEndedBanner"));
    setAttribute(Qt::WA_StyledBackground);
    m_message->setObjectName(QStringLiteral("sessionEndedMessage"));
    m_signIn->setObjectName(QStringLiteral("sessionEndedSignIn"));
    m_signIn->setProperty("variant", QStringLiteral("filled"));
    m_signIn->setCursor(Qt::PointingHandCursor);
    connect(m_signIn, &QPushButton::clicked, this, &SessionEndedBanner::signInRequested);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    // The stretch of 1 gives the message all the spare width; the button keeps its own size.
    row->addWidget(m_message, 1);
    row->addWidget(m_signIn, 0, Qt::AlignVCenter);
    // AppContext::of must already find a context for this widget here, during construction.
    refreshAppearance();
    // An explicit hide keeps the band hidden when its parent is shown; it appears only once shown
    // itself.
    hide();
}

void SessionEndedBanner::setBusy(bool busy)
{
    // A disabled button emits no clicks, so signInRequested cannot be raised by a second press
    // meanwhile.
    m_signIn->setEnabled(!busy);
}

void SessionEndedBanner::refreshAppearance()
{
    const AppContext& context = AppContext::of(this);
    const AppLocalizations& l10n = context.l10n();
    const AppColors& colors = context.colors();
    m_message->setText(l10n.pick(QStringLiteral("نشست شما به پایان رسیده است. برای ادامه دوباره وارد شوید؛ "
                                                "آنچه روی صفحه است تا آن موقع می\u200cماند."),
                                 QStringLiteral("Your session has ended. Sign in again to go on; what is on the "
                                                "screen stays until then.")));
    m_signIn->setText(l10n.pick(QStringLiteral("ورود دوباره"), QStringLiteral("Sign in again")));
    // These selectors match the object names set in the constructor; change both together or the
    // colours are lost.
    setStyleSheet(QStringLiteral("QFrame#sessionEndedBanner { background-color: %1; }"
                                 "QLabel#sessionEndedMessage { color: %2; }")
                      .arg(colors.errorContainer.name(), colors.onErrorContainer.name()));
}

} // namespace orvanta
