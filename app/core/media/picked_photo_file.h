#pragma once

#include "core/media/image_optimizer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <stdexcept>

namespace orvanta {

// A photo file the user picked that cannot be uploaded; the message says
// why in Persian, fit to show as it is.
class PickedPhotoError final : public std::runtime_error
{
public:
    explicit PickedPhotoError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// The largest photo file read for an upload; a phone's photo is a few megabytes.
inline constexpr qint64 kMaxPickedPhotoBytes = 20 * 1024 * 1024;

// A picked photo read and prepared for upload (ImageOptimizer) on a thread
// of the global pool. Its size is checked before a byte is read, and it must
// decode as a picture: a file that cannot be read, is empty, is larger than
// maxBytes or is no picture throws PickedPhotoError, and nothing is uploaded.
QCoro::Task<QByteArray> preparePickedPhoto(QString path, int quality = ImageOptimizer::defaultQuality,
                                           qint64 maxBytes = kMaxPickedPhotoBytes);

} // namespace orvanta
