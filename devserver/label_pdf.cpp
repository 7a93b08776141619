#include "label_pdf.h"

#include "catalog_data.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <zint.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace orvanta::devserver::catalog {

namespace {

constexpr int dpi = 300;

struct Preset
{
    QSizeF page;   // mm
    int columns;
    int rows;
    QMarginsF margins; // mm, around the grid of an A4 sheet
};

Preset presetOf(const std::string& key)
{
    if (key == "40x25")
        return {{40, 25}, 1, 1, {}};
    if (key == "a4_24")
        return {{210, 297}, 3, 8, {0, 0.5, 0, 0.5}};
    if (key == "a4_40")
        return {{210, 297}, 4, 10, {0, 0.5, 0, 0.5}};
    return {{50, 30}, 1, 1, {}};
}

double px(double mm)
{
    return mm / 25.4 * dpi;
}

// Vazirmatn from the assets, loaded once; the family to draw with.
QString fontFamily()
{
    static std::once_flag once;
    static QString family;
    std::call_once(once, [] {
#ifdef ORVANTA_DEVSERVER_FONT_DIR
        for (const char* file : {"/Vazirmatn-Regular.ttf", "/Vazirmatn-Bold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QStringLiteral(ORVANTA_DEVSERVER_FONT_DIR) + QLatin1String(file));
            if (id >= 0 && family.isEmpty() && !QFontDatabase::applicationFontFamilies(id).isEmpty())
                family = QFontDatabase::applicationFontFamilies(id).first();
        }
#endif
        if (family.isEmpty())
            family = QStringLiteral("sans-serif");
    });
    return family;
}

QFont font(double pointSize, bool bold = false)
{
    QFont f(fontFamily());
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

// The barcode's bars and digits scaled into the box; the code as text
// alone when it cannot be encoded (characters Code 128 has not).
void paintBarcode(QPainter& painter, const QRectF& box, const std::string& code)
{
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = isEan13(code) ? BARCODE_EANX : BARCODE_CODE128;
    symbol->show_hrt = 1;
    int error = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(code.data()), int(code.size()));
    if (error < ZINT_ERROR)
        error = ZBarcode_Buffer_Vector(symbol.get(), 0);
    const zint_vector* vector = symbol->vector;
    if (error >= ZINT_ERROR || !vector || vector->width <= 0 || vector->height <= 0) {
        painter.setFont(font(7));
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, QString::fromStdString(code));
        return;
    }
    const double sx = box.width() / vector->width;
    const double sy = box.height() / vector->height;
    painter.setPen(Qt::NoPen);
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next) {
        painter.setBrush(r->colour == 8 ? Qt::white : Qt::black);
        painter.drawRect(QRectF(box.left() + r->x * sx, box.top() + r->y * sy, r->width * sx, r->height * sy));
    }
    painter.setPen(Qt::black);
    for (const zint_vector_string* s = vector->strings; s; s = s->next) {
        QFont digits = font(1);
        digits.setPixelSize(qMax(1, int(s->fsize * sy * 0.9)));
        painter.setFont(digits);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        const double x = box.left() + s->x * sx;
        const double width = qMax<double>(s->width * sx, QFontMetricsF(digits).horizontalAdvance(text));
        const QRectF place = s->halign == 1   ? QRectF(x, 0, width, 0)
                           : s->halign == 2 ? QRectF(x - width, 0, width, 0)
                                            : QRectF(x - width / 2, 0, width, 0);
        const double baseline = box.top() + s->y * sy;
        painter.drawText(QRectF(place.left(), baseline - digits.pixelSize(), place.width(), digits.pixelSize() * 1.2),
                         Qt::AlignHCenter | Qt::AlignTop, text);
    }
}

QString money(double amount)
{
    return QLocale(QLocale::Persian, QLocale::Iran).toString(qint64(std::llround(amount))) + QStringLiteral(" تومان");
}

void paintLabel(QPainter& painter, const QRectF& cell, const LabelContent& label, const LabelOptions& options)
{
    const QRectF area = cell.adjusted(px(1.5), px(1.2), -px(1.5), -px(1.2));
    const double scale = qMin(cell.width() / px(50), cell.height() / px(30));
    double top = area.top();
    auto line = [&](const QString& text, const QFont& f) {
        painter.setFont(f);
        const double height = QFontMetricsF(f).height();
        const QString shown = QFontMetricsF(f).elidedText(text, Qt::ElideRight, area.width());
        painter.drawText(QRectF(area.left(), top, area.width(), height), Qt::AlignHCenter | Qt::AlignVCenter, shown);
        top += height;
    };
    painter.setPen(Qt::black);
    if (options.showStoreName && !options.storeName.empty())
        line(QString::fromStdString(options.storeName), font(4.5 * scale));
    QString name = QString::fromStdString(label.productName);
    if (!label.variantLabel.empty())
        name += QStringLiteral(" - ") + QString::fromStdString(label.variantLabel);
    line(name, font(6 * scale, true));
    QStringList footer;
    if (options.showPrice)
        footer << money(label.price);
    if (options.showSku && !label.sku.empty())
        footer << QString::fromStdString(label.sku);
    const QFont small = font(5.5 * scale);
    const double footerHeight = footer.isEmpty() ? 0 : QFontMetricsF(small).height();
    const QRectF bars(area.left() + area.width() * 0.06, top + px(0.4), area.width() * 0.88,
                      area.bottom() - footerHeight - px(0.4) - top - px(0.4));
    if (bars.height() > 0)
        paintBarcode(painter, bars, label.barcode);
    if (!footer.isEmpty()) {
        painter.setFont(small);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(area.left(), area.bottom() - footerHeight, area.width(), footerHeight), Qt::AlignCenter,
                         footer.join(QStringLiteral("  |  ")));
    }
}

} // namespace

bool isLabelPreset(const std::string& preset)
{
    return preset == "50x30" || preset == "40x25" || preset == "a4_24" || preset == "a4_40";
}

std::string renderLabelPdf(const std::vector<LabelContent>& labels, const LabelOptions& options)
{
    if (!QGuiApplication::instance())
        throw std::runtime_error("labels need the GUI application");
    static std::mutex rendering;
    std::lock_guard lock(rendering);
    const Preset preset = presetOf(options.preset);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(dpi);
        pdf.setTitle(QStringLiteral("barcodes-") + QString::fromStdString(options.preset));
        pdf.setCreator(QStringLiteral("orvanta-devserver"));
        // A page size is defined upright; a label wider than high turns it.
        const bool landscape = preset.page.width() > preset.page.height();
        const QSizeF upright = landscape ? preset.page.transposed() : preset.page;
        const QPageSize size(upright, QPageSize::Millimeter, QString::fromStdString(options.preset), QPageSize::ExactMatch);
        pdf.setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&pdf);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setLayoutDirection(Qt::RightToLeft);
        const int perPage = preset.columns * preset.rows;
        const double cellW = px(preset.page.width() - preset.margins.left() - preset.margins.right()) / preset.columns;
        const double cellH = px(preset.page.height() - preset.margins.top() - preset.margins.bottom()) / preset.rows;
        for (size_t i = 0; i < labels.size(); ++i) {
            const int slot = int(i % size_t(perPage));
            if (i > 0 && slot == 0)
                pdf.newPage();
            // Labels fill a sheet from its top right corner, as a Persian page reads.
            const int column = preset.columns - 1 - slot % preset.columns;
            const int row = slot / preset.columns;
            const QRectF cell(px(preset.margins.left()) + column * cellW, px(preset.margins.top()) + row * cellH, cellW, cellH);
            paintLabel(painter, cell, labels[i], options);
        }
    }
    return bytes.toStdString();
}

} // namespace orvanta::devserver::catalog
