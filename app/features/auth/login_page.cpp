#include "features/auth/login_page.h"

#include "core/extensions/app_context.h"
#include "core/widgets/app_logo.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvanta {

LoginPage::LoginPage(SessionState& session, LocaleController& locale, std::function<void()> onSignedIn,
                     QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_locale(locale)
    , m_onSignedIn(std::move(onSignedIn))
{
    setObjectName(QStringLiteral("loginPage"));
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    auto* title = new QLabel(l10n.pick(QStringLiteral("ورود به اروانتا"), QStringLiteral("Sign in to Orvanta")), this);
    title->setProperty("textStyle", QStringLiteral("headlineSmall"));
    title->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(AppLogo::icon(this), 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    layout->addWidget(title);
    layout->addStretch();
}

} // namespace orvanta
