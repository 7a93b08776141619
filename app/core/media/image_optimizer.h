#pragma once

#include <QByteArray>
#include <QCoroTask>

namespace orvanta {

// Prepares a picture for upload: upright (EXIF orientation applied), at most
// maxLongSide pixels on its long side, flattened on white, encoded as JPEG.
class ImageOptimizer final
{
public:
    static constexpr int maxLongSide = 1600;
    static constexpr int defaultQuality = 82;

    // Empty input and bytes no decoder recognises come back unchanged, as does
    // the input when the encoder produces nothing. A recognised picture that
    // fails to decode throws std::runtime_error.
    static QByteArray optimize(const QByteArray& bytes, int quality = defaultQuality);
    // The same on a thread of the global pool: a photo takes tens of
    // milliseconds, which the window would otherwise spend frozen.
    static QCoro::Task<QByteArray> optimizeInBackground(QByteArray bytes, int quality = defaultQuality);

    ImageOptimizer() = delete;
};

} // namespace orvanta
