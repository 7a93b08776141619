#pragma once

#include "engine/engine.h"

#include <QHash>
#include <QMediaPlayer>
#include <QObject>
#include <QUrl>

class QAudioOutput;

namespace orvanta::plugins {

inline constexpr char kAudioPlayerChannel[] = "orvanta/audio_player";

// Plays audio files and streams. Players are named by the app ("playerId",
// "default" when absent) and made on first use; the app polls "state".
class AudioPlayerPlugin final : public QObject
{
public:
    explicit AudioPlayerPlugin(QObject* parent = nullptr);
    ~AudioPlayerPlugin() override;

    // "playing", "paused", "completed" (played to its end), "error" or "stopped".
    static QString stateName(QMediaPlayer::PlaybackState state, QMediaPlayer::MediaStatus status, bool failed);
    // What the player may open: a local path, or a file, http or https URL; null otherwise.
    static QUrl sourceUrl(const QString& text);

    // play {url}, pause, resume, stop, release → null; state → text; each with an optional playerId.
    QCoro::Task<QVariant> handle(QString method, QVariant arguments);

private:
    struct Player
    {
        QMediaPlayer* player = nullptr;
        QAudioOutput* output = nullptr;
        bool failed = false;
    };

    Player& player(const QString& id);
    void release(const QString& id);

    QHash<QString, Player> m_players;
};

} // namespace orvanta::plugins

extern "C" void AudioPlayerRegisterWithRegistrar(orvanta::engine::PluginRegistrar* registrar);
