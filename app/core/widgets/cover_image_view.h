#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

namespace orvanta {

// Holds one child at a fixed aspect ratio (width / height) of its width.
class AspectBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AspectBox)

public:
    AspectBox(QWidget* child, double ratio, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    void setOnClick(std::function<void()> onClick);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* m_child;
    double m_ratio;
    std::function<void()> m_onClick;
};

// Paints an image cropped to fill its rectangle, with rounded corners.
class CoverImageView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CoverImageView)

public:
    explicit CoverImageView(QImage image = {}, int radius = 8, QWidget* parent = nullptr);
    void setImage(QImage image);
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    int m_radius;
};

} // namespace orvanta
