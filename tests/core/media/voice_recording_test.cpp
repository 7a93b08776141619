/*
 * Checks the choices made around a voice recording: which encoder is taken, what the file and the
 * upload are called, which message a failure gets, and whether a finished take can be read back.
 * The recorder is played by a method handler on an Engine, so no audio device is needed. The last
 * test covers the kind given to a picked file and the text appended to a failure.
 */
#include "core/media/picked_instagram_media.h"
#include "core/media/voice_recording.h"
#include "engine/engine.h"
#include "support/coro.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// The recorder asked about encoders in order; the first it supports wins.
TEST(VoiceRecording, TakesTheFirstEncoderTheRecorderSupports)
{
    struct Case
    {
        // What the fake recorder says yes to. With only opus and wav here, aacLc is asked first
        // and refused, then opus is accepted and wav is never asked. With an empty list all three
        // are asked and aacLc is used after all.
        QStringList supported;
        QString encoder;
        QStringList asked;
        QString extension;
    };
    const Case cases[] = {
        {{QStringLiteral("aacLc"), QStringLiteral("opus")}, QStringLiteral("aacLc"), {QStringLiteral("aacLc")}, QStringLiteral("m4a")},
        {{QStringLiteral("opus"), QStringLiteral("wav")}, QStringLiteral("opus"), {QStringLiteral("aacLc"), QStringLiteral("opus")}, QStringLiteral("ogg")},
        {{QStringLiteral("wav")}, QStringLiteral("wav"), {QStringLiteral("aacLc"), QStringLiteral("opus"), QStringLiteral("wav")}, QStringLiteral("wav")},
        {{}, QStringLiteral("aacLc"), {QStringLiteral("aacLc"), QStringLiteral("opus"), QStringLiteral("wav")}, QStringLiteral("m4a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoder.toStdString());
        // A fresh Engine for each case, so a handler never refers to the asked list of an earlier
        // round.
        engine::Engine engine;
        QStringList asked;
        engine.setMethodHandler(QString::fromLatin1(voice_recording::recorderChannel), [&](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
            EXPECT_EQ(method, QStringLiteral("isEncoderSupported"));
            const QString encoder = arguments.toMap().value(QStringLiteral("encoder")).toString();
            asked << encoder;
            co_return c.supported.contains(encoder);
        });
        // The handler captures locals by reference, so resolveConfig has to finish inside this
        // round, which run sees to.
        const VoiceRecordConfig config = test::run(voice_recording::resolveConfig(engine));
        EXPECT_EQ(config.encoder, c.encoder);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(config.bitRate, 128000);
        EXPECT_EQ(config.sampleRate, 44100);
        EXPECT_EQ(config.channels, 1);
        const QString path = voice_recording::prepareRecordingPath(config);
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("ig_voice_")));
        EXPECT_TRUE(path.endsWith(QLatin1Char('.') + c.extension));
        EXPECT_EQ(voice_recording::uploadFilename(config), QStringLiteral("voice.") + c.extension);
    }
    // Without a config the upload name falls back to wav, not to the m4a of the default encoder.
    EXPECT_EQ(voice_recording::uploadFilename(std::nullopt), QStringLiteral("voice.wav"));
}

TEST(VoiceRecording, TellsARecordersFailureInTheUsersWords)
{
    const std::pair<const char*, const char*> cases[] = {
        {"NotAllowedError", "دسترسی میکروفون داده نشد. در تنظیمات سیستم اجازه بدهید."},
        // The first row that matches wins.
        {"permission denied for device", "دسترسی میکروفون داده نشد. در تنظیمات سیستم اجازه بدهید."},
        {"no-device No audio input device was found", "میکروفون پیدا نشد."},
        {"requires a secure context", "ضبط ویس در وب فقط روی localhost یا HTTPS کار می\u200cکند."},
        {"ProcessException: parecord", "ضبط ویس نیاز به نصب parecord و ffmpeg روی سیستم دارد."},
        {"Encoder not supported", "فرمت ضبط صدا روی این سیستم پشتیبانی نمی\u200cشود."},
        {"recorder-error The recording did not start", "شروع ضبط ویس ناموفق بود."},
    };
    for (const auto& [failure, message] : cases)
        EXPECT_EQ(voice_recording::recordErrorMessage(QString::fromUtf8(failure)), QString::fromUtf8(message)) << failure;
}

TEST(VoiceRecording, ReadsATakeBackOnlyWhenItIsThere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("take.wav"));
    EXPECT_EQ(voice_recording::readBytes(path), std::nullopt);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
    // Closing flushes the buffered bytes, so that readBytes finds them on disk.
    file.close();
    EXPECT_EQ(voice_recording::readBytes(path), QByteArray("RIFF"));
}

TEST(PickedInstagramMedia, AFilesKindFollowsItsExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"song.MP3", "audio"}, {"note.ogg", "audio"}, {"clip.webm", "audio"}, {"menu.PDF", "file"},
        {"archive.zip", "file"}, {"README", "file"}, {"file.bin", "file"},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(instagram_media::typeOfFile(QString::fromLatin1(name)), QString::fromLatin1(type)) << name;
    // Blank detail adds no suffix at all, not even the colon.
    EXPECT_EQ(instagram_media::failureSuffix(QStringLiteral("  ")), QString());
    // Long detail is cut: of 200 characters the first 120 remain after the colon and space.
    EXPECT_EQ(instagram_media::failureSuffix(QString(200, QLatin1Char('x'))), QStringLiteral(": ") + QString(120, QLatin1Char('x')));
}

} // namespace
} // namespace orvanta
