// The voice note recorder with Qt Multimedia for real: the recorder plugin
// tells which encoders this machine has, and the player plugin plays a
// short WAV take through to its end. No microphone is needed: the take is
// written as a recording would leave it.
#include "core/media/voice_recording.h"
#include "core/widgets/voice_record_dialog.h"
#include "plugins/audio_player/audio_player_plugin.h"
#include "plugins/audio_recorder/audio_recorder_plugin.h"
#include "support/coro.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <QtEndian>

#include <cmath>

#include <gtest/gtest.h>

namespace orvanta::plugins {
namespace {

// A quarter second of a 440 Hz tone, 16-bit mono PCM at 44.1 kHz.
QByteArray wavTone()
{
    constexpr int rate = 44100;
    constexpr int samples = rate / 4;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate)), pcm.data() + 2 * i);
    QByteArray wav("RIFF");
    const auto u32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    u32(quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(pcm.size()));
    return wav + pcm;
}

TEST(VoiceNotePlayback, ATakePlaysToItsEndThroughQtMultimedia)
{
    engine::Engine engine;
    auto player = engine.registrarForPlugin(QStringLiteral("audio_player"));
    AudioPlayerRegisterWithRegistrar(&player);
    auto* recorder = new AudioRecorderPlugin(&engine);
    QString take;
    engine.setMethodHandler(QString::fromLatin1(voice_recording::recorderChannel), [&](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
        if (method == QLatin1String("start")) {
            take = arguments.toMap().value(QStringLiteral("path")).toString();
            co_return QVariant();
        }
        if (method == QLatin1String("stop")) {
            QFile file(take);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(wavTone());
            co_return take;
        }
        co_return co_await recorder->handle(method, arguments);
    });

    // What this machine encodes decides the file's name; with Debian's
    // GStreamer plugins that is Opus, else WAV.
    const VoiceRecordConfig config = test::run(voice_recording::resolveConfig(engine));
    EXPECT_NE(config.encoder, QStringLiteral("aacLc"));

    QWidget page;
    page.show();
    VoiceRecordDialog dialog(&page);
    dialog.show();
    dialog.recordButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.isRecording(); }));
    dialog.recordButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.hasRecording(); }));
    dialog.playButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.isPlaying(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(test::waitUntil([&] { return !dialog.isPlaying(); }, std::chrono::seconds(10)));
    EXPECT_EQ(test::run(engine.invokeMethod(QString::fromLatin1(kAudioPlayerChannel), QStringLiteral("state"),
                                            QVariantMap{{QStringLiteral("playerId"), QStringLiteral("voice_note")}}))
                  .toString(),
              QStringLiteral("completed"));
    QFile::remove(take);
}

// A take as the recorder leaves it decodes as what was asked of it: one
// channel at 44.1 kHz, as long as it was recorded.
TEST(VoiceNotePlayback, ATakeDecodesAsMono44100OfItsLength)
{
    const QString path = QDir::temp().filePath(QStringLiteral("ig_voice_decoder_test.wav"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(wavTone());
    }
    QAudioDecoder decoder;
    decoder.setSource(QUrl::fromLocalFile(path));
    qint64 microseconds = 0;
    QAudioFormat format;
    bool finished = false;
    QString failure;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, &decoder, [&] {
        const QAudioBuffer buffer = decoder.read();
        format = buffer.format();
        microseconds += buffer.duration();
    });
    QObject::connect(&decoder, &QAudioDecoder::finished, &decoder, [&] { finished = true; });
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &decoder,
                     [&](QAudioDecoder::Error) { failure = decoder.errorString(); });
    decoder.start();
    ASSERT_TRUE(test::waitUntil([&] { return finished || !failure.isEmpty(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(format.channelCount(), 1);
    EXPECT_EQ(format.sampleRate(), 44100);
    EXPECT_NEAR(double(microseconds), 250000.0, 1000.0);
    QFile::remove(path);
}

} // namespace
} // namespace orvanta::plugins
