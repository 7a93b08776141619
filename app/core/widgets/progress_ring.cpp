/*
 * Paints a turning arc driven by a timer. Each tick advances the angle and asks for a repaint, and
 * painting reads the angle and colour afresh. The show and hide events start and stop the timer,
 * so a hidden ring costs no ticks.
 */
#include "core/widgets/progress_ring.h"

#include <QPainter>
#include <QTimer>

namespace orvanta {

ProgressRing::ProgressRing(int diameter, qreal strokeWidth, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_stroke(strokeWidth)
    , m_timer(new QTimer(this))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Sixty steps of 6° make a turn, so at 16 ms a step it takes about a second.
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void ProgressRing::setColor(const QColor& color)
{
    m_color = color;
    update();
}

bool ProgressRing::isAnimating() const
{
    return m_timer->isActive();
}

QSize ProgressRing::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.isValid() ? m_color : palette().color(QPalette::Highlight);
    QPen pen(color, m_stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // Half the pen lies outside the arc's box: a stroke of 4 gives an inset of 3, which leaves a
    // 30 pixel box in a ring of 36.
    const qreal inset = m_stroke / 2 + 1;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // A 270° arc that turns; Qt angles are in 1/16 degree, counter-clockwise.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}

void ProgressRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void ProgressRing::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

} // namespace orvanta
