/*
 * Chooses how a voice note is recorded, names its temporary file, reads files back and words
 * recorder failures. resolveConfig() settles the encoder by asking the recorder channel. That
 * encoder then decides the extension in both prepareRecordingPath() and uploadFilename(), so both
 * need the same configuration for the names to agree.
 */
#include "core/media/voice_recording.h"

#include "engine/engine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace orvanta {

QVariantMap VoiceRecordConfig::toArguments() const
{
    // The last three switches are fixed here and cannot be set through the struct.
    return {{QStringLiteral("encoder"), encoder},
            {QStringLiteral("bitRate"), bitRate},
            {QStringLiteral("sampleRate"), sampleRate},
            {QStringLiteral("numChannels"), channels},
            {QStringLiteral("autoGain"), false},
            {QStringLiteral("echoCancel"), false},
            {QStringLiteral("noiseSuppress"), false}};
}

namespace voice_recording {

QCoro::Task<VoiceRecordConfig> resolveConfig(engine::Engine& engine)
{
    VoiceRecordConfig config;
    for (const char* encoder : {"aacLc", "opus", "wav"}) {
        const QVariant supported = co_await engine.invokeMethod(QString::fromLatin1(recorderChannel), QStringLiteral("isEncoderSupported"),
                                                                QVariantMap{{QStringLiteral("encoder"), QString::fromLatin1(encoder)}});
        // The first yes ends the search, and later encoders are not asked about. An invalid reply
        // reads as false and counts as a no.
        if (supported.toBool()) {
            config.encoder = QString::fromLatin1(encoder);
            co_return config;
        }
    }
    co_return config;
}

QCoro::Task<VoiceRecordConfig> resolveConfig()
{
    engine::Engine* engine = engine::Engine::current();
    if (!engine)
        throw engine::PlatformException(QStringLiteral("no-engine"), QStringLiteral("no engine"));
    co_return co_await resolveConfig(*engine);
}

QString extensionOf(const QString& encoder)
{
    if (encoder == QLatin1String("wav"))
        return QStringLiteral("wav");
    if (encoder == QLatin1String("opus"))
        return QStringLiteral("ogg");
    return QStringLiteral("m4a");
}

QString prepareRecordingPath(const VoiceRecordConfig& config)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // This only builds the name: neither the file nor the folder is created here.
    return QDir(folder).filePath(QStringLiteral("ig_voice_%1.%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(extensionOf(config.encoder)));
}

std::optional<QByteArray> readBytes(const QString& path)
{
    QFile file(path);
    // A file that exists but cannot be opened also gives nullopt, while an empty file gives an
    // empty array, so callers can tell the two apart.
    if (path.isEmpty() || !file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString uploadFilename(const std::optional<VoiceRecordConfig>& config)
{
    return QStringLiteral("voice.") + extensionOf(config ? config->encoder : QStringLiteral("wav"));
}

QString recordErrorMessage(const QString& failure)
{
    const QString text = failure.toLower();
    const auto has = [&text](std::initializer_list<const char*> words) {
        for (const char* word : words) {
            if (text.contains(QLatin1String(word)))
                return true;
        }
        return false;
    };
    // The first matching group wins, so the order matters: "permission denied for device" is told
    // as a permission problem, not a missing microphone. The words must be lower case, since the
    // text was lowered.
    if (has({"notallowed", "permission"}))
        return QStringLiteral("دسترسی میکروفون داده نشد. در تنظیمات سیستم اجازه بدهید.");
    if (has({"notfound", "device"}))
        return QStringLiteral("میکروفون پیدا نشد.");
    if (has({"secure", "https"}))
        return QStringLiteral("ضبط ویس در وب فقط روی localhost یا HTTPS کار می\u200cکند.");
    if (has({"parecord", "ffmpeg", "processexception"}))
        return QStringLiteral("ضبط ویس نیاز به نصب parecord و ffmpeg روی سیستم دارد.");
    if (has({"encoder", "not supported"}))
        return QStringLiteral("فرمت ضبط صدا روی این سیستم پشتیبانی نمی\u200cشود.");
    return QStringLiteral("شروع ضبط ویس ناموفق بود.");
}

} // namespace voice_recording

} // namespace orvanta
