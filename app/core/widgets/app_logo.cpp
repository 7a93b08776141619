#include "core/widgets/app_logo.h"

#include <QFileInfo>
#include <QImageReader>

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
    initAppResources();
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
    , m_image(readAsset(assetPath))
{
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

void AppLogo::render()
{
    if (m_image.isNull())
        return;
    // Scaled once to the device pixels it covers, so it stays sharp on high-DPI screens.
    const qreal ratio = devicePixelRatioF();
    m_renderedRatio = ratio;
    QPixmap pixmap = QPixmap::fromImage(
        m_image.scaled(size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    setPixmap(pixmap);
}

} // namespace orvanta
