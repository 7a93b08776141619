#include "features/channels/picked_photo.h"

#include <QImageReader>

namespace orvanta::channels {

QSize PickedPhoto::decodeSize(const QSize& original, const QSize& bound)
{
    if (!original.isValid() || original.isEmpty())
        return {};
    const QSize covering = original.scaled(bound, Qt::KeepAspectRatioByExpanding);
    if (covering.width() >= original.width() || covering.height() >= original.height())
        return original;
    return covering;
}

std::optional<PickedPhoto> PickedPhoto::read(const QString& path, QSize bound)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The stored size is before the EXIF turn: a portrait photo comes in
    // landscape, so the bound turns with it.
    QSize original = reader.size();
    const QImageIOHandler::Transformations turn = reader.transformation();
    if (turn.testFlag(QImageIOHandler::TransformationRotate90))
        bound.transpose();
    if (const QSize target = decodeSize(original, bound); target.isValid() && target != original)
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return PickedPhoto{path, std::move(image)};
}

} // namespace orvanta::channels
