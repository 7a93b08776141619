// The root's own screens.
#include "snapshot_registry.h"

#include "core/l10n/locale_controller.h"
#include "features/auth/login_page.h"
#include "root/orvanta_app.h"

using namespace orvanta;
using snapshot::Environment;

ORVANTA_SNAPSHOT_SCREEN(loading, "loading", [](Environment& env) -> QWidget* { return buildLoadingScreen(env.locale.isFa()); })

ORVANTA_SNAPSHOT_SCREEN(login, "login", [](Environment& env) -> QWidget* {
    return new LoginPage(env.session, env.locale, [] {});
})
