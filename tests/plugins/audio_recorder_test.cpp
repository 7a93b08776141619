/*
 * Checks the audio recorder plugin without recording anything. The static helpers that map an
 * encoder name to a Qt container and codec, and that read the start configuration, are called
 * directly. The fixture registers the plugin on an Engine and sends start, stop and query calls
 * over the channel, which must be refused or answered before a capture would begin. Both halves
 * read error codes through failureOf.
 */
#include "plugins/audio_recorder/audio_recorder_plugin.h"

#include "plugins/support/method_arguments.h"
#include "support/coro.h"

#include <gtest/gtest.h>

namespace orvanta::plugins {
namespace {

// Takes a closure so the same check serves a direct call to a static helper and a coroutine run
// through the channel. A call that returns normally gives an empty string, which matches no
// expected error code.
QString failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const engine::PlatformException& e) {
        return e.code();
    }
    return {};
}

TEST(AudioRecorderPlugin, MapsEncodersToContainerAndCodec)
{
    using F = QMediaFormat;
    using C = QMediaFormat::AudioCodec;
    // ASSERT rather than EXPECT: the lines below dereference the result, so the test has to end
    // here if there is none.
    ASSERT_TRUE(AudioRecorderPlugin::encodingFor(QStringLiteral("aacLc")));
    EXPECT_EQ(AudioRecorderPlugin::encodingFor(QStringLiteral("aacLc"))->fileFormat, F::Mpeg4Audio);
    EXPECT_EQ(AudioRecorderPlugin::encodingFor(QStringLiteral("aacLc"))->codec, C::AAC);
    EXPECT_EQ(AudioRecorderPlugin::encodingFor(QStringLiteral("opus"))->fileFormat, F::Ogg);
    EXPECT_EQ(AudioRecorderPlugin::encodingFor(QStringLiteral("opus"))->codec, C::Opus);
    EXPECT_EQ(AudioRecorderPlugin::encodingFor(QStringLiteral("wav"))->fileFormat, F::Wave);
    EXPECT_EQ(AudioRecorderPlugin::encodingFor(QStringLiteral("flac"))->codec, C::FLAC);
    EXPECT_FALSE(AudioRecorderPlugin::encodingFor(QStringLiteral("mp3")));
    // Encoder names match by exact case, so "AACLC" is as unknown as "mp3".
    EXPECT_FALSE(AudioRecorderPlugin::encodingFor(QStringLiteral("AACLC")));
}

TEST(AudioRecorderPlugin, ReadsTheConfigurationWithDefaults)
{
    // With an empty map each field must come from its default; the values differ from those of the
    // opus case below, so a field that is never read shows up there.
    const AudioRecorderPlugin::Config defaults = AudioRecorderPlugin::readConfig(QStringLiteral("start"), QVariantMap{});
    EXPECT_EQ(defaults.encoder, QStringLiteral("aacLc"));
    EXPECT_EQ(defaults.bitRate, 128000);
    EXPECT_EQ(defaults.sampleRate, 44100);
    EXPECT_EQ(defaults.channels, 1);

    const AudioRecorderPlugin::Config opus = AudioRecorderPlugin::readConfig(
        QStringLiteral("start"), QVariantMap{{QStringLiteral("encoder"), QStringLiteral("opus")},
                                             {QStringLiteral("bitRate"), 64000},
                                             {QStringLiteral("sampleRate"), 48000},
                                             {QStringLiteral("numChannels"), 2}});
    EXPECT_EQ(opus.encoder, QStringLiteral("opus"));
    EXPECT_EQ(opus.bitRate, 64000);
    EXPECT_EQ(opus.sampleRate, 48000);
    EXPECT_EQ(opus.channels, 2);

    const QString invalid = QString::fromLatin1(kInvalidArguments);
    // One bad field per map, the others left to their defaults, so each refusal has a single
    // cause. Zero and negative counts are out of range, "128k" is not a number, and 1.5 must be
    // refused rather than turned into a whole number.
    for (const QVariantMap& bad : {QVariantMap{{QStringLiteral("encoder"), QStringLiteral("mp3")}},
                                   QVariantMap{{QStringLiteral("sampleRate"), 0}},
                                   QVariantMap{{QStringLiteral("numChannels"), -1}},
                                   QVariantMap{{QStringLiteral("bitRate"), QStringLiteral("128k")}},
                                   QVariantMap{{QStringLiteral("bitRate"), 1.5}}}) {
        EXPECT_EQ(failureOf([&] { AudioRecorderPlugin::readConfig(QStringLiteral("start"), bad); }), invalid);
    }
}

class AudioRecorderChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto registrar = engine.registrarForPlugin(QStringLiteral("audio_recorder"));
        AudioRecorderRegisterWithRegistrar(&registrar);
    }

    QVariant call(const QString& method, const QVariant& arguments = {})
    {
        return test::run(engine.invokeMethod(QString::fromLatin1(kAudioRecorderChannel), method, arguments));
    }

    engine::Engine engine;
};

TEST_F(AudioRecorderChannelTest, BadStartsFailBeforeTheMicrophoneIsTouched)
{
    const QString invalid = QString::fromLatin1(kInvalidArguments);
    // Runs "start" with the given arguments and gives its error code, or an empty string if the
    // start was accepted.
    const auto start = [&](const QVariantMap& arguments) {
        return failureOf([&] { call(QStringLiteral("start"), arguments); });
    };
    // Each call fails on a different check: no path at all, then a path that is not absolute, then
    // a good path with an encoder readConfig refuses, then a config that is text instead of a map.
    EXPECT_EQ(start({}), invalid);
    EXPECT_EQ(start({{QStringLiteral("path"), QStringLiteral("voice.m4a")}}), invalid);
    EXPECT_EQ(start({{QStringLiteral("path"), QStringLiteral("/tmp/voice.m4a")},
                     {QStringLiteral("config"), QVariantMap{{QStringLiteral("encoder"), QStringLiteral("mp3")}}}}),
              invalid);
    EXPECT_EQ(start({{QStringLiteral("path"), QStringLiteral("/tmp/voice.m4a")},
                     {QStringLiteral("config"), QStringLiteral("opus")}}),
              invalid);
    // A refused start must leave no recording marked as running behind it.
    EXPECT_FALSE(call(QStringLiteral("isRecording")).toBool());
}

TEST_F(AudioRecorderChannelTest, StopWithoutARecordingAnswersNoPath)
{
    // An invalid QVariant is the "no path" answer, so a caller can tell it from a path without
    // handling an error. Disposing with nothing running is equally harmless.
    EXPECT_FALSE(call(QStringLiteral("stop")).isValid());
    EXPECT_FALSE(call(QStringLiteral("dispose")).isValid());
}

TEST_F(AudioRecorderChannelTest, UnknownEncodersAreNotSupportedAndUnknownMethodsFail)
{
    // An unknown name is a proper question with the answer false; leaving the name out is a
    // malformed call and fails with an error code.
    EXPECT_FALSE(call(QStringLiteral("isEncoderSupported"), QVariantMap{{QStringLiteral("encoder"), QStringLiteral("mp3")}})
                     .toBool());
    EXPECT_EQ(failureOf([&] { call(QStringLiteral("isEncoderSupported")); }), QString::fromLatin1(kInvalidArguments));
    EXPECT_EQ(failureOf([&] { call(QStringLiteral("pause")); }), QString::fromLatin1(kUnimplemented));
}

} // namespace
} // namespace orvanta::plugins
