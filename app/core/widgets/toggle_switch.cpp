#include "core/widgets/toggle_switch.h"

#include "core/widgets/app_context.h"

#include <QPainter>
#include <QPen>

namespace orvanta::ui {

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    checkStateSet();
}

void ToggleSwitch::checkStateSet()
{
    // Also when set with signals blocked (a save that failed puts it back).
    setAccessibleDescription(isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const bool on = isChecked();
    const AppColors& c = AppContext::of(this).colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    QColor fill = on ? c.primary : c.surfaceContainerHighest;
    QColor border = on ? c.primary : c.outline;
    QColor thumb = on ? c.onPrimary : c.outline;
    if (!isEnabled()) {
        for (QColor* colour : {&fill, &border, &thumb})
            colour->setAlphaF(on ? 0.38 : 0.24);
    }
    painter.setPen(QPen(border, 2));
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    // The thumb sits at the end edge when on, mirrored in right to left.
    const bool atRight = on != (layoutDirection() == Qt::RightToLeft);
    const qreal size = on ? track.height() - 8 : track.height() - 14;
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

} // namespace orvanta::ui
