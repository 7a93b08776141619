#include "core/widgets/rounded_panel.h"

#include "core/widgets/app_context.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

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

namespace {

void drawPanel(QPainter& painter, const QRect& rect, const RoundedPanel::Look& look)
{
    const bool border = look.border.isValid() && look.borderWidth > 0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The border's middle runs half its width inside the edge.
    const qreal inset = border ? look.borderWidth / 2 : 0;
    const QRectF box = QRectF(rect).adjusted(inset, inset, -inset, -inset);
    const qreal radius = qMax<qreal>(0, look.radius - inset);
    painter.setPen(border ? QPen(look.border, look.borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(look.fill.isValid() ? QBrush(look.fill) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(box, radius, radius);
    painter.restore();
}

} // namespace

void RoundedPanel::paintEvent(QPaintEvent*)
{
    if (!m_look.fill.isValid() && !(m_look.border.isValid() && m_look.borderWidth > 0))
        return;
    QPainter painter(this);
    paintLook(painter, rect(), m_look);
}

void RoundedPanel::paintLook(QPainter& painter, const QRect& area, const Look& look)
{
    const bool border = look.border.isValid() && look.borderWidth > 0;
    if (!look.fill.isValid() && !border)
        return;
    // Only the rounded ends need the antialiased path; between them a 1 px
    // opaque border covers whole pixel columns and the fill whole pixels,
    // the same pixels plain rectangles give at a fraction of the cost (a
    // page of cards spent more on their outlines than on their texts).
    const int band = int(std::ceil(look.radius)) + 1;
    const bool straightSides = (!border || (look.borderWidth == 1 && look.border.alpha() == 255)) && look.radius >= 1;
    if (!straightSides || area.height() <= 2 * band) {
        drawPanel(painter, area, look);
        return;
    }
    for (const QRect& end : {QRect(area.left(), area.top(), area.width(), band),
                             QRect(area.left(), area.bottom() - band + 1, area.width(), band)}) {
        painter.save();
        painter.setClipRect(end, Qt::IntersectClip);
        drawPanel(painter, area, look);
        painter.restore();
    }
    const QRect middle(area.left(), area.top() + band, area.width(), area.height() - 2 * band);
    if (look.fill.isValid())
        painter.fillRect(border ? middle.adjusted(1, 0, -1, 0) : middle, look.fill);
    if (border) {
        painter.fillRect(QRect(middle.left(), middle.top(), 1, middle.height()), look.border);
        painter.fillRect(QRect(middle.right(), middle.top(), 1, middle.height()), look.border);
    }
}

} // namespace orvanta
