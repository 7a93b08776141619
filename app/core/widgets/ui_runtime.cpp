#include "core/widgets/ui_runtime.h"

#include "core/async/launch.h"
#include "core/orders/order_alert_prefs.h"
#include "core/widgets/app_style.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/wheel_guard.h"

#include <QApplication>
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
