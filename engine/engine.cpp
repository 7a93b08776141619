/*
 * Routes method calls by channel name to the handlers plugins registered, and tracks the process's
 * current engine. A registrar stores its handlers in the engine, where invokeMethod looks them up
 * on each call. Work meant to follow the first frame collects in a list until noteFrameShown posts
 * it to the event loop.
 */
#include "engine/engine.h"

#include <QPointer>

#include <utility>

namespace orvanta::engine {

namespace {
QPointer<Engine>& currentEngine()
{
    static QPointer<Engine> engine;
    return engine;
}
} // namespace

void PluginRegistrar::setMethodHandler(const QString& channel, MethodHandler handler)
{
    m_engine.setMethodHandler(channel, std::move(handler));
}

Engine::Engine(QStringList entrypointArguments, QObject* parent)
    : QObject(parent)
    , m_arguments(std::move(entrypointArguments))
{
    currentEngine() = this;
}

Engine::~Engine()
{
    // A newer engine may have taken the slot; destroying the older one must not clear it.
    if (currentEngine() == this)
        currentEngine() = nullptr;
}

Engine* Engine::current()
{
    return currentEngine();
}

PluginRegistrar Engine::registrarForPlugin(const QString& pluginName)
{
    m_plugins.append(pluginName);
    return PluginRegistrar(*this, pluginName);
}

void Engine::setMethodHandler(const QString& channel, MethodHandler handler)
{
    // An empty handler unregisters the channel, so invokeMethod never finds an empty function to
    // call.
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

bool Engine::hasChannel(const QString& channel) const
{
    return m_handlers.contains(channel);
}

// Parameters are taken by value because the coroutine may outlive the caller's strings while
// suspended.
QCoro::Task<QVariant> Engine::invokeMethod(QString channel, QString method, QVariant arguments)
{
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.cend())
        throw PlatformException(QStringLiteral("MissingPluginException"),
                                QStringLiteral("No implementation found for method %1 on channel %2").arg(method, channel));
    // Copy: a handler may replace itself while it runs.
    MethodHandler handler = *it;
    co_return co_await handler(std::move(method), std::move(arguments));
}

void Engine::pushRoute(const QString& route)
{
    emit routePushed(route);
}

void Engine::runAfterFirstFrame(std::function<void()> callback)
{
    if (!callback)
        return;
    if (m_firstFrameShown)
        QMetaObject::invokeMethod(this, std::move(callback), Qt::QueuedConnection);
    else
        m_afterFirstFrame.push_back(std::move(callback));
}

void Engine::noteFrameShown()
{
    // The old flag comes back: false on the first call, which goes on to post the callbacks, true
    // on later ones, which stop here.
    if (std::exchange(m_firstFrameShown, true))
        return;
    // Queued: whatever else waits for this frame (the host showing and
    // reporting it) goes first, and none of this work delays it.
    for (auto& callback : std::exchange(m_afterFirstFrame, {}))
        QMetaObject::invokeMethod(this, std::move(callback), Qt::QueuedConnection);
}

} // namespace orvanta::engine
