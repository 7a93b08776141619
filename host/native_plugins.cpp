#include "native_plugins.h"

#include "plugins/audio_player/audio_player_plugin.h"
#include "plugins/audio_recorder/audio_recorder_plugin.h"
#include "plugins/file_selector/file_selector_plugin.h"
#include "plugins/printing/printing_plugin.h"
#include "plugins/url_launcher/url_launcher_plugin.h"

#include "engine/engine.h"

namespace orvanta::host {

namespace {

struct NativePlugin
{
    const char* name;
    void (*registerWithRegistrar)(engine::PluginRegistrar* registrar);
};

constexpr NativePlugin kPlugins[] = {
    {"audio_player", AudioPlayerRegisterWithRegistrar},
    {"file_selector", FileSelectorRegisterWithRegistrar},
    {"printing", PrintingRegisterWithRegistrar},
    {"audio_recorder", AudioRecorderRegisterWithRegistrar},
    {"url_launcher", UrlLauncherRegisterWithRegistrar},
};

} // namespace

QStringList nativePluginNames()
{
    QStringList names;
    for (const NativePlugin& plugin : kPlugins)
        names.append(QString::fromLatin1(plugin.name));
    return names;
}

void registerNativePlugins(engine::Engine& engine)
{
    for (const NativePlugin& plugin : kPlugins) {
        engine::PluginRegistrar registrar = engine.registrarForPlugin(QString::fromLatin1(plugin.name));
        plugin.registerWithRegistrar(&registrar);
    }
}

} // namespace orvanta::host
