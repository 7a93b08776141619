#pragma once

#include <QLabel>

namespace orvanta {

// The brand image from the app's resources at a given size, announced to
// accessibility tools as an image named "Orvanta".
class AppLogo final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppLogo)

public:
    static constexpr double wordmarkRatio = 4.74;

    // assetPath as shipped, e.g. "assets/branding/logo-icon-square.png".
    AppLogo(const QString& assetPath, QSize size, QWidget* parent = nullptr);

    // The square icon at 96 x 96.
    static AppLogo* icon(QWidget* parent = nullptr);
    // The wordmark at a height, 4.74 times as wide.
    static AppLogo* wordmark(int height, QWidget* parent = nullptr);

    // The file drawn at a device pixel ratio: Qt's "name@2x.png" (up to @3x)
    // beside "name.png" when the resources have one.
    static QString assetForRatio(const QString& assetPath, qreal ratio);

    QString assetPath() const { return m_assetPath; }
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();

    QString m_assetPath;
    QString m_variant; // the file m_image was read from
    QImage m_image;
    qreal m_renderedRatio = 0;
};

} // namespace orvanta
