/*
 * Builds a vertically centred column of icon, message and optional buttons, all in the
 * constructor. Each action is tested on its own, so the second button can appear without the
 * first, and the pointer of a button that was not built stays null for callers of the accessors.
 */
#include "core/widgets/app_empty_state.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_icon_view.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

QPushButton* makeButton(const AppEmptyState::Action& action, const char* variant, QWidget* parent)
{
    auto* button = new QPushButton(action.label, parent);
    button->setProperty("variant", QString::fromLatin1(variant));
    // The view is the connection's context object, so the callback is no longer called once the
    // view is destroyed.
    QObject::connect(button, &QPushButton::clicked, parent, action.onPressed);
    return button;
}

} // namespace

AppEmptyState::AppEmptyState(const QString& message, const QString& iconName, Action action, Action secondAction,
                             QWidget* parent)
    : QWidget(parent)
    , m_icon(new AppIconView(iconName, 48, AppContext::of(parent).colors().outline, AppAssets::IconStyle::Outlined, this))
    , m_message(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(0);
    // This stretch and the equal one at the end share the spare height, which keeps the column in
    // the middle.
    layout->addStretch(1);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    // Set before the text, so markup in a message is shown literally.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setText(message);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setProperty("textStyle", QStringLiteral("bodyLarge"));
    layout->addWidget(m_message);
    if (action.isComplete()) {
        layout->addSpacing(16);
        m_action = makeButton(action, "filled", this);
        layout->addWidget(m_action, 0, Qt::AlignHCenter);
    }
    if (secondAction.isComplete()) {
        layout->addSpacing(12);
        m_second = makeButton(secondAction, "outlined", this);
        layout->addWidget(m_second, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
}

} // namespace orvanta
