#pragma once

#include "core/async/owned_task.h"
#include "core/media/picked_instagram_media.h"

#include <QWidget>

#include <optional>

class QToolButton;

namespace orvanta {

// What to attach to an Instagram message or reply: a photo or a video from
// the gallery, a voice note recorded here, or a sound file or document. Its
// texts are Persian in either language. Choosing closes the sheet with
// "image", "video", "voice" or "file".
class InstagramMediaSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramMediaSheet)

public:
    explicit InstagramMediaSheet(QWidget* parent = nullptr);

    // The row of a choice ("image" …), for tests.
    QToolButton* choice(const QString& kind) const;
};

// The sheet, then the picker of the choice: a photo prepared as JPEG (a
// picture of at most 20 MiB as picked, measured before it is read, and 8 MiB
// after), a video or a file (at most 25 MiB each), or a voice note. None when
// the user cancels, when a photo is refused (too large, empty, no picture:
// told naming the file), when a limit was passed or the microphone refused
// (the picker told the user), or when a video or file is empty.
OwnedTask<std::optional<PickedInstagramMedia>> pickInstagramMediaFromSheet(QWidget* context);

// The four ways the sheet offers, each on its own.
namespace instagram_media {
OwnedTask<std::optional<PickedInstagramMedia>> pickGalleryImage(QWidget* context);
OwnedTask<std::optional<PickedInstagramMedia>> pickGalleryVideo(QWidget* context);
OwnedTask<std::optional<PickedInstagramMedia>> recordVoice(QWidget* context);
OwnedTask<std::optional<PickedInstagramMedia>> pickFile(QWidget* context);
} // namespace instagram_media

} // namespace orvanta
