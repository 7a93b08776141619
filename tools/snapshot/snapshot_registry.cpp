/*
 * Holds the table of screen builders and gives those builders blocking helpers over asynchronous
 * session calls. Objects made by the registration macro fill the table during static
 * initialization, and screen() hands a builder back by name. The Environment methods wait by
 * running the Qt event loop, so timers and replies are still handled meanwhile.
 */
#include "snapshot_registry.h"

#include "core/session/session_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <map>

namespace orvanta::snapshot {

namespace {

std::map<QString, ScreenBuilder>& screens()
{
    // Created on first use, so registration works in whatever order the source files' static
    // objects are initialized.
    static std::map<QString, ScreenBuilder> all;
    return all;
}

// Drives a task to its end on the event loop.
template<typename Task>
void drive(Task task)
{
    // Has no time limit, unlike waitUntil.
    while (!task.isReady())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

bool registerScreen(const QString& name, ScreenBuilder builder)
{
    screens()[name] = std::move(builder);
    return true;
}

QStringList screenNames()
{
    QStringList names;
    for (const auto& [name, builder] : screens())
        names << name;
    return names;
}

ScreenBuilder screen(const QString& name)
{
    const auto it = screens().find(name);
    // An unknown name yields an empty function, which callers must test before calling.
    return it == screens().end() ? ScreenBuilder() : it->second;
}

void Environment::signIn()
{
    drive(session.sendOtp(QStringLiteral("09120000001")));
    drive(session.verifyOtp(QStringLiteral("09120000001"), QStringLiteral("12345")));
}

void Environment::selectStore(qint64 storeId)
{
    drive(session.selectStore(storeId));
}

bool Environment::waitUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace orvanta::snapshot
