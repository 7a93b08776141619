#include "native_plugins.h"

#include "engine/engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <memory>

namespace orvanta::host {

namespace {

using RegisterFunction = void (*)(engine::PluginRegistrar*);

struct NativePlugin
{
    const char* name;
    const char* registerSymbol;
};

constexpr NativePlugin kPlugins[] = {
    {"audio_player", "AudioPlayerRegisterWithRegistrar"},
    {"file_selector", "FileSelectorRegisterWithRegistrar"},
    {"printing", "PrintingRegisterWithRegistrar"},
    {"audio_recorder", "AudioRecorderRegisterWithRegistrar"},
    {"url_launcher", "UrlLauncherRegisterWithRegistrar"},
};

QString channelOf(const NativePlugin& plugin)
{
    return QStringLiteral("orvanta/") + QString::fromLatin1(plugin.name);
}

struct LoadState
{
    bool tried = false;
    QString error;
};

engine::PlatformException missingPlugin(const QString& method, const QString& channel, const QString& why)
{
    return engine::PlatformException(QStringLiteral("MissingPluginException"),
                                     QStringLiteral("No implementation found for method %1 on channel %2: %3")
                                         .arg(method, channel, why));
}

// Loads the plugin, lets it register its own handler in place of this one,
// and hands the call over. Every argument is a copy: registering replaces
// (and destroys) the handler that started this call.
QCoro::Task<QVariant> loadAndForward(engine::Engine* engine, NativePlugin plugin, QString folder,
                                     std::shared_ptr<LoadState> state, QString method, QVariant arguments)
{
    const QString channel = channelOf(plugin);
    // Called again: loading failed, or the plugin left this handler in place.
    if (state->tried)
        throw missingPlugin(method, channel, state->error);
    state->tried = true;
    // QLibrary adds the platform's prefix and suffix ("lib….so", "….dll").
    QLibrary library(QDir(folder).filePath(QString::fromLatin1(plugin.name) + QStringLiteral("_plugin")));
    const auto registerWith = reinterpret_cast<RegisterFunction>(library.resolve(plugin.registerSymbol));
    if (!registerWith) {
        state->error = library.errorString();
        throw missingPlugin(method, channel, state->error);
    }
    // The library stays loaded: QLibrary never unloads on destruction.
    state->error = QStringLiteral("the plugin did not register its channel");
    engine::PluginRegistrar registrar(*engine, QString::fromLatin1(plugin.name));
    registerWith(&registrar);
    co_return co_await engine->invokeMethod(channel, method, arguments);
}

} // namespace

QStringList nativePluginNames()
{
    QStringList names;
    for (const NativePlugin& plugin : kPlugins)
        names.append(QString::fromLatin1(plugin.name));
    return names;
}

QString defaultPluginFolder()
{
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath();
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");
#endif
}

void registerNativePlugins(engine::Engine& engine, const QString& pluginFolder)
{
    for (const NativePlugin& plugin : kPlugins) {
        engine::PluginRegistrar registrar = engine.registrarForPlugin(QString::fromLatin1(plugin.name));
        auto state = std::make_shared<LoadState>();
        registrar.setMethodHandler(channelOf(plugin), [&engine, plugin, pluginFolder, state](QString method, QVariant arguments) {
            return loadAndForward(&engine, plugin, pluginFolder, state, std::move(method), std::move(arguments));
        });
    }
}

} // namespace orvanta::host
