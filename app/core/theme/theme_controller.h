#pragma once

#include "core/theme/app_theme.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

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

    // The platform's light or dark preference, the one source that the window
    // body and (through the application palette) the title bar follow. Read on
    // first use and again whenever the platform reports a theme change
    // (QEvent::ThemeChange); controllers in system mode notify when it changes.
    static bool systemPrefersDark();
    // Sets it as if the platform had reported it.
    static void setSystemPrefersDark(bool dark);
    // Reads the platform again (what a theme change event does).
    static void refreshSystemPreference();

    // How the platform is read: on Windows the user's app setting in the
    // registry, elsewhere the platform palette. Tests put their own; an empty
    // function restores the platform's.
    using PlatformReader = std::function<std::optional<bool>()>;
    static void setPlatformReader(PlatformReader reader);
    static std::optional<bool> readPlatformPrefersDark();

    static QString modeName(ThemeMode mode);
    static ThemeMode modeFromName(const QString& name);

signals:
    void changed();

private:
    Prefs& m_prefs;
    ThemeMode m_mode = ThemeMode::system;
};

} // namespace orvanta
