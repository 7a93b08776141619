/*
 * Answers method calls on the audio channel by driving one media player per id. A call's name is
 * checked first, then its id is read, and "play" creates the player if the id is new; the other
 * methods only look it up. Errors arrive by signal and are kept as a flag beside the player, which
 * "state" combines with the live playback state. The registration function at the end ties a
 * plugin object to the engine.
 */
#include "plugins/audio_player/audio_player_plugin.h"

#include "plugins/support/method_arguments.h"

#include <QAudioOutput>

namespace orvanta::plugins {

namespace {
QString defaultPlayer()
{
    return QStringLiteral("default");
}
} // namespace

AudioPlayerPlugin::AudioPlayerPlugin(QObject* parent)
    : QObject(parent)
{
}

AudioPlayerPlugin::~AudioPlayerPlugin()
{
    // The loop walks a copy of the keys, because release() removes entries from m_players.
    const QStringList ids = m_players.keys();
    for (const QString& id : ids)
        release(id);
}

QString AudioPlayerPlugin::stateName(QMediaPlayer::PlaybackState state, QMediaPlayer::MediaStatus status, bool failed)
{
    switch (state) {
    case QMediaPlayer::PlayingState:
        return QStringLiteral("playing");
    case QMediaPlayer::PausedState:
        return QStringLiteral("paused");
    case QMediaPlayer::StoppedState:
        break;
    }
    // Reached only when playback is stopped, so a player that is still playing reports "playing"
    // even with the flag set. The flag also wins over EndOfMedia.
    if (failed)
        return QStringLiteral("error");
    if (status == QMediaPlayer::EndOfMedia)
        return QStringLiteral("completed");
    return QStringLiteral("stopped");
}

QUrl AudioPlayerPlugin::sourceUrl(const QString& text)
{
    if (text.isEmpty())
        return {};
    const QUrl url(text);
    // One letter before the colon is a Windows drive ("C:\…"), not a scheme.
    if (url.scheme().size() < 2)
        return QUrl::fromLocalFile(text);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("file") && scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

AudioPlayerPlugin::Player& AudioPlayerPlugin::player(const QString& id)
{
    auto found = m_players.find(id);
    if (found != m_players.end())
        return *found;
    // Made on first use: the media backend starts only when the app plays something.
    Player made;
    made.player = new QMediaPlayer(this);
    // Owned by the media player, so deleting that in release() deletes the output too.
    made.output = new QAudioOutput(made.player);
    made.player->setAudioOutput(made.output);
    QMediaPlayer* media = made.player;
    connect(media, &QMediaPlayer::errorOccurred, this, [this, id](QMediaPlayer::Error error) {
        // Looked up by id, since hash entries can move or be released; without contains(),
        // operator[] would insert an empty entry.
        if (error != QMediaPlayer::NoError && m_players.contains(id))
            m_players[id].failed = true;
    });
    // The reference points into the hash and holds only until the next insertion or removal.
    return *m_players.insert(id, made);
}

void AudioPlayerPlugin::release(const QString& id)
{
    // Taken out before stopping, so signals sent meanwhile find no entry. An unknown id yields a
    // null player and nothing happens.
    const Player gone = m_players.take(id);
    if (gone.player) {
        gone.player->stop();
        delete gone.player;
    }
}

QCoro::Task<QVariant> AudioPlayerPlugin::handle(QString method, QVariant arguments)
{
    static const QStringList methods{QStringLiteral("play"),  QStringLiteral("pause"), QStringLiteral("resume"),
                                     QStringLiteral("stop"),  QStringLiteral("state"), QStringLiteral("release")};
    if (!methods.contains(method))
        throwUnimplemented(QString::fromLatin1(kAudioPlayerChannel), method);
    const MethodArguments args(method, arguments);
    const QString id = args.optionalString("playerId", defaultPlayer());

    if (method == QLatin1String("play")) {
        const QString text = args.requiredString("url");
        const QUrl source = sourceUrl(text);
        if (source.isEmpty())
            args.invalid(QStringLiteral("\"%1\" is not a file or an http(s) address").arg(text));
        Player& target = player(id);
        // Cleared before setSource() and play(), so that an error they raise is not wiped.
        target.failed = false;
        target.player->setSource(source);
        target.player->play();
        co_return QVariant();
    }
    if (method == QLatin1String("state")) {
        const auto found = m_players.constFind(id);
        // Asking for the state creates no player: an unknown id is simply "stopped".
        if (found == m_players.cend())
            co_return stateName(QMediaPlayer::StoppedState, QMediaPlayer::NoMedia, false);
        co_return stateName(found->player->playbackState(), found->player->mediaStatus(), found->failed);
    }
    if (method == QLatin1String("release")) {
        release(id);
        co_return QVariant();
    }
    // pause, resume and stop mean nothing to a player that never played.
    if (const auto found = m_players.constFind(id); found != m_players.cend()) {
        if (method == QLatin1String("pause"))
            found->player->pause();
        else if (method == QLatin1String("resume"))
            found->player->play();
        else
            found->player->stop();
    }
    co_return QVariant();
}

} // namespace orvanta::plugins

void AudioPlayerRegisterWithRegistrar(orvanta::engine::PluginRegistrar* registrar)
{
    using orvanta::plugins::AudioPlayerPlugin;
    // The engine is the parent and deletes the plugin; the handler below holds just a bare pointer
    // to it.
    auto* plugin = new AudioPlayerPlugin(&registrar->engine());
    registrar->setMethodHandler(QString::fromLatin1(orvanta::plugins::kAudioPlayerChannel),
                                [plugin](QString method, QVariant arguments) {
                                    return plugin->handle(std::move(method), std::move(arguments));
                                });
}
