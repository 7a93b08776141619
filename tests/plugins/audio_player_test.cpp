/*
 * Checks the audio player plugin at two levels. Two static helpers are called directly, with no
 * engine: one turns Qt's playback state, media status and a failure flag into the word the app
 * sees, the other turns a source string into a URL. The fixture then registers the plugin on an
 * Engine and sends method calls over the channel, with test::run driving each coroutine to its
 * answer, so argument checks and error codes are seen as a caller sees them.
 */
#include "plugins/audio_player/audio_player_plugin.h"

#include "plugins/support/method_arguments.h"
#include "support/coro.h"

#include <gtest/gtest.h>

namespace orvanta::plugins {
namespace {

TEST(AudioPlayerPlugin, NamesTheStateTheAppPolls)
{
    using P = QMediaPlayer;
    struct Case
    {
        P::PlaybackState state;
        P::MediaStatus status;
        bool failed;
        const char* name;
    };
    // The last four rows share StoppedState, so the media status and the failure flag have to tell
    // a finished track, a failed one and an idle one apart.
    const Case cases[] = {
        {P::PlayingState, P::BufferedMedia, false, "playing"},
        {P::PausedState, P::BufferedMedia, false, "paused"},
        {P::StoppedState, P::EndOfMedia, false, "completed"},
        {P::StoppedState, P::InvalidMedia, true, "error"},
        {P::StoppedState, P::LoadedMedia, false, "stopped"},
        {P::StoppedState, P::NoMedia, false, "stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AudioPlayerPlugin::stateName(c.state, c.status, c.failed), QString::fromLatin1(c.name));
    }
}

TEST(AudioPlayerPlugin, AcceptsLocalFilesAndWebAddressesOnly)
{
    EXPECT_EQ(AudioPlayerPlugin::sourceUrl(QStringLiteral("/tmp/ig_voice_1.m4a")),
              QUrl::fromLocalFile(QStringLiteral("/tmp/ig_voice_1.m4a")));
    EXPECT_EQ(AudioPlayerPlugin::sourceUrl(QStringLiteral("file:///tmp/a.ogg")), QUrl(QStringLiteral("file:///tmp/a.ogg")));
    EXPECT_EQ(AudioPlayerPlugin::sourceUrl(QStringLiteral("https://cdn.orvanta.ir/a.mp3")),
              QUrl(QStringLiteral("https://cdn.orvanta.ir/a.mp3")));
    // A drive letter reads like a URL scheme, so this path must not be taken for an address with
    // the scheme "c".
    EXPECT_TRUE(AudioPlayerPlugin::sourceUrl(QStringLiteral("C:\\Temp\\a.wav")).isLocalFile());
    // An empty QUrl is the refusal value; the channel test below expects "play" to answer such a
    // source with the invalid-arguments code.
    EXPECT_TRUE(AudioPlayerPlugin::sourceUrl(QString()).isEmpty());
    EXPECT_TRUE(AudioPlayerPlugin::sourceUrl(QStringLiteral("ftp://x.ir/a.mp3")).isEmpty());
    EXPECT_TRUE(AudioPlayerPlugin::sourceUrl(QStringLiteral("javascript:alert(1)")).isEmpty());
}

class AudioPlayerChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registrar is gone when SetUp returns, while later calls go through the engine, so
        // the registration must outlast it.
        auto registrar = engine.registrarForPlugin(QStringLiteral("audio_player"));
        AudioPlayerRegisterWithRegistrar(&registrar);
    }

    QVariant call(const QString& method, const QVariant& arguments = {})
    {
        return test::run(engine.invokeMethod(QString::fromLatin1(kAudioPlayerChannel), method, arguments));
    }

    // Gives the code of the PlatformException a call ends in, or an empty string if it succeeds,
    // so a call that wrongly goes through fails the comparison. Other exceptions pass on and fail
    // the test.
    QString failure(const QString& method, const QVariant& arguments)
    {
        try {
            call(method, arguments);
        } catch (const engine::PlatformException& e) {
            return e.code();
        }
        return {};
    }

    engine::Engine engine;
};

TEST_F(AudioPlayerChannelTest, APlayerThatNeverPlayedIsStopped)
{
    EXPECT_EQ(call(QStringLiteral("state")).toString(), QStringLiteral("stopped"));
    EXPECT_EQ(call(QStringLiteral("state"), QVariantMap{{QStringLiteral("playerId"), QStringLiteral("voice")}}).toString(),
              QStringLiteral("stopped"));
    // Nothing to pause or stop; none of these start the media backend.
    EXPECT_FALSE(call(QStringLiteral("pause")).isValid());
    EXPECT_FALSE(call(QStringLiteral("stop")).isValid());
    EXPECT_FALSE(call(QStringLiteral("release")).isValid());
}

TEST_F(AudioPlayerChannelTest, RejectsMalformedCalls)
{
    const QString invalid = QString::fromLatin1(kInvalidArguments);
    EXPECT_EQ(failure(QStringLiteral("play"), {}), invalid);
    EXPECT_EQ(failure(QStringLiteral("play"), QVariantMap{{QStringLiteral("url"), QStringLiteral("ftp://x.ir/a.mp3")}}),
              invalid);
    // QVariant could convert 3 to the text "3"; the type itself is checked, so a number is refused
    // as a URL and, below, as a player id.
    EXPECT_EQ(failure(QStringLiteral("play"), QVariantMap{{QStringLiteral("url"), 3}}), invalid);
    EXPECT_EQ(failure(QStringLiteral("state"), QVariantMap{{QStringLiteral("playerId"), 1}}), invalid);
    EXPECT_EQ(failure(QStringLiteral("seek"), {}), QString::fromLatin1(kUnimplemented));
}

} // namespace
} // namespace orvanta::plugins
