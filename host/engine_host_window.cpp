#include "engine_host_window.h"

#include "arguments.h"
#include "native_plugins.h"

#include <QEvent>

namespace orvanta::host {

EngineHostWindow::EngineHostWindow(engine::EngineProject project)
    : m_project(std::move(project))
{
}

EngineHostWindow::~EngineHostWindow()
{
    m_controller.reset();
}

void EngineHostWindow::openLink(const QString& link)
{
    // A later start's link passes the launch's own test: only our scheme or a route.
    if (engine::Engine* running = engine(); running && isAppLink(link))
        running->pushRoute(link.trimmed());
    raise();
}

std::optional<bool> EngineHostWindow::handleEvent(QEvent* event)
{
    if (m_controller) {
        if (const std::optional<bool> handled = m_controller->handleTopLevelEvent(event))
            return handled;
        if (event->type() == QEvent::ApplicationFontChange)
            m_controller->reloadSystemFonts();
    }
    return HostWindow::handleEvent(event);
}

bool EngineHostWindow::onCreated()
{
    if (!HostWindow::onCreated())
        return false;
    const QRect area = clientArea();
    m_controller.reset();
    m_controller = std::make_unique<engine::EngineViewController>(
        area.width(), area.height(), m_project, [this](engine::Engine& engine) { prepareEngine(engine); });
    if (!m_controller->engine() || !m_controller->view())
        return false;
    setChildContent(m_controller->view());
    m_controller->runAfterNextFrame([this] { show(); });
    m_controller->forceRedraw();
    return true;
}

void EngineHostWindow::onDestroyed()
{
    m_controller.reset();
    HostWindow::onDestroyed();
}

void EngineHostWindow::prepareEngine(engine::Engine& engine) const
{
    // Both before the app's entry point runs: it reads the launch link and may call a plugin at once.
    engine.setInitialRoute(launchLink(m_project.entrypointArguments));
    registerNativePlugins(engine);
}

} // namespace orvanta::host
