#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace orvanta {

namespace engine {
class Engine;
}

// How a voice note is recorded: the first encoder of AAC-LC, Opus and WAV
// that the machine's recorder supports (AAC-LC when it names none), 128 kbit/s,
// 44.1 kHz, mono, without automatic gain, echo cancellation or noise suppression.
struct VoiceRecordConfig
{
    QString encoder = QStringLiteral("aacLc");
    int bitRate = 128000;
    int sampleRate = 44100;
    int channels = 1;

    // The recorder channel's "config" argument.
    QVariantMap toArguments() const;
};

namespace voice_recording {

inline constexpr char recorderChannel[] = "orvanta/audio_recorder";
inline constexpr char playerChannel[] = "orvanta/audio_player";

// Asks the recorder about AAC-LC, Opus and WAV in that order.
QCoro::Task<VoiceRecordConfig> resolveConfig(engine::Engine& engine);
// The same on the running engine; throws a plugin failure without one.
QCoro::Task<VoiceRecordConfig> resolveConfig();
// "wav" for WAV, "ogg" for Opus, "m4a" for anything else.
QString extensionOf(const QString& encoder);
// The temporary folder, "/ig_voice_", the milliseconds since the epoch and the extension.
QString prepareRecordingPath(const VoiceRecordConfig& config);
// The file's bytes; none when no file is there.
std::optional<QByteArray> readBytes(const QString& path);
// "voice." and the extension; a WAV name without a configuration.
QString uploadFilename(const std::optional<VoiceRecordConfig>& config);
// A recorder's failure told in the user's words, by what its text names.
QString recordErrorMessage(const QString& failure);

} // namespace voice_recording

} // namespace orvanta
