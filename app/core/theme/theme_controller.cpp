#include "core/theme/theme_controller.h"

#include "core/prefs/prefs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QPalette>
#include <QPointer>
#include <QSettings>
#include <QTimer>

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

std::optional<bool>& systemDark()
{
    static std::optional<bool> dark;
    return dark;
}

ThemeController::PlatformReader& reader()
{
    static ThemeController::PlatformReader read;
    return read;
}

bool isDarkPalette(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

// The platform's own palette. Qt 6.4 has no colour-scheme hint, and once the
// app has set its palette the application palette is the app's: it is set
// aside for the read (a platform theme change is rare, the cost is one
// repaint) and put back.
bool platformPaletteIsDark()
{
    if (!QCoreApplication::testAttribute(Qt::AA_SetPalette))
        return isDarkPalette(QGuiApplication::palette());
    const QPalette ours = QGuiApplication::palette();
    QGuiApplication::setPalette(QPalette());
    const bool dark = isDarkPalette(QGuiApplication::palette());
    QGuiApplication::setPalette(ours);
    return dark;
}

// Turns the platform's theme-change events (one per window, and again per
// widget) into one read of the preference once they have all arrived.
class PlatformThemeWatcher final : public QObject
{
public:
    static void ensure()
    {
        static QPointer<PlatformThemeWatcher> watcher;
        if (watcher || !qGuiApp)
            return;
        watcher = new PlatformThemeWatcher;
        watcher->setParent(qGuiApp);
        qGuiApp->installEventFilter(watcher);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ThemeChange && !m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                ThemeController::refreshSystemPreference();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_pending = false;
};

} // namespace

ThemeController::ThemeController(Prefs& prefs, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
{
    // Read before the app replaces the application palette with its own.
    systemPrefersDark();
    PlatformThemeWatcher::ensure();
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
    const std::optional<bool> before = systemDark();
    systemDark() = dark;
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
    if (!systemDark())
        systemDark() = readPlatformPrefersDark().value_or(false);
    return *systemDark();
}

void ThemeController::refreshSystemPreference()
{
    if (const std::optional<bool> dark = readPlatformPrefersDark())
        setSystemPrefersDark(*dark);
}

void ThemeController::setPlatformReader(PlatformReader read)
{
    reader() = std::move(read);
}

std::optional<bool> ThemeController::readPlatformPrefersDark()
{
    if (reader())
        return reader()();
#ifdef Q_OS_WIN
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
    if (light.isValid())
        return light.toInt() == 0;
#endif
    if (!qGuiApp)
        return std::nullopt;
    return platformPaletteIsDark();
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
