/*
 * Both lookups, by code or through the registered controller, end in one of two shared immutable
 * instances that live until program exit, so callers keep the reference without owning it.
 */
#include "core/l10n/app_localizations.h"

#include "core/l10n/locale_controller.h"

#include <stdexcept>

namespace orvanta {

namespace {

const AppLocalizations& fa()
{
    static const AppLocalizationsFa instance;
    return instance;
}

const AppLocalizations& en()
{
    static const AppLocalizationsEn instance;
    return instance;
}

} // namespace

const AppLocalizations& AppLocalizations::lookup(const QString& languageCode)
{
    if (languageCode == QLatin1String("fa"))
        return fa();
    if (languageCode == QLatin1String("en"))
        return en();
    throw std::invalid_argument("unsupported locale: " + languageCode.toStdString());
}

const AppLocalizations& AppLocalizations::current()
{
    // Asked anew at each call; a reference fetched earlier keeps its language after a switch.
    const LocaleController* controller = LocaleController::current();
    if (!controller || controller->isFa())
        return fa();
    return en();
}

} // namespace orvanta
