/*
 * Lays out an error icon, a wrapping message and a retry button in one row. The constructor leaves
 * the message empty, so the owner supplies it through setMessage() and can replace it later
 * without rebuilding the row or its retry connection.
 */
#include "core/widgets/app_field_error.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_icon_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orvanta {

AppFieldError::AppFieldError(std::function<void()> onRetry, const QString& retryLabel, QWidget* parent)
    : QWidget(parent)
    , m_message(new QLabel(this))
    , m_retry(new QPushButton(this))
{
    setObjectName(QStringLiteral("appFieldError"));
    const AppContext& context = AppContext::of(parent);
    auto* icon = new AppIconView(QStringLiteral("error_outline"), 18, context.colors().error,
                                 AppAssets::IconStyle::Outlined, this);
    // The format stays with the label, so every later setMessage() is shown literally too.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setProperty("error", true);
    m_message->setProperty("textStyle", QStringLiteral("bodySmall"));
    m_retry->setObjectName(QStringLiteral("fieldRetryButton"));
    m_retry->setProperty("variant", QStringLiteral("text"));
    m_retry->setText(retryLabel.isEmpty() ? context.l10n().pick(QStringLiteral("تلاش مجدد"), QStringLiteral("Try again"))
                                          : retryLabel);
    m_retry->setCursor(Qt::PointingHandCursor);
    // Calling an empty std::function would throw on a press, so only a given callback is
    // connected.
    if (onRetry)
        connect(m_retry, &QPushButton::clicked, this, std::move(onRetry));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    // The stretch gives the message all the spare width, while icon and button keep their own and
    // stay vertically centred beside a message of several lines.
    row->addWidget(m_message, 1);
    row->addWidget(m_retry, 0, Qt::AlignVCenter);
}

void AppFieldError::setMessage(const QString& message)
{
    m_message->setText(message);
}

QString AppFieldError::message() const
{
    return m_message->text();
}

} // namespace orvanta
