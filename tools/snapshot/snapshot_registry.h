#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace orvanta {
class LocaleController;
class Navigator;
class Prefs;
class SessionState;
class ThemeController;
namespace devserver {
class DevServer;
}
} // namespace orvanta

namespace orvanta::snapshot {

// What a screen is built in: a root window with context, navigator and
// snack bars, a session on a seeded local backend, and the controllers.
struct Environment
{
    devserver::DevServer& server;
    SessionState& session;
    QWidget& root;
    Navigator& navigator;
    ThemeController& theme;
    LocaleController& locale;
    Prefs& prefs;

    // Signs the seeded owner in (the first store selected).
    void signIn();
    // Selects one of the signed-in user's stores.
    void selectStore(qint64 storeId);
    // Runs the event loop until the predicate holds or the time runs out.
    bool waitUntil(const std::function<bool()>& done, int milliseconds = 8000);
};

// Builds a screen. Return the page to show as the navigator's root, or
// nullptr when the builder placed what it shows itself (pushed a route,
// opened a sheet).
using ScreenBuilder = std::function<QWidget*(Environment&)>;

bool registerScreen(const QString& name, ScreenBuilder builder);
QStringList screenNames();
ScreenBuilder screen(const QString& name);

} // namespace orvanta::snapshot

// Registers a screen from any source file of the tool:
// ORVANTA_SNAPSHOT_SCREEN(login, "login", [](Environment& env) -> QWidget* { … });
#define ORVANTA_SNAPSHOT_SCREEN(id, name, ...)                                                                   \
    namespace {                                                                                                 \
    const bool snapshotScreen_##id = ::orvanta::snapshot::registerScreen(QStringLiteral(name), __VA_ARGS__);    \
    }
