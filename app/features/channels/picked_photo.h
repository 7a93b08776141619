#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace orvanta::channels {

// A photo chosen on this machine for a post: the file, which is uploaded as
// it is, and one picture of it, decoded once no larger than the composer
// shows it (turned by its EXIF orientation), that the form and the preview
// share.
struct PickedPhoto
{
    // The largest area the composer draws the photo in: the form's full
    // width by the preview's height, cropped to fill.
    static constexpr QSize displayBound{1280, 720};

    QString path;
    QImage image;

    // None when the file cannot be read as an image.
    static std::optional<PickedPhoto> read(const QString& path, QSize bound = displayBound);
    // The size a picture of this size is decoded at: covering the bound,
    // never enlarged.
    static QSize decodeSize(const QSize& original, const QSize& bound);
};

} // namespace orvanta::channels
