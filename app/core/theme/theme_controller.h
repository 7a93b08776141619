#pragma once

#include "core/theme/app_theme.h"

#include <QObject>
#include <QString>

namespace orvanta {

class Prefs;

// The theme mode: light, dark or the platform's choice (the default).
class ThemeController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemeController)

public:
    enum class ThemeMode { system, light, dark };
    Q_ENUM(ThemeMode)

    static constexpr auto prefKey = "theme_mode";

    explicit ThemeController(Prefs& prefs, QObject* parent = nullptr);
    ~ThemeController() override;

    ThemeMode mode() const { return m_mode; }
    // Reads the saved mode ("light", "dark", anything else system) and notifies.
    void load();
    // Sets, notifies and saves, also when the mode is unchanged.
    void setMode(ThemeMode mode);

    // The mode resolved: system mode follows the platform.
    bool isDark() const;
    AppThemeData theme() const { return AppTheme::forDark(isDark()); }

    // The host reports the platform's preference (for example from the
    // registry on Windows); controllers in system mode notify when it changes.
    // Without it the platform palette at start decides.
    static void setSystemPrefersDark(bool dark);
    static bool systemPrefersDark();

    static QString modeName(ThemeMode mode);
    static ThemeMode modeFromName(const QString& name);

signals:
    void changed();

private:
    Prefs& m_prefs;
    ThemeMode m_mode = ThemeMode::system;
};

} // namespace orvanta
