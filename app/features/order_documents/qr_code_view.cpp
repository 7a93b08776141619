/*
 * Encodes text as a QR code with libqrencode and paints it, both in a fixed-size widget and into
 * an image. setText() stores the encoded matrix and asks for a repaint, and paintEvent() only
 * draws that stored matrix. The widget and render() share paintCode(), so both get the same quiet
 * zone and module layout.
 */
#include "features/order_documents/qr_code_view.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace orvanta::order_documents {

namespace {

constexpr int kSide = 180;

void paintCode(QPainter& painter, const QrMatrix& matrix, const QRectF& area)
{
    painter.fillRect(area, Qt::white);
    if (matrix.isEmpty())
        return;
    // Whole pixels per module, so no seams run between them.
    const int span = matrix.size + 2 * QrCodeView::quietModules;
    // With 21 modules the span is 29; in the widget's 178-pixel area that gives 178 / 29 = 6
    // pixels per module. The minimum of 1 keeps a large code drawn, though it may then overrun the
    // area.
    const int module = qMax(1, int(qMin(area.width(), area.height())) / span);
    // Top left of the first module: half the leftover space, then the quiet zone. In the example,
    // 1 + (178 - 174) / 2 + 24 = 27.
    const QPointF origin(area.left() + (area.width() - span * module) / 2 + QrCodeView::quietModules * module,
                         area.top() + (area.height() - span * module) / 2 + QrCodeView::quietModules * module);
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size; ++x) {
            if (matrix.at(x, y))
                painter.fillRect(QRectF(origin.x() + x * module, origin.y() + y * module, module, module), Qt::black);
        }
    }
}

} // namespace

QrCodeView::QrCodeView(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(kSide, kSide);
    // The code reads the same in either direction; only its place follows the page.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QrCodeView::setText(const QString& text)
{
    // Skips encoding and repainting when the text is unchanged.
    if (text == m_text)
        return;
    m_text = text;
    m_matrix = encode(text);
    update();
}

QrMatrix QrCodeView::encode(const QString& text)
{
    if (text.isEmpty())
        return {};
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that fits. The result must be released
    // with QRcode_free, which the unique_ptr does on each way out.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return {};
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.dark.resize(size_t(code->width) * size_t(code->width));
    // Only the lowest bit of each byte says dark or light; the others carry the module's role and
    // must be masked off. Rows follow one another, as QrMatrix::at() expects.
    for (size_t i = 0; i < matrix.dark.size(); ++i)
        matrix.dark[i] = code->data[i] & 1;
    return matrix;
}

QImage QrCodeView::render(const QrMatrix& matrix, int module)
{
    // 21 modules at 4 pixels give (21 + 8) * 4 = 116. The floor of 1 below keeps the image valid
    // for a zero module.
    const int side = (matrix.size + 2 * quietModules) * module;
    QImage image(qMax(side, 1), qMax(side, 1), QImage::Format_RGB32);
    QPainter painter(&image);
    paintCode(painter, matrix, QRectF(0, 0, image.width(), image.height()));
    return image;
}

QSize QrCodeView::sizeHint() const
{
    return {kSide, kSide};
}

void QrCodeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Leaves the outermost pixel ring to the border, which the half-pixel inset below centres on
    // that ring.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    paintCode(painter, m_matrix, area);
    // The thin border around the white field.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace orvanta::order_documents
