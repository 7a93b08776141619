#pragma once

#include "core/theme/app_theme.h"
#include "core/widgets/app_context.h"
#include "core/widgets/app_theme_apply.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

namespace orvanta::test {

// The app's theme (its palette, font and style sheet) on the whole
// application while it lives, as the app runs with it: the tests run without.
class AppThemeScope final
{
public:
    explicit AppThemeScope(const QWidget* inWindow)
        : m_palette(QApplication::palette())
        , m_font(QApplication::font())
    {
        applyTheme(AppContext::of(inWindow).theme(), *qApp);
    }
    ~AppThemeScope()
    {
        qApp->setStyleSheet(QString());
        QApplication::setFont(m_font);
        QApplication::setPalette(m_palette);
    }
    AppThemeScope(const AppThemeScope&) = delete;
    AppThemeScope& operator=(const AppThemeScope&) = delete;

private:
    QPalette m_palette;
    QFont m_font;
};

} // namespace orvanta::test
