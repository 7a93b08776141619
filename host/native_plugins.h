#pragma once

#include <QString>
#include <QStringList>

namespace orvanta::engine {
class Engine;
}

namespace orvanta::host {

// The plugins' fixed names, in the order they are registered.
QStringList nativePluginNames();

// Where the plugin libraries sit beside the program: "plugins" on Linux and
// macOS, the program's own folder on Windows.
QString defaultPluginFolder();

// Registers every native plugin with the engine, each through its own
// registrar, in order. A plugin's library (and the multimedia, PDF and print
// libraries it pulls in) is loaded on the first call to its channel, not at
// start; a library that cannot be loaded answers that call, and every later
// one, with "MissingPluginException".
void registerNativePlugins(engine::Engine& engine, const QString& pluginFolder = defaultPluginFolder());

} // namespace orvanta::host
