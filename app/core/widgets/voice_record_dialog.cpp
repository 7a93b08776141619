/*
 * Takes a voice note through recording, listening and handing over by calls to two platform
 * plugins, with the state between calls held in a few flags and m_path. The record button runs
 * toggleRecord(), which starts or stops by m_recording; a stop fills m_path, which playback and
 * submit() need. Starting a new take and submitting both stop the player first. After a change of
 * state refresh() redraws the widgets from the flags. submit() loads the file into m_picked before
 * it accepts, so the destructor can delete the files listed in m_takes.
 */
#include "core/widgets/voice_record_dialog.h"

#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "core/utils/platform_plugins.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

constexpr int micSize = 48;
constexpr int playSize = 36;
// The player is polled for its state at this pace, so the play button can trail the end of a take
// by about this long.
constexpr std::chrono::milliseconds playerPoll{200};
constexpr std::chrono::milliseconds failureNotice{4000};
const QString playerId = QStringLiteral("voice_note");

QString recorder()
{
    return QString::fromLatin1(voice_recording::recorderChannel);
}

QString player()
{
    return QString::fromLatin1(voice_recording::playerChannel);
}

// The arguments come by value so that the coroutine owns them: it can still be suspended after the
// caller's temporaries are gone.
QCoro::Task<QVariant> invoke(QString channel, QString method, QVariantMap arguments = {})
{
    co_return co_await callPlugin(std::move(channel), std::move(method), std::move(arguments));
}

// Adds the id that ties the play, pause, stop, state and release calls to one player; a playerId
// already in the map is replaced.
QVariantMap withPlayer(QVariantMap arguments = {})
{
    arguments.insert(QStringLiteral("playerId"), playerId);
    return arguments;
}

// A platform failure in full (its code names the kind: "no-device" …).
QString failureText(const std::exception& e)
{
    // A code "no-device" with the message "none found" gives "no-device none found"; without a
    // message the code and a trailing space remain.
    if (const std::optional<QString> code = pluginFailureCode(e))
        return *code + QLatin1Char(' ') + pluginFailureMessage(e).value_or(QString());
    return QString::fromUtf8(e.what());
}

} // namespace

VoiceRecordDialog::VoiceRecordDialog(QWidget* parent)
    : AppDialog(parent, QStringLiteral("voiceRecordDialog"), QStringLiteral("ضبط ویس"))
{
    // Persian in either language, so laid out right to left, its title too.
    setLayoutDirection(Qt::RightToLeft);
    // Without AlignAbsolute Qt would mirror AlignRight to the left in this right-to-left layout.
    if (auto* heading = findChild<QLabel*>(QStringLiteral("dialogTitle")))
        heading->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_mic = new QLabel(this);
    m_mic->setObjectName(QStringLiteral("voiceMic"));
    m_mic->setAlignment(Qt::AlignCenter);
    m_mic->setFixedHeight(micSize + 8);
    body()->addWidget(m_mic);
    m_status = ui::label({}, ui::TextStyle::bodyLarge, this);
    m_status->setObjectName(QStringLiteral("voiceStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    body()->addWidget(m_status);
    m_play = new QToolButton(this);
    m_play->setObjectName(QStringLiteral("voicePlay"));
    m_play->setIconSize(QSize(playSize, playSize));
    m_play->setAutoRaise(true);
    connect(m_play, &QToolButton::clicked, this, [this] { launch(this, togglePlayback(), {.context = QStringLiteral("play a voice note")}); });
    body()->addWidget(m_play, 0, Qt::AlignHCenter);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_cancel = ui::button(QStringLiteral("انصراف"), ui::ButtonKind::text, {}, this);
    m_cancel->setObjectName(QStringLiteral("voiceCancel"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_record = ui::button({}, ui::ButtonKind::tonal, {}, this);
    m_record->setObjectName(QStringLiteral("voiceRecord"));
    connect(m_record, &QPushButton::clicked, this, [this] { launch(this, toggleRecord(), {.context = QStringLiteral("record a voice note")}); });
    m_use = ui::button(QStringLiteral("استفاده"), ui::ButtonKind::filled, {}, this);
    m_use->setObjectName(QStringLiteral("voiceUse"));
    connect(m_use, &QPushButton::clicked, this, [this] { launch(this, submit(), {.context = QStringLiteral("use a voice note")}); });
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_record);
    actions->addWidget(m_use);
    body()->addSpacing(8);
    body()->addLayout(actions);

    m_tick.setInterval(std::chrono::seconds(1));
    // Counts timer ticks rather than reading a clock; startRecording() sets the count back to
    // zero.
    connect(&m_tick, &QTimer::timeout, this, [this] {
        ++m_seconds;
        refresh();
    });
    m_playerPoll.setInterval(playerPoll);
    // A tick is skipped while an earlier state call is unanswered, so a slow player does not pile
    // up calls.
    connect(&m_playerPoll, &QTimer::timeout, this, [this] {
        if (!m_askingPlayer)
            launch(this, followPlayer(), {.context = QStringLiteral("follow the voice player")});
    });
    // The record button, the status and the icons were created blank; this first call fills them
    // in.
    refresh();
}

// The release is launched on the application, since this dialog is gone before the player answers,
// and the lambda captures nothing for the same reason. Its failure is swallowed, as no dialog is
// left to show it.
VoiceRecordDialog::~VoiceRecordDialog()
{
    // The player lets its file go; then the takes leave the temporary folder.
    if (platformAvailable())
        launch(QCoreApplication::instance(), []() -> QCoro::Task<> {
            try {
                co_await callPlugin(player(), QStringLiteral("release"), withPlayer());
            } catch (const std::exception&) {
            }
        }());
    for (const QString& take : std::as_const(m_takes))
        QFile::remove(take);
}

// Looks for the snack bar host from the parent when there is one, otherwise from the dialog
// itself; with no host found the text is dropped.
void VoiceRecordDialog::tell(const QString& text)
{
    if (SnackBarHost* host = SnackBarHost::of(parentWidget() ? parentWidget() : this))
        host->show(text, failureNotice);
}

// Derives every visible state from the flags and m_path and changes none of them, so it can be
// called at any point once the widgets exist. A change to a flag shows only after the next call.
void VoiceRecordDialog::refresh()
{
    const AppColors& colors = AppContext::of(this).colors();
    const QIcon mic = m_recording ? AppAssets::icon(QStringLiteral("mic"), AppAssets::IconStyle::Filled, colors.error)
                                  : AppAssets::icon(QStringLiteral("mic_none"), AppAssets::IconStyle::Outlined, colors.primary);
    m_mic->setPixmap(mic.pixmap(micSize, micSize));
    if (m_recording)
        m_status->setText(QStringLiteral("در حال ضبط… ") + AppFormatters::toFaDigits(QString::number(m_seconds)) + QStringLiteral("s"));
    else
        m_status->setText(m_path.isEmpty() ? QStringLiteral("آماده ضبط") : QStringLiteral("ضبط تمام شد"));
    m_play->setVisible(!m_recording && m_hasRecording);
    m_play->setIcon(AppAssets::icon(m_playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"), AppAssets::IconStyle::Outlined,
                                    colors.primary));
    m_play->setToolTip(m_playing ? QStringLiteral("توقف پخش") : QStringLiteral("پخش ویس"));
    m_play->setAccessibleName(m_play->toolTip());
    m_record->setText(m_recording ? QStringLiteral("توقف") : m_path.isEmpty() ? QStringLiteral("شروع") : QStringLiteral("ضبط دوباره"));
    // While a start or stop is waiting for the recorder, neither a second switch nor a submit can
    // be clicked.
    m_record->setEnabled(!m_switching);
    m_use->setVisible(!m_path.isEmpty() && !m_recording);
    m_use->setEnabled(!m_switching);
}

OwnedTask<> VoiceRecordDialog::toggleRecord()
{
    // The disabled button does not cover direct calls of this public method, so the flag is
    // checked here as well.
    if (m_switching)
        co_return;
    m_switching = true;
    refresh();
    if (m_recording)
        co_await stopRecording();
    else
        co_await startRecording();
    // Reached after a failed start or stop too, because both catch the recorder's exceptions and
    // return normally; otherwise the buttons would stay disabled.
    m_switching = false;
    refresh();
}

// The members change only after the recorder has accepted the start. If it fails, m_path, m_config
// and m_hasRecording still describe the earlier take, which can be played or used.
OwnedTask<> VoiceRecordDialog::startRecording()
{
    co_await stopPlayback();
    VoiceRecordConfig config;
    QString path;
    try {
        config = co_await voice_recording::resolveConfig();
        path = voice_recording::prepareRecordingPath(config);
        co_await invoke(recorder(), QStringLiteral("start"),
                        QVariantMap{{QStringLiteral("path"), path}, {QStringLiteral("config"), config.toArguments()}});
    } catch (const std::exception& e) {
        tell(voice_recording::recordErrorMessage(failureText(e)));
        co_return;
    }
    // Listed at the start, not at the stop, so that closing the dialog in the middle of a take
    // removes this file as well.
    m_takes.append(path);
    m_config = config;
    m_recording = true;
    m_seconds = 0;
    m_hasRecording = false;
    m_playing = false;
    m_tick.start();
}

OwnedTask<> VoiceRecordDialog::stopRecording()
{
    QVariant answered;
    try {
        answered = co_await invoke(recorder(), QStringLiteral("stop"));
    } catch (const std::exception& e) {
        // Still recording as far as anyone knows: a second press tries again.
        m_tick.stop();
        tell(voice_recording::recordErrorMessage(failureText(e)));
        co_return;
    }
    m_tick.stop();
    m_recording = false;
    // The recorder's answer names the finished file, not the path prepared at the start. An empty
    // answer leaves m_path on the earlier take, if there is one.
    const QString path = answered.toString();
    if (!path.isEmpty()) {
        // The earlier take is replaced: its file goes now, not with the dialog.
        if (!m_path.isEmpty() && m_path != path) {
            // Reached only when the paths differ: if the recorder had reused the path, this would
            // delete the new take.
            QFile::remove(m_path);
            m_takes.removeAll(m_path);
        }
        m_path = path;
        // Usually listed since the start; a path the recorder chose itself is added here so that
        // the destructor removes it too.
        if (!m_takes.contains(path))
            m_takes.append(path);
    }
    // Set from m_path rather than from this answer, so an earlier take becomes playable again when
    // the recorder returned no path.
    m_hasRecording = !m_path.isEmpty();
}

// Sends play or pause but leaves m_playing alone; followPlayer() sets it from what the player then
// reports.
OwnedTask<> VoiceRecordDialog::togglePlayback()
{
    if (m_path.isEmpty())
        co_return;
    try {
        if (m_playing) {
            co_await invoke(player(), QStringLiteral("pause"), withPlayer());
        } else {
            co_await invoke(player(), QStringLiteral("play"), withPlayer({{QStringLiteral("url"), m_path}}));
            // Needed on each play, because followPlayer() stops the timer once the player is
            // neither playing nor paused.
            m_playerPoll.start();
        }
    } catch (const std::exception&) {
        tell(QStringLiteral("پخش ویس ناموفق بود"));
        co_return;
    }
    // Asks at once, so the button does not wait for the next poll to change.
    co_await followPlayer();
}

// What the player reports decides whether it plays.
OwnedTask<> VoiceRecordDialog::followPlayer()
{
    m_askingPlayer = true;
    QString state;
    try {
        state = (co_await invoke(player(), QStringLiteral("state"), withPlayer())).toString();
    } catch (const std::exception&) {
        // A failed query counts as a state that is neither playing nor paused: the button goes
        // back to play and the polling ends.
        state = QStringLiteral("error");
    }
    m_askingPlayer = false;
    m_playing = state == QLatin1String("playing");
    // A paused player is still polled; with an end state or an error there is nothing left to
    // follow.
    if (!m_playing && state != QLatin1String("paused"))
        m_playerPoll.stop();
    refresh();
}

// Stops the timer before the call, so that no new poll starts while the player is stopping.
// Without a finished take the player is not called, and its failure is ignored so that recording
// or submitting can go on.
OwnedTask<> VoiceRecordDialog::stopPlayback()
{
    m_playerPoll.stop();
    if (m_hasRecording) {
        try {
            co_await invoke(player(), QStringLiteral("stop"), withPlayer());
        } catch (const std::exception&) {
        }
    }
    m_playing = false;
    refresh();
}

OwnedTask<> VoiceRecordDialog::submit()
{
    co_await stopPlayback();
    // Checked after the wait, as the state may have changed while the player was stopping.
    if (m_path.isEmpty() || m_recording)
        co_return;
    // From here the take lives in memory. A file that is missing, unreadable or empty gives a
    // message and leaves the dialog open for another try.
    const std::optional<QByteArray> bytes = voice_recording::readBytes(m_path);
    if (!bytes || bytes->isEmpty()) {
        tell(QStringLiteral("خواندن فایل ضبط\u200cشده ناموفق بود"));
        co_return;
    }
    // A take of exactly the limit still passes.
    if (bytes->size() > instagram_media::maxFileBytes) {
        tell(QStringLiteral("حجم ویس حداکثر ۲۵ مگابایت است"));
        co_return;
    }
    // Set before accept(), because showVoiceRecordDialog() reads it as soon as the dialog has
    // closed.
    m_picked = PickedInstagramMedia{*bytes, voice_recording::uploadFilename(m_config), QStringLiteral("audio")};
    accept();
}

OwnedTask<std::optional<PickedInstagramMedia>> showVoiceRecordDialog(QWidget* context)
{
    ScopedDialog<VoiceRecordDialog> dialog(new VoiceRecordDialog(context));
    // The wrapper is tested again after the wait, before picked() is read through it.
    if (co_await dialog.exec() != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    // Returns a copy, so the take outlives the dialog that ScopedDialog holds.
    co_return dialog->picked();
}

} // namespace orvanta
