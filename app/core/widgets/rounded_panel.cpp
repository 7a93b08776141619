#include "core/widgets/rounded_panel.h"

#include "core/extensions/app_context.h"

#include <QPainter>
#include <QPainterPath>

namespace orvanta {

RoundedPanel::RoundedPanel(QWidget* parent)
    : QWidget(parent)
{
}

RoundedPanel::RoundedPanel(const Look& look, QWidget* parent)
    : QWidget(parent)
    , m_look(look)
{
}

void RoundedPanel::setLook(const Look& look)
{
    m_look = look;
    update();
}

RoundedPanel* RoundedPanel::outlined(const QString& name, QWidget* parent, qreal radius)
{
    auto* panel = new RoundedPanel(parent);
    panel->setObjectName(name);
    panel->setLook({.border = AppContext::of(panel).colors().outlineVariant, .radius = radius});
    return panel;
}

void RoundedPanel::paintEvent(QPaintEvent*)
{
    const bool border = m_look.border.isValid() && m_look.borderWidth > 0;
    if (!m_look.fill.isValid() && !border)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border's middle runs half its width inside the edge.
    const qreal inset = border ? m_look.borderWidth / 2 : 0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const qreal radius = qMax<qreal>(0, m_look.radius - inset);
    painter.setPen(border ? QPen(m_look.border, m_look.borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(m_look.fill.isValid() ? QBrush(m_look.fill) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(box, radius, radius);
}

} // namespace orvanta
