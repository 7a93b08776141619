#pragma once

#include <QStringList>

namespace orvanta::engine {
class Engine;
}

namespace orvanta::host {

// The plugins' fixed names, in the order they are registered.
QStringList nativePluginNames();

// Registers every native plugin with the engine, each through its own registrar.
void registerNativePlugins(engine::Engine& engine);

} // namespace orvanta::host
