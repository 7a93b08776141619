/*
 * Two widgets for showing pictures in a layout: one derives its height from its width and
 * stretches its child over itself, the other scales an image to cover its area and cuts off the
 * overflow. Nested, the box sets the geometry and the image view paints whatever size it gets.
 */
#include "core/widgets/cover_image_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

namespace orvanta {

// A ratio of zero or less becomes 1.0, since heightForWidth() divides by it. The child is adopted
// here, so the caller may create it without a parent.
AspectBox::AspectBox(QWidget* child, double ratio, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_ratio(ratio > 0 ? ratio : 1.0)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (m_child)
        m_child->setParent(this);
}

int AspectBox::heightForWidth(int width) const
{
    return int(width / m_ratio);
}

QSize AspectBox::sizeHint() const
{
    const int width = qMax(160, this->width());
    return {width, heightForWidth(width)};
}

void AspectBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
}

void AspectBox::setOnClick(std::function<void()> onClick)
{
    m_onClick = std::move(onClick);
    setCursor(m_onClick ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void AspectBox::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the box does not count, so a press can be called off by dragging away.
    if (m_onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onClick();
    QWidget::mouseReleaseEvent(event);
}

CoverImageView::CoverImageView(QImage image, int radius, QWidget* parent)
    : QWidget(parent)
    , m_image(std::move(image))
    , m_radius(radius)
{
}

void CoverImageView::setImage(QImage image)
{
    m_image = std::move(image);
    update();
}

void CoverImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(clip);
    const QSizeF target = size();
    const QSizeF source = m_image.size();
    // The larger scale covers both sides. A 400x300 image in a 160x90 widget gives max(0.4, 0.3) =
    // 0.4, so 400x225 of it is shown, starting 37.5 down.
    const double scale = qMax(target.width() / source.width(), target.height() / source.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    const QRectF from((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2, shown.width(),
                      shown.height());
    painter.drawImage(QRectF(rect()), m_image, from);
}

} // namespace orvanta
