/*
 * Hands one theme's palette, font and style sheet to the running application, the style sheet
 * last.
 */
#include "core/widgets/app_theme_apply.h"

#include "core/theme/app_theme.h"

#include <QApplication>

namespace orvanta {

void applyTheme(const AppThemeData& theme, QApplication& app)
{
    app.setPalette(theme.palette());
    QApplication::setFont(theme.font());
    app.setStyleSheet(theme.styleSheet());
}

} // namespace orvanta
