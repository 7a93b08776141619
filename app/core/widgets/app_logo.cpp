#include "core/widgets/app_logo.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>

// The resources are linked from a static library: register them before first use.
static void initAppResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(app);
        return true;
    }();
    Q_UNUSED(done);
}

namespace orvanta {

namespace {

QImage readAsset(const QString& assetPath)
{
    // Named by its suffix, the built-in decoder reads it; guessing the format
    // would load every image plugin on the first frame's path.
    QImageReader reader(QStringLiteral(":/") + assetPath, QFileInfo(assetPath).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

AppLogo::AppLogo(const QString& assetPath, QSize size, QWidget* parent)
    : QLabel(parent)
    , m_assetPath(assetPath)
{
    initAppResources();
    setObjectName(QStringLiteral("appLogo"));
    setFixedSize(size);
    setAlignment(Qt::AlignCenter);
    setAccessibleName(QStringLiteral("Orvanta"));
    render();
}

AppLogo* AppLogo::icon(QWidget* parent)
{
    return new AppLogo(QStringLiteral("assets/branding/logo-icon-square.png"), QSize(96, 96), parent);
}

AppLogo* AppLogo::wordmark(int height, QWidget* parent)
{
    const int width = int(std::lround(height * wordmarkRatio));
    return new AppLogo(QStringLiteral("assets/branding/logo-wordmark.png"), QSize(width, height), parent);
}

void AppLogo::paintEvent(QPaintEvent* event)
{
    // The window may have moved to a screen of another pixel ratio.
    if (!qFuzzyCompare(devicePixelRatioF(), m_renderedRatio))
        render();
    QLabel::paintEvent(event);
}

QString AppLogo::assetForRatio(const QString& assetPath, qreal ratio)
{
    const int wanted = std::min(3, int(std::ceil(ratio - 0.01)));
    if (wanted <= 1)
        return assetPath;
    const QFileInfo info(assetPath);
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    const auto variant = [&](int n) { return stem + QStringLiteral("@%1x.").arg(n) + info.suffix(); };
    // The one made for the ratio or a larger one; else the largest smaller one.
    for (int n = wanted; n <= 3; ++n) {
        if (QFile::exists(QStringLiteral(":/") + variant(n)))
            return variant(n);
    }
    for (int n = wanted - 1; n >= 2; --n) {
        if (QFile::exists(QStringLiteral(":/") + variant(n)))
            return variant(n);
    }
    return assetPath;
}

void AppLogo::render()
{
    const qreal ratio = devicePixelRatioF();
    m_renderedRatio = ratio;
    const QString variant = assetForRatio(m_assetPath, ratio);
    if (variant != m_variant) {
        m_variant = variant;
        m_image = readAsset(variant);
    }
    if (m_image.isNull())
        return;
    // Drawn at the device pixels it covers, so it stays sharp on high-DPI
    // screens; a variant made for them is used as it is.
    const QSize pixels = size() * ratio;
    QPixmap pixmap = QPixmap::fromImage(m_image.size() == pixels
                                            ? m_image
                                            : m_image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    setPixmap(pixmap);
}

} // namespace orvanta
