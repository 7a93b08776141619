#include "core/widgets/rounded_panel.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace orvanta;

namespace {

// The whole panel as one antialiased rounded rectangle, border half its
// width inside the edge: what a panel looked like before it drew its
// straight sides as plain rectangles.
void drawWhole(QPainter& painter, const QRect& rect, const RoundedPanel::Look& look)
{
    const bool border = look.border.isValid() && look.borderWidth > 0;
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = border ? look.borderWidth / 2 : 0;
    const qreal radius = qMax<qreal>(0, look.radius - inset);
    painter.setPen(border ? QPen(look.border, look.borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(look.fill.isValid() ? QBrush(look.fill) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(QRectF(rect).adjusted(inset, inset, -inset, -inset), radius, radius);
}

QImage canvas(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(247, 249, 248));
    return image;
}

} // namespace

// A panel gives every pixel the whole rounded rectangle gives, however its
// sides are drawn: outlined, filled, tinted, both, a wider border, a small
// radius, a panel too short for straight sides.
TEST(RoundedPanelTest, PaintsThePixelsOfTheWholeRoundedRectangle)
{
    struct Case
    {
        const char* name;
        QSize size;
        RoundedPanel::Look look;
    };
    const QColor outline(196, 199, 197);
    const Case cases[] = {
        {"outlined card", {289, 118}, {.border = outline, .radius = 14}},
        {"wide outlined card", {1202, 330}, {.border = outline, .radius = 14}},
        {"tinted tile", {600, 104}, {.fill = QColor(15, 110, 86, 20), .radius = 12}},
        {"filled and outlined", {1202, 60}, {.fill = QColor(230, 232, 240), .border = QColor(190, 190, 200), .radius = 12}},
        {"wider border over a tint", {289, 118}, {.fill = QColor(15, 110, 86, 20), .border = QColor(15, 110, 86), .borderWidth = 1.5, .radius = 14}},
        {"translucent border", {200, 90}, {.border = QColor(0, 0, 0, 90), .radius = 10}},
        {"dot", {10, 10}, {.fill = QColor(200, 30, 30), .radius = 5}},
        {"too short for sides", {300, 20}, {.border = outline, .radius = 12}},
        {"square corners", {40, 80}, {.fill = QColor(220, 40, 40), .radius = 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect place(QPoint(3, 2), c.size);
        QImage expected = canvas(c.size + QSize(7, 5));
        QImage actual = expected;
        {
            QPainter painter(&expected);
            drawWhole(painter, place, c.look);
        }
        {
            QPainter painter(&actual);
            RoundedPanel::paintLook(painter, place, c.look);
        }
        EXPECT_EQ(actual, expected);
    }
}
