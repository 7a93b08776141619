#include "core/media/image_optimizer.h"

#include "core/media/image_format.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPromise>
#include <QThreadPool>

#include <QCoroFuture>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

namespace orvanta {

namespace {

QSize cappedSize(QSize size)
{
    const int longSide = ImageOptimizer::maxLongSide;
    if (std::max(size.width(), size.height()) <= longSide)
        return size;
    if (size.height() > size.width())
        return {std::max(1, qRound(double(size.width()) * longSide / size.height())), longSide};
    return {longSide, std::max(1, qRound(double(size.height()) * longSide / size.width()))};
}

// The source pixels that fall on one target pixel, each with the share of it it covers.
struct BoxSpan
{
    int first = 0;
    std::vector<float> weights;
};

std::vector<BoxSpan> boxSpans(int sourceLength, int targetLength)
{
    const double scale = double(sourceLength) / targetLength;
    std::vector<BoxSpan> spans(targetLength);
    for (int i = 0; i < targetLength; ++i) {
        const double start = i * scale;
        const double end = std::min(double(sourceLength), (i + 1) * scale);
        BoxSpan& span = spans[i];
        span.first = int(std::floor(start));
        const int last = std::min(sourceLength, int(std::ceil(end))) - 1;
        for (int s = span.first; s <= last; ++s) {
            const double covered = std::min(end, s + 1.0) - std::max(start, double(s));
            span.weights.push_back(float(covered / scale));
        }
    }
    return spans;
}

// Area averaging (a box filter with fractional edges) of an RGB32 picture.
// Qt documents its smooth scaling as bilinear filtering, which skips most
// source pixels when shrinking several times; averaging keeps fine detail.
QImage boxDownscale(const QImage& source, QSize size)
{
    const std::vector<BoxSpan> columns = boxSpans(source.width(), size.width());
    const std::vector<BoxSpan> rows = boxSpans(source.height(), size.height());
    QImage target(size, QImage::Format_RGB32);
    if (target.isNull())
        throw std::runtime_error("Out of memory while resizing a picture");

    const size_t channels = size_t(size.width()) * 3;
    // One source row averaged across, per target column; the row shared by
    // two target rows is kept so it is reduced only once.
    std::vector<float> reduced(channels);
    std::vector<float> shared(channels);
    int sharedRow = -1;
    std::vector<float> sum(channels);

    const auto reduceRow = [&](int sourceRow, std::vector<float>& out) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(sourceRow));
        float* channel = out.data();
        for (const BoxSpan& span : columns) {
            float red = 0, green = 0, blue = 0;
            const QRgb* pixel = line + span.first;
            for (const float weight : span.weights) {
                red += weight * qRed(*pixel);
                green += weight * qGreen(*pixel);
                blue += weight * qBlue(*pixel);
                ++pixel;
            }
            *channel++ = red;
            *channel++ = green;
            *channel++ = blue;
        }
    };

    for (int y = 0; y < size.height(); ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        const BoxSpan& span = rows[y];
        for (size_t r = 0; r < span.weights.size(); ++r) {
            const int sourceRow = span.first + int(r);
            if (sourceRow == sharedRow)
                reduced.swap(shared);
            else
                reduceRow(sourceRow, reduced);
            const float weight = span.weights[r];
            for (size_t i = 0; i < channels; ++i)
                sum[i] += weight * reduced[i];
        }
        reduced.swap(shared);
        sharedRow = span.first + int(span.weights.size()) - 1;

        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        const auto level = [](float value) { return std::clamp(int(std::lround(value)), 0, 255); };
        for (int x = 0; x < size.width(); ++x)
            out[x] = qRgb(level(sum[size_t(x) * 3]), level(sum[size_t(x) * 3 + 1]), level(sum[size_t(x) * 3 + 2]));
    }
    return target;
}

// Composites over white. Done before resizing: blending over a constant colour
// is affine, so it commutes with averaging, and the average then needs no alpha.
QImage flattened(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage canvas(image.size(), QImage::Format_RGB32);
    if (canvas.isNull())
        throw std::runtime_error("Out of memory while flattening a picture");
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, image);
    painter.end();
    return canvas;
}

} // namespace

QByteArray ImageOptimizer::optimize(const QByteArray& bytes, int quality)
{
    if (bytes.isEmpty())
        return bytes;

    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    setImageFormatFromBytes(reader, bytes);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return bytes;
    // A large JPEG is decoded at a half, a quarter or an eighth of its size
    // when that still covers the target: libjpeg then skips most of the work,
    // and its reduced decode averages as the box filter below does.
    if (reader.format() == "jpeg") {
        const QSize stored = reader.size();
        const QSize target = cappedSize(stored);
        int factor = 1;
        while (factor < 8 && stored.width() / (factor * 2) >= target.width() && stored.height() / (factor * 2) >= target.height())
            factor *= 2;
        if (factor > 1)
            reader.setScaledSize({(stored.width() + factor - 1) / factor, (stored.height() + factor - 1) / factor});
    }
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error("Could not decode the picture: " + reader.errorString().toStdString());

    image = flattened(image);
    const QSize size = cappedSize(image.size());
    if (size != image.size())
        image = boxDownscale(image, size);

    QByteArray jpeg;
    QBuffer output(&jpeg);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(std::clamp(quality, 1, 100));
    if (!writer.write(image) || jpeg.isEmpty())
        return bytes;
    return jpeg;
}

QCoro::Task<QByteArray> ImageOptimizer::optimizeInBackground(QByteArray bytes, int quality)
{
    // Shared: the pool takes a copyable function, and a promise moves only.
    auto promise = std::make_shared<QPromise<QByteArray>>();
    QFuture<QByteArray> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, bytes = std::move(bytes), quality] {
        try {
            promise->addResult(optimize(bytes, quality));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}

} // namespace orvanta
