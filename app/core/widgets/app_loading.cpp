/*
 * Builds a column in which equal stretches above and below keep the ring, and the message if there
 * is one, vertically centred.
 */
#include "core/widgets/app_loading.h"

#include "core/widgets/app_context.h"
#include "core/widgets/progress_ring.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvanta {

AppLoading::AppLoading(const QString& message, QWidget* parent)
    : QWidget(parent)
    , m_ring(new ProgressRing(36, 4, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addStretch(1);
    m_ring->setColor(AppContext::of(parent).colors().primary);
    layout->addWidget(m_ring, 0, Qt::AlignHCenter);
    // An empty message creates no label, so m_message stays null.
    if (!message.isEmpty()) {
        layout->addSpacing(16);
        m_message = new QLabel(this);
        // Keeps markup in a message literal; the default format would detect rich text.
        m_message->setTextFormat(Qt::PlainText);
        m_message->setText(message);
        m_message->setWordWrap(true);
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setProperty("textStyle", QStringLiteral("bodyMedium"));
        layout->addWidget(m_message);
    }
    layout->addStretch(1);
}

} // namespace orvanta
