/*
 * Answers the method calls of one channel with a microphone recorder built on Qt Multimedia. The
 * registration function at the end creates the plugin and routes calls to handle(), which checks
 * the arguments and then runs start() or stop(), or answers directly. Those two are coroutines
 * that may wait for the recorder's state to change, so another call can be handled in between.
 * They share the session, input and recorder, which the first successful device lookup creates and
 * dispose() removes, and the last requested path, which stop() falls back on.
 */
#include "plugins/audio_recorder/audio_recorder_plugin.h"

#include "plugins/support/method_arguments.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCoroSignal>
#include <QFileInfo>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaRecorder>
#include <QUrl>

namespace orvanta::plugins {

namespace {

constexpr std::chrono::seconds kStartTimeout(3);
constexpr std::chrono::seconds kStopTimeout(5);

[[noreturn]] void throwRecorderError(const QString& code, const QString& message)
{
    throw engine::PlatformException(code, message);
}

} // namespace

AudioRecorderPlugin::AudioRecorderPlugin(QObject* parent)
    : QObject(parent)
{
}

AudioRecorderPlugin::~AudioRecorderPlugin()
{
    // Stops a running recording while the session and its parts still exist.
    dispose();
}

std::optional<AudioRecorderPlugin::Encoding> AudioRecorderPlugin::encodingFor(const QString& encoder)
{
    if (encoder == QLatin1String("aacLc"))
        return Encoding{QMediaFormat::Mpeg4Audio, QMediaFormat::AudioCodec::AAC};
    if (encoder == QLatin1String("opus"))
        return Encoding{QMediaFormat::Ogg, QMediaFormat::AudioCodec::Opus};
    if (encoder == QLatin1String("wav"))
        return Encoding{QMediaFormat::Wave, QMediaFormat::AudioCodec::Wave};
    if (encoder == QLatin1String("flac"))
        return Encoding{QMediaFormat::FLAC, QMediaFormat::AudioCodec::FLAC};
    return std::nullopt;
}

AudioRecorderPlugin::Config AudioRecorderPlugin::readConfig(const QString& method, const QVariant& config)
{
    const MethodArguments args(method, config);
    Config read;
    read.encoder = args.optionalString("encoder", read.encoder);
    // An unknown name is refused here, which lets start() dereference the result of encodingFor()
    // without a check.
    if (!encodingFor(read.encoder))
        args.invalid(QStringLiteral("encoder \"%1\" is not supported").arg(read.encoder));
    // A missing or null value gives the default, but zero and below are refused: without "bitRate"
    // the result is 128000, with 0 the call fails.
    const auto positive = [&args](const char* key, int fallback) {
        const int value = args.optionalInt(key).value_or(fallback);
        if (value <= 0)
            args.invalid(QStringLiteral("\"%1\" must be positive").arg(QString::fromLatin1(key)));
        return value;
    };
    read.bitRate = positive("bitRate", read.bitRate);
    read.sampleRate = positive("sampleRate", read.sampleRate);
    read.channels = positive("numChannels", read.channels);
    return read;
}

QCoro::Task<QVariant> AudioRecorderPlugin::handle(QString method, QVariant arguments)
{
    if (method == QLatin1String("hasPermission")) {
        // A desktop asks no permission of its own; without a microphone there is nothing to allow.
        co_return !QMediaDevices::audioInputs().isEmpty();
    }
    if (method == QLatin1String("isEncoderSupported")) {
        const MethodArguments args(method, arguments);
        const std::optional<Encoding> encoding = encodingFor(args.requiredString("encoder"));
        // An unknown name is an answer here, not an error as it is for "start".
        if (!encoding)
            co_return false;
        // With the container set, the codec list is the one for that container, so the pair is
        // tested and not just each part.
        QMediaFormat format(encoding->fileFormat);
        co_return format.supportedFileFormats(QMediaFormat::Encode).contains(encoding->fileFormat)
            && format.supportedAudioCodecs(QMediaFormat::Encode).contains(encoding->codec);
    }
    if (method == QLatin1String("start")) {
        const MethodArguments args(method, arguments);
        QString path = args.requiredString("path");
        if (!QFileInfo(path).isAbsolute())
            args.invalid(QStringLiteral("the path must be absolute"));
        // A missing config arrives as an empty map and so yields the defaults. All arguments are
        // checked before start() touches the device.
        Config config = readConfig(method, args.optionalMap("config"));
        co_return co_await start(std::move(path), std::move(config));
    }
    if (method == QLatin1String("stop"))
        co_return co_await stop();
    if (method == QLatin1String("isRecording"))
        co_return isRecording();
    if (method == QLatin1String("dispose")) {
        dispose();
        co_return QVariant();
    }
    throwUnimplemented(QString::fromLatin1(kAudioRecorderChannel), method);
}

bool AudioRecorderPlugin::isRecording() const
{
    // Whatever is not stopped counts, so a paused recorder is busy too. Before the first start and
    // after dispose() there is no recorder and the answer is false.
    return m_recorder && m_recorder->recorderState() != QMediaRecorder::StoppedState;
}

QCoro::Task<QVariant> AudioRecorderPlugin::start(QString path, Config config)
{
    if (isRecording())
        throwRecorderError(QStringLiteral("recorder-busy"), QStringLiteral("A recording is already running"));
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        throwRecorderError(QStringLiteral("no-device"), QStringLiteral("No audio input device was found"));

    // Built once and reused by later starts; after dispose() the next start builds them again.
    if (!m_session) {
        m_session = std::make_unique<QMediaCaptureSession>();
        m_input = new QAudioInput(this);
        m_recorder = new QMediaRecorder(this);
        m_session->setAudioInput(m_input);
        m_session->setRecorder(m_recorder);
    }
    // Set on each start, so a change of the system's default microphone is followed.
    m_input->setDevice(device);
    const Encoding encoding = *encodingFor(config.encoder);
    QMediaFormat format(encoding.fileFormat);
    format.setAudioCodec(encoding.codec);
    m_recorder->setMediaFormat(format);
    m_recorder->setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
    m_recorder->setAudioBitRate(config.bitRate);
    m_recorder->setAudioSampleRate(config.sampleRate);
    m_recorder->setAudioChannelCount(config.channels);
    m_recorder->setOutputLocation(QUrl::fromLocalFile(path));
    m_path = path;
    m_recorder->record();
    // The state may already have changed, or an error been set, when record() returns. Waiting
    // then would be for a signal that has passed and would last the full timeout.
    if (m_recorder->recorderState() != QMediaRecorder::RecordingState && m_recorder->error() == QMediaRecorder::NoError)
        co_await qCoro(m_recorder, &QMediaRecorder::recorderStateChanged, kStartTimeout);
    // dispose() can run during the wait; it clears the pointer, so the recorder must be tested
    // again before use.
    if (!m_recorder)
        throwRecorderError(QStringLiteral("recorder-error"), QStringLiteral("The recorder was disposed"));
    // Both an error and a timeout end here. stop() keeps a slow start from recording on after the
    // caller was told that it failed.
    if (m_recorder->recorderState() != QMediaRecorder::RecordingState) {
        const QString why = m_recorder->errorString();
        m_recorder->stop();
        throwRecorderError(QStringLiteral("recorder-error"),
                           why.isEmpty() ? QStringLiteral("The recording did not start") : why);
    }
    co_return QVariant();
}

QCoro::Task<QVariant> AudioRecorderPlugin::stop()
{
    // Stopping when nothing runs is not an error; the caller gets null.
    if (!isRecording())
        co_return QVariant();
    m_recorder->stop();
    // Stopping may finish later. The path is only returned once the recorder reports the stopped
    // state.
    if (m_recorder->recorderState() != QMediaRecorder::StoppedState)
        co_await qCoro(m_recorder, &QMediaRecorder::recorderStateChanged, kStopTimeout);
    if (!m_recorder)
        throwRecorderError(QStringLiteral("recorder-error"), QStringLiteral("The recorder was disposed"));
    if (m_recorder->recorderState() != QMediaRecorder::StoppedState)
        throwRecorderError(QStringLiteral("recorder-error"), QStringLiteral("The recording did not stop"));
    // The backend may have added the container's extension.
    QString path = m_recorder->actualLocation().toLocalFile();
    if (path.isEmpty())
        path = m_path;
    co_return QFileInfo::exists(path) ? QVariant(path) : QVariant();
}

void AudioRecorderPlugin::dispose()
{
    if (m_recorder)
        m_recorder->stop();
    // The session refers to the input and recorder without owning them, so it goes first and the
    // two are deleted by hand.
    m_session.reset();
    delete m_recorder;
    delete m_input;
    // Cleared pointers make a second dispose() harmless and tell a start() or stop() that is still
    // waiting that its recorder is gone.
    m_recorder = nullptr;
    m_input = nullptr;
}

} // namespace orvanta::plugins

void AudioRecorderRegisterWithRegistrar(orvanta::engine::PluginRegistrar* registrar)
{
    using orvanta::plugins::AudioRecorderPlugin;
    // The engine becomes the QObject parent and deletes the plugin; the handler below holds only a
    // plain pointer to it.
    auto* plugin = new AudioRecorderPlugin(&registrar->engine());
    registrar->setMethodHandler(QString::fromLatin1(orvanta::plugins::kAudioRecorderChannel),
                                [plugin](QString method, QVariant arguments) {
                                    return plugin->handle(std::move(method), std::move(arguments));
                                });
}
