#include "features/shell/shell_page.h"

#include "core/extensions/app_context.h"
#include "core/session/session_state.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvanta {

ShellPage::ShellPage(SessionState& session, ThemeController& theme, LocaleController& locale,
                     std::function<void()> onSessionChanged, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_theme(theme)
    , m_locale(locale)
    , m_onSessionChanged(std::move(onSessionChanged))
{
    setObjectName(QStringLiteral("shellPage"));
    auto* label = new QLabel(json::text(session.currentStore(), "name"), this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

} // namespace orvanta
