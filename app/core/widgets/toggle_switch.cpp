#include "features/channels/widgets/toggle_switch.h"

#include "core/extensions/app_context.h"

#include <QPainter>

namespace orvanta::channels {

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [this] { emit requested(!m_on); });
}

void ToggleSwitch::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    setAccessibleDescription(on ? QStringLiteral("on") : QStringLiteral("off"));
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const AppColors& c = AppContext::of(this).colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    QColor fill = m_on ? c.primary : c.surfaceContainerHighest;
    QColor border = m_on ? c.primary : c.outline;
    QColor thumb = m_on ? c.onPrimary : c.outline;
    if (!isEnabled()) {
        for (QColor* colour : {&fill, &border, &thumb})
            colour->setAlphaF(m_on ? 0.38 : 0.24);
    }
    painter.setPen(QPen(border, 2));
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    // The thumb sits at the end edge when on, mirrored in right to left.
    const bool atRight = m_on != (layoutDirection() == Qt::RightToLeft);
    const qreal size = m_on ? track.height() - 8 : track.height() - 14;
    const qreal cx = atRight ? track.right() - radius : track.left() + radius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumb);
    painter.drawEllipse(QPointF(cx, track.center().y()), size / 2, size / 2);
    if (hasFocus()) {
        painter.setPen(QPen(c.primary, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 1, radius + 1);
    }
}

} // namespace orvanta::channels
