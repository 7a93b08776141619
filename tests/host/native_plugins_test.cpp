#include "host/native_plugins.h"

#include "engine/engine.h"

#include <gtest/gtest.h>

namespace orvanta::host {
namespace {

TEST(NativePlugins, RegistersTheFivePluginsInOrderUnderTheirNames)
{
    const QStringList expected{QStringLiteral("audio_player"), QStringLiteral("file_selector"),
                               QStringLiteral("printing"), QStringLiteral("audio_recorder"),
                               QStringLiteral("url_launcher")};
    EXPECT_EQ(nativePluginNames(), expected);

    engine::Engine engine;
    registerNativePlugins(engine);
    EXPECT_EQ(engine.registeredPlugins(), expected);
    for (const QString& name : expected)
        EXPECT_TRUE(engine.hasChannel(QStringLiteral("orvanta/") + name)) << name.toStdString();
}

} // namespace
} // namespace orvanta::host
