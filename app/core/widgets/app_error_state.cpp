/*
 * Builds a centred column of error icon, message and retry button, and wires the button to the
 * caller's callback. The session is consulted once, during construction, to decide whether the
 * retry button is shown; the button object exists either way, so retryButton() is never null.
 */
#include "core/widgets/app_error_state.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_icon_view.h"
#include "core/api/api_client.h"
#include "core/session/session_state.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta {

AppErrorState::AppErrorState(const QString& message, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent)
{
    // Colours, language and session all come from the parent's context, so the parent passed in
    // decides how the view looks and reads.
    const AppContext& context = AppContext::of(parent);
    const QColor error = context.colors().error;
    m_icon = new AppIconView(QStringLiteral("error_outline"), 48, error, AppAssets::IconStyle::Outlined, this);
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setText(message);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setProperty("error", true);
    m_message->setProperty("textStyle", QStringLiteral("bodyLarge"));
    m_retry = new QPushButton(context.l10n().pick(QStringLiteral("تلاش مجدد"), QStringLiteral("Try again")), this);
    m_retry->setProperty("variant", QStringLiteral("filled"));
    // An empty std::function throws when called, so it is not connected at all.
    if (onRetry)
        connect(m_retry, &QPushButton::clicked, this, std::move(onRetry));
    // After the backend rejected the session nothing can succeed before a new
    // sign-in: the banner's "sign in again" is the way on, not a retry.
    if (const SessionState* session = context.session(); session && session->api().isSessionRejected())
        m_retry->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(0);
    // Equal stretches above and below keep the column centred, also when the retry button is
    // hidden and takes no height.
    layout->addStretch(1);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(m_message);
    layout->addSpacing(16);
    layout->addWidget(m_retry, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

} // namespace orvanta
