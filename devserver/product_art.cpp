/*
 * Draws a square PNG picture for a product key and keeps it in memory. The part of the key before
 * its first hyphen picks a drawing function from a fixed table, and a hash of the whole key picks
 * the colours, so keys for the same object share a shape but can differ in hue. A finished picture
 * stays in a map guarded by a mutex until the process ends, and later calls for that key return it
 * from there.
 */
#include "product_art.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <map>
#include <mutex>

namespace orvanta::devserver::catalog {

namespace {

// The shapes below use fixed coordinates meant for 480, so changing this alone resizes the
// background but not the objects.
constexpr int side = 480;

using Draw = std::function<void(QPainter&, const QColor&, const QColor&)>;

// Each function gets a main and a second colour and paints in order, later shapes covering earlier
// ones. They count on starting without a pen; those that set one for an outline clear it again
// before filling.
const std::map<std::string, Draw>& objects()
{
    static const std::map<std::string, Draw> all{
        {"vase", [](QPainter& p, const QColor& a, const QColor& b) {
             QPainterPath body;
             // The outline runs clockwise from the neck and ends where it began, mirrored about x
             // = 240.
             body.moveTo(200, 110);
             body.lineTo(280, 110);
             body.cubicTo(280, 170, 360, 200, 350, 290);
             body.cubicTo(340, 370, 300, 390, 240, 390);
             body.cubicTo(180, 390, 140, 370, 130, 290);
             body.cubicTo(120, 200, 200, 170, 200, 110);
             p.setBrush(a);
             p.drawPath(body);
             p.setBrush(b);
             p.drawRect(QRectF(185, 95, 110, 22));
             p.drawRect(QRectF(150, 250, 180, 18));
         }},
        {"bowl", [](QPainter& p, const QColor& a, const QColor& b) {
             p.setBrush(a);
             // Qt counts angles in sixteenths of a degree, anticlockwise from the right, so this
             // is the lower half. Its flat edge lies at y = 250, the middle of the ellipse drawn
             // over it as the rim.
             p.drawChord(QRectF(90, 120, 300, 260), 180 * 16, 180 * 16);
             p.setBrush(b);
             p.drawEllipse(QRectF(90, 225, 300, 50));
             p.drawRect(QRectF(200, 370, 80, 16));
         }},
        {"frame", [](QPainter& p, const QColor& a, const QColor& b) {
             p.setBrush(a);
             p.drawRect(QRectF(110, 90, 260, 300));
             p.setBrush(b);
             p.drawRect(QRectF(140, 120, 200, 240));
             p.setBrush(a.lighter(130));
             p.drawEllipse(QRectF(200, 170, 80, 80));
         }},
        {"rug", [](QPainter& p, const QColor& a, const QColor& b) {
             p.setBrush(a);
             p.drawRect(QRectF(100, 110, 280, 260));
             p.setBrush(b);
             // The stripes start at 130, 178, 226, 274 and 322, and the last ends at 342, inside
             // the rug's edge at 370.
             for (int i = 0; i < 5; ++i)
                 p.drawRect(QRectF(120, 130 + i * 48, 240, 20));
             p.drawPolygon(QPolygonF({QPointF(240, 160), QPointF(300, 240), QPointF(240, 320), QPointF(180, 240)}));
         }},
        {"lamp", [](QPainter& p, const QColor& a, const QColor& b) {
             p.setBrush(a);
             p.drawPolygon(QPolygonF({QPointF(170, 120), QPointF(310, 120), QPointF(350, 240), QPointF(130, 240)}));
             p.setBrush(b);
             p.drawRect(QRectF(228, 240, 24, 110));
             p.drawRect(QRectF(170, 350, 140, 24));
         }},
        {"box", [](QPainter& p, const QColor& a, const QColor& b) {
             p.setBrush(a);
             p.drawRect(QRectF(110, 180, 260, 190));
             p.setBrush(b);
             p.drawRect(QRectF(100, 140, 280, 50));
             p.drawEllipse(QRectF(220, 250, 40, 40));
         }},
        {"gift", [](QPainter& p, const QColor& a, const QColor& b) {
             p.setBrush(a);
             p.drawRect(QRectF(120, 190, 240, 180));
             p.setBrush(b);
             p.drawRect(QRectF(225, 190, 30, 180));
             p.drawRect(QRectF(110, 160, 260, 40));
             p.drawEllipse(QRectF(180, 110, 60, 50));
             p.drawEllipse(QRectF(240, 110, 60, 50));
         }},
        {"ring", [](QPainter& p, const QColor& a, const QColor& b) {
             p.setBrush(Qt::NoBrush);
             // The pen is centred on the circle of radius 90, so the band reaches from 76 to 104.
             p.setPen(QPen(a, 28));
             p.drawEllipse(QRectF(150, 180, 180, 180));
             p.setPen(Qt::NoPen);
             p.setBrush(b);
             p.drawPolygon(QPolygonF({QPointF(240, 110), QPointF(280, 160), QPointF(240, 200), QPointF(200, 160)}));
         }},
        {"cup", [](QPainter& p, const QColor& a, const QColor& b) {
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(b, 22));
             // The handle comes first because the body, reaching to x = 310, has to cover its left
             // part.
             p.drawEllipse(QRectF(290, 200, 80, 90));
             p.setPen(Qt::NoPen);
             p.setBrush(a);
             p.drawRoundedRect(QRectF(130, 150, 180, 220), 24, 24);
         }},
        {"scarf", [](QPainter& p, const QColor& a, const QColor& b) {
             p.setBrush(a);
             p.drawPolygon(QPolygonF({QPointF(100, 120), QPointF(380, 120), QPointF(240, 380)}));
             p.setBrush(b);
             // The dots alternate between two heights: x is 170, 205, 240 and 275, with y 150,
             // 180, 150 and 180.
             for (int i = 0; i < 4; ++i)
                 p.drawEllipse(QRectF(170 + i * 35, 150 + (i % 2) * 30, 26, 26));
         }},
        {"bag", [](QPainter& p, const QColor& a, const QColor& b) {
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(b, 16));
             // The upper half of the ellipse, drawn before the body so that the body covers the
             // ends of the handle.
             p.drawArc(QRectF(180, 100, 120, 130), 0, 180 * 16);
             p.setPen(Qt::NoPen);
             p.setBrush(a);
             p.drawPolygon(QPolygonF({QPointF(140, 170), QPointF(340, 170), QPointF(370, 380), QPointF(110, 380)}));
         }},
        {"coat", [](QPainter& p, const QColor& a, const QColor& b) {
             p.setBrush(a);
             // One outline, clockwise from the left of the collar, takes in both sleeves; the
             // strip down the middle is centred on x = 240.
             p.drawPolygon(QPolygonF({QPointF(190, 100), QPointF(290, 100), QPointF(380, 170), QPointF(350, 220),
                                      QPointF(320, 200), QPointF(320, 390), QPointF(160, 390), QPointF(160, 200),
                                      QPointF(130, 220), QPointF(100, 170)}));
             p.setBrush(b);
             p.drawRect(QRectF(234, 110, 12, 280));
         }},
    };
    return all;
}

} // namespace

std::string productArtPng(const std::string& key)
{
    // "vase-12" gives "vase", and a key without a hyphen is taken whole.
    const std::string object = key.substr(0, key.find('-'));
    const auto draw = objects().find(object);
    if (draw == objects().end() || !QGuiApplication::instance())
        return {};
    static std::mutex lock;
    static std::map<std::string, std::string> drawn;
    // Held while drawing as well, so two calls for one key cannot draw it twice, though calls for
    // other keys wait too.
    std::lock_guard guard(lock);
    if (const auto it = drawn.find(key); it != drawn.end())
        return it->second;
    // std::hash is only sure to repeat within one run, so a key may get another hue under a
    // different standard library. A hash of 1234567 gives hue 127, a ground running from 127 to
    // 167, and object colours at 307 and 337.
    const size_t hash = std::hash<std::string>{}(key);
    const int hue = int(hash % 360);
    QImage image(side, side, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, side, side);
    ground.setColorAt(0, QColor::fromHsl(hue, 90, 236));
    ground.setColorAt(1, QColor::fromHsl((hue + 40) % 360, 110, 214));
    // A new QImage holds undefined pixels, so the ground has to cover all of it.
    painter.fillRect(image.rect(), ground);
    painter.setPen(Qt::NoPen);
    // A faint black shadow, painted before the object so that it lies underneath.
    painter.setBrush(QColor(0, 0, 0, 22));
    painter.drawEllipse(QRectF(110, 380, 260, 40));
    draw->second(painter, QColor::fromHsl((hue + 180) % 360, 120, 110), QColor::fromHsl((hue + 210) % 360, 140, 170));
    // Painting has to be finished before the image is saved.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return drawn.emplace(key, png.toStdString()).first->second;
}

} // namespace orvanta::devserver::catalog
