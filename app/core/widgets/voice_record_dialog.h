#pragma once

#include "core/async/owned_task.h"
#include "core/media/picked_instagram_media.h"
#include "core/media/voice_recording.h"
#include "core/widgets/app_dialog.h"

#include <QStringList>
#include <QTimer>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace orvanta {

// Records a voice note from the microphone into a temporary file, plays the
// take back, records again, and hands the take over for upload. Persian in
// either language. The recorder and the player are the host's plugins; the
// caller lets the recorder go once the dialog closed.
class VoiceRecordDialog final : public AppDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VoiceRecordDialog)

public:
    explicit VoiceRecordDialog(QWidget* parent);
    ~VoiceRecordDialog() override;

    // The take, set when "استفاده" closed the dialog.
    const std::optional<PickedInstagramMedia>& picked() const { return m_picked; }

    OwnedTask<> toggleRecord();
    OwnedTask<> togglePlayback();
    OwnedTask<> submit();

    bool isRecording() const { return m_recording; }
    bool isPlaying() const { return m_playing; }
    bool hasRecording() const { return m_hasRecording; }
    int seconds() const { return m_seconds; }
    const QString& path() const { return m_path; }
    const std::optional<VoiceRecordConfig>& config() const { return m_config; }

    QLabel* statusLabel() const { return m_status; }
    QToolButton* playButton() const { return m_play; }
    QPushButton* recordButton() const { return m_record; }
    QPushButton* useButton() const { return m_use; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    OwnedTask<> startRecording();
    OwnedTask<> stopRecording();
    OwnedTask<> stopPlayback();
    OwnedTask<> followPlayer();
    void refresh();
    void tell(const QString& text);

    QLabel* m_mic;
    QLabel* m_status;
    QToolButton* m_play;
    QPushButton* m_cancel;
    QPushButton* m_record;
    QPushButton* m_use;
    QTimer m_tick;
    QTimer m_playerPoll;
    bool m_recording = false;
    bool m_switching = false;
    bool m_playing = false;
    bool m_hasRecording = false;
    bool m_askingPlayer = false;
    int m_seconds = 0;
    QString m_path;
    std::optional<VoiceRecordConfig> m_config;
    std::optional<PickedInstagramMedia> m_picked;
    // Every take of this dialog, removed when it closes (the chosen one is in memory by then).
    QStringList m_takes;
};

// Opens the recorder over the context; the take, or none when cancelled.
OwnedTask<std::optional<PickedInstagramMedia>> showVoiceRecordDialog(QWidget* context);

} // namespace orvanta
