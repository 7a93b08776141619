/*
 * Builds the pill label for an order's status: the code picks a background and text colour from
 * the app's palette, and AppLabels gives the wording.
 */
#include "features/orders/order_widgets.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_labels.h"

namespace orvanta::orders::orders_ui {

QLabel* statusBadge(const QString& statusCode, QWidget* parent)
{
    const AppColors& c = AppContext::of(parent).colors();
    // These two stay in force for a code that no branch below names, so an unknown status still
    // gets a neutral pill.
    QColor background = c.surfaceContainerHighest;
    QColor foreground = c.onSurfaceVariant;
    if (statusCode == QLatin1String("pending")) {
        background = c.tertiaryContainer;
        foreground = c.onTertiaryContainer;
    } else if (statusCode == QLatin1String("confirmed")) {
        background = c.secondaryContainer;
        foreground = c.onSecondaryContainer;
    } else if (statusCode == QLatin1String("paid")) {
        background = c.primaryContainer;
        foreground = c.onPrimaryContainer;
    } else if (statusCode == QLatin1String("cancelled")) {
        background = c.errorContainer;
        foreground = c.onErrorContainer;
    } else if (statusCode == QLatin1String("fulfilled")) {
        // Only the text colour changes here; the background stays the neutral one set above.
        foreground = c.onSurface;
    }
    QLabel* badge = ui::pill(AppLabels::orderStatus(statusCode), background, foreground, parent);
    badge->setObjectName(QStringLiteral("statusBadge"));
    return badge;
}

} // namespace orvanta::orders::orders_ui
