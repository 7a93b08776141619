#include "core/theme/theme_controller.h"

#include "core/prefs/prefs.h"

#include <QGuiApplication>
#include <QList>
#include <QPalette>

#include <optional>

namespace orvanta {

namespace {

// Live controllers, so that a change of the platform's preference reaches
// those that follow it. UI thread only.
QList<ThemeController*>& controllers()
{
    static QList<ThemeController*> list;
    return list;
}

std::optional<bool>& hostPreference()
{
    static std::optional<bool> dark;
    return dark;
}

// Qt 6.4 has no colour-scheme hint; the platform palette tells light from
// dark. Read once, before the app replaces the palette with its own.
std::optional<bool>& platformPreference()
{
    static std::optional<bool> dark;
    return dark;
}

void capturePlatformPreference()
{
    if (platformPreference() || !qGuiApp)
        return;
    platformPreference() = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

ThemeController::ThemeController(Prefs& prefs, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
{
    capturePlatformPreference();
    controllers().append(this);
}

ThemeController::~ThemeController()
{
    controllers().removeOne(this);
}

void ThemeController::load()
{
    m_mode = modeFromName(m_prefs.string(QString::fromLatin1(prefKey)).value_or(QString()));
    emit changed();
}

void ThemeController::setMode(ThemeMode mode)
{
    m_mode = mode;
    emit changed();
    m_prefs.setString(QString::fromLatin1(prefKey), modeName(mode));
}

bool ThemeController::isDark() const
{
    switch (m_mode) {
    case ThemeMode::light:
        return false;
    case ThemeMode::dark:
        return true;
    case ThemeMode::system:
        break;
    }
    return systemPrefersDark();
}

void ThemeController::setSystemPrefersDark(bool dark)
{
    const bool before = systemPrefersDark();
    hostPreference() = dark;
    if (before == dark)
        return;
    // Copy: a slot may destroy a controller.
    const QList<ThemeController*> live = controllers();
    for (ThemeController* controller : live) {
        if (controllers().contains(controller) && controller->mode() == ThemeMode::system)
            emit controller->changed();
    }
}

bool ThemeController::systemPrefersDark()
{
    if (hostPreference())
        return *hostPreference();
    capturePlatformPreference();
    return platformPreference().value_or(false);
}

QString ThemeController::modeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

ThemeController::ThemeMode ThemeController::modeFromName(const QString& name)
{
    if (name == QLatin1String("light"))
        return ThemeMode::light;
    if (name == QLatin1String("dark"))
        return ThemeMode::dark;
    return ThemeMode::system;
}

} // namespace orvanta
