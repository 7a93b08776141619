// The root's own screens.
#include "snapshot_registry.h"

#include "core/l10n/locale_controller.h"
#include "root/orvanta_app.h"

using namespace orvanta;
using snapshot::Environment;

// Needs no sign-in and no waiting; the returned widget is shown as the root.
ORVANTA_SNAPSHOT_SCREEN(loading, "loading", [](Environment& env) -> QWidget* { return buildLoadingScreen(env.locale.isFa()); })
