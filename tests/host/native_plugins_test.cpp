/*
 * Tests how native plugins are registered with an engine and what their channels answer.
 * Registration takes the engine and a folder of libraries and opens channels named orvanta/ plus
 * the plugin's name; calls then go through invokeMethod, and test::run waits for the result. One
 * folder holds the real plugins, and an empty one plays the part of a missing library.
 */
#include "host/native_plugins.h"

#include "engine/engine.h"
#include "host_test_paths.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace orvanta::host {
namespace {

// The order counts: both nativePluginNames and the engine's own list are compared with this one as
// a whole.
const QStringList kNames{QStringLiteral("audio_player"), QStringLiteral("file_selector"), QStringLiteral("printing"),
                         QStringLiteral("audio_recorder"), QStringLiteral("url_launcher")};

QVariant launchArguments(const QString& url)
{
    return QVariantMap{{QStringLiteral("url"), url}, {QStringLiteral("mode"), QStringLiteral("externalApplication")}};
}

TEST(NativePlugins, RegistersTheFivePluginsInOrderUnderTheirNames)
{
    EXPECT_EQ(nativePluginNames(), kNames);

    engine::Engine engine;
    registerNativePlugins(engine, QStringLiteral(ORVANTA_PLUGIN_FOLDER));
    EXPECT_EQ(engine.registeredPlugins(), kNames);
    for (const QString& name : kNames)
        EXPECT_TRUE(engine.hasChannel(QStringLiteral("orvanta/") + name)) << name.toStdString();
}

TEST(NativePlugins, FirstCallLoadsThePluginWhichThenAnswersItself)
{
    engine::Engine engine;
    registerNativePlugins(engine, QStringLiteral(ORVANTA_PLUGIN_FOLDER));
    // A scheme the launcher refuses: answered by the plugin without asking the system.
    const QVariant first = test::run(engine.invokeMethod(QStringLiteral("orvanta/url_launcher"), QStringLiteral("launch"),
                                                         launchArguments(QStringLiteral("javascript:alert(1)"))));
    // A returned false is an answer from the plugin itself, since a missing library would raise an
    // exception instead.
    EXPECT_EQ(first, QVariant(false));
    const QVariant second = test::run(engine.invokeMethod(QStringLiteral("orvanta/url_launcher"), QStringLiteral("launch"),
                                                          launchArguments(QStringLiteral("file:///etc/passwd"))));
    // By now the library is loaded, so this call shows that the channel goes on working after the
    // first one.
    EXPECT_EQ(second, QVariant(false));
    // The plugin's own errors come through.
    try {
        test::run(engine.invokeMethod(QStringLiteral("orvanta/url_launcher"), QStringLiteral("nothing")));
        FAIL() << "an unknown method was answered";
    } catch (const engine::PlatformException& e) {
        // Some other code is wanted here: this one would mean that the call never reached the
        // plugin.
        EXPECT_NE(e.code(), QStringLiteral("MissingPluginException"));
    }
}

TEST(NativePlugins, ALibraryThatIsNotThereAnswersEveryCallAsAMissingPlugin)
{
    QTemporaryDir empty;
    engine::Engine engine;
    registerNativePlugins(engine, empty.path());
    // The channel exists although the folder is empty, so registering does not depend on finding
    // the library.
    EXPECT_TRUE(engine.hasChannel(QStringLiteral("orvanta/printing")));
    // The second round shows that a failed load leaves the channel in place and answering in the
    // same way.
    for (int call = 0; call < 2; ++call) {
        try {
            test::run(engine.invokeMethod(QStringLiteral("orvanta/printing"), QStringLiteral("print")));
            FAIL() << "answered without its library";
        } catch (const engine::PlatformException& e) {
            EXPECT_EQ(e.code(), QStringLiteral("MissingPluginException"));
            EXPECT_TRUE(e.message().contains(QStringLiteral("orvanta/printing"))) << e.message().toStdString();
        }
    }
}

} // namespace
} // namespace orvanta::host
