#pragma once

#include "engine/engine.h"

#include <QMediaFormat>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QAudioInput;
class QMediaCaptureSession;
class QMediaRecorder;

namespace orvanta::plugins {

inline constexpr char kAudioRecorderChannel[] = "orvanta/audio_recorder";

// Records the microphone into a file.
class AudioRecorderPlugin final : public QObject
{
public:
    // The container and codec behind an encoder name of the app.
    struct Encoding
    {
        QMediaFormat::FileFormat fileFormat;
        QMediaFormat::AudioCodec codec;
    };

    struct Config
    {
        QString encoder = QStringLiteral("aacLc");
        int bitRate = 128000;
        int sampleRate = 44100;
        int channels = 1;
    };

    explicit AudioRecorderPlugin(QObject* parent = nullptr);
    ~AudioRecorderPlugin() override;

    // "aacLc", "opus", "wav", "flac"; none for any other name.
    static std::optional<Encoding> encodingFor(const QString& encoder);
    // From {encoder, bitRate, sampleRate, numChannels}; missing values keep their defaults.
    static Config readConfig(const QString& method, const QVariant& config);

    // hasPermission → bool; isEncoderSupported {encoder} → bool; start {path, config} → null;
    // stop → path of the file or null; isRecording → bool; dispose → null.
    QCoro::Task<QVariant> handle(QString method, QVariant arguments);

private:
    QCoro::Task<QVariant> start(QString path, Config config);
    QCoro::Task<QVariant> stop();
    bool isRecording() const;
    void dispose();

    std::unique_ptr<QMediaCaptureSession> m_session;
    QAudioInput* m_input = nullptr;
    QMediaRecorder* m_recorder = nullptr;
    QString m_path;
};

} // namespace orvanta::plugins

extern "C" void AudioRecorderRegisterWithRegistrar(orvanta::engine::PluginRegistrar* registrar);
