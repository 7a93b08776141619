#include "core/widgets/ui_runtime.h"

#include "core/async/launch.h"
#include "core/orders/order_alert_prefs.h"
#include "core/widgets/app_style.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/wheel_guard.h"

#include <QApplication>
#include <QPixmapCache>
#include <QWidget>

namespace orvanta {

namespace {

QWidget* widgetOf(QObject* owner)
{
    for (QObject* o = owner; o; o = o->parent()) {
        if (o->isWidgetType())
            return static_cast<QWidget*>(o);
    }
    return nullptr;
}

} // namespace

void installUiRuntime()
{
    // Drawn icons (AppAssets) and what the style draws once and reuses. The
    // style keys its drawings by palette, and every page brings new palettes:
    // Qt's default of 10 MB would fill up with scroll bars and slider grooves
    // of pages long gone. A screen's icons and drawings take a few hundred KB.
    QPixmapCache::setCacheLimit(1024); // in kilobytes
    WheelGuard::install();
    AppStyle::install();
    setTaskErrorReporter([](QObject* owner, const QString& message) {
        if (QWidget* widget = widgetOf(owner)) {
            if (SnackBarHost* host = SnackBarHost::of(widget))
                host->show(message);
        }
    });
    // A player set before (a test counting sounds) stays.
    if (!OrderAlertPrefs::hasSoundPlayer())
        OrderAlertPrefs::setSoundPlayer([] { QApplication::beep(); });
}

} // namespace orvanta
