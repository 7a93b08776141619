#include "startup.h"

#include "arguments.h"
#include "engine_host_window.h"
#include "platform.h"
#include "single_instance.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <thread>
#include <utility>

namespace orvanta::host {

namespace {

bool environmentFlag(const char* name)
{
    return qEnvironmentVariable(name) == QLatin1String("1");
}

// For the start-up benchmark: when the first frame reaches the screen.
void watchFirstFrame(EngineHostWindow& window, const QElapsedTimer& sinceStart)
{
    const bool report = environmentFlag("ORVANTA_REPORT_FIRST_FRAME");
    const bool exitAfter = environmentFlag("ORVANTA_EXIT_AFTER_FIRST_FRAME");
    engine::EngineView* view = window.controller() ? window.controller()->view() : nullptr;
    if ((!report && !exitAfter) || !view)
        return;
    auto seen = std::make_shared<bool>(false);
    QObject::connect(view, &engine::EngineView::frameRendered, view, [&window, sinceStart, report, exitAfter, seen] {
        // The frame drawn before the window shows is not on the screen yet.
        if (!window.window() || !window.window()->isVisible())
            return;
        if (std::exchange(*seen, true))
            return;
        if (report) {
            std::fprintf(stderr, "first-frame-ms %lld\n", static_cast<long long>(sinceStart.elapsed()));
            std::fflush(stderr);
        }
        if (exitAfter)
            QCoreApplication::exit(0);
    });
}

} // namespace

bool createMainWindow(EngineHostWindow& window)
{
    return window.create(QString::fromLatin1(kWindowTitle), kWindowOrigin, kWindowSize);
}

int runHost(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();

    platform::attachConsole();
    platform::initializeCom();
    engine::EngineProject project = engine::EngineProject::forFolder(QStringLiteral("data"));
    project.entrypointArguments = platform::commandLineArguments(argc, argv);

    // The first text needs the system's font configuration (its parsed rules
    // and mapped caches). Another core reads it while the toolkit starts and
    // the app module loads; the app's first text waits for it there, since
    // a lookup that came first would parse it all again beside it.
    std::jthread fontConfiguration(platform::preloadFontConfiguration);
    project.beforeEntry = [&fontConfiguration] {
        if (fontConfiguration.joinable())
            fontConfiguration.join();
    };
    QApplication application(argc, argv);
    // The main window's quit-on-close alone ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(SingleInstance::defaultServerName());
    if (instance.forwardToRunning(launchLink(project.entrypointArguments))) {
        platform::uninitializeCom();
        return 0;
    }
    // Without the socket this program still runs; later starts just open their own window.
    instance.listen();

    EngineHostWindow window(project);
    if (!createMainWindow(window))
        return 1;
    window.setQuitOnClose(true);
    QObject::connect(&instance, &SingleInstance::linkReceived, &application,
                     [&window](const QString& link) { window.openLink(link); });
    watchFirstFrame(window, sinceStart);

    QApplication::exec();
    platform::uninitializeCom();
    return 0;
}

} // namespace orvanta::host
