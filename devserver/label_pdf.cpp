/*
 * Draws product labels into a PDF held in memory and returns its bytes. renderLabelPdf turns the
 * preset's name into a page and a grid, walks the labels in order, opens a new page when the grid
 * is full and hands each cell to paintLabel, which lays out texts and bars inside it. Measures are
 * in millimetres until px() turns them into page pixels. One render runs at a time, and Qt's GUI
 * application has to exist first.
 */
#include "label_pdf.h"

#include "catalog_data.h"
#include "pdf_paint.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <mutex>
#include <stdexcept>

namespace orvanta::devserver::catalog {

namespace {

// Both px() and the writer's resolution take it; if the two differed, labels would print at the
// wrong size.
constexpr int dpi = 300;

struct Preset
{
    QSizeF page;   // mm
    int columns;
    int rows;
    QMarginsF margins; // mm, around the grid of an A4 sheet
};

// An unknown key falls through to 50x30 without an error, so isLabelPreset has to accept just the
// keys handled here.
Preset presetOf(const std::string& key)
{
    if (key == "40x25")
        return {{40, 25}, 1, 1, {}};
    // Three columns of 70 mm and, with half a millimetre off top and bottom, eight rows of (297 -
    // 1) / 8 = 37 mm.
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

using pdf::font;

QString money(double amount)
{
    return pdf::faMoney(amount);
}

// Lines stacked from the top and a footer from the bottom, each measured on
// the page itself (a 300 dpi page, not the screen); the bars take the height
// between them.
void paintLabel(QPainter& painter, const QRectF& cell, const LabelContent& label, const LabelOptions& options)
{
    const QRectF area = cell.adjusted(px(1.5), px(1.2), -px(1.5), -px(1.2));
    // Text sizes are meant for a 50 x 30 mm label and follow the tighter side: 40 x 25 gives
    // min(0.8, 0.83) = 0.8.
    const double scale = qMin(cell.width() / px(50), cell.height() / px(30));
    const double gap = px(0.5) * scale;
    double top = area.top();
    // Moves top down by the line's height, so lines stack in the order of the calls. A text too
    // wide is cut with an ellipsis and stays out of the next cell.
    auto line = [&](const QString& text, const QFont& f) {
        painter.setFont(f);
        const QFontMetricsF metrics(f, painter.device());
        const double height = metrics.height();
        const QString shown = metrics.elidedText(text, Qt::ElideRight, area.width());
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
    const QFontMetricsF smallMetrics(small, painter.device());
    const double footerHeight = footer.isEmpty() ? 0 : smallMetrics.height();
    const QRectF bars(area.left() + area.width() * 0.06, top + gap, area.width() * 0.88, area.bottom() - footerHeight - gap - top - gap);
    // With 3 mm or less left between the lines and the footer, the barcode is not drawn.
    if (bars.height() > px(3))
        pdf::paintBarcode(painter, bars, label.barcode);
    if (!footer.isEmpty()) {
        painter.setFont(small);
        painter.setPen(Qt::black);
        const QString text = smallMetrics.elidedText(footer.join(QStringLiteral("  |  ")), Qt::ElideMiddle, area.width());
        painter.drawText(QRectF(area.left(), area.bottom() - footerHeight, area.width(), footerHeight), Qt::AlignCenter, text);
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
        // The inner block ends the painter and then the writer before the bytes are read below:
        // the end of a PDF is written only when painting finishes.
        QPdfWriter pdf(&buffer);
        pdf.setResolution(dpi);
        pdf.setTitle(QStringLiteral("barcodes-") + QString::fromStdString(options.preset));
        pdf.setCreator(QStringLiteral("orvanta-devserver"));
        // A page size is defined upright; a label wider than high turns it.
        const bool landscape = preset.page.width() > preset.page.height();
        const QSizeF upright = landscape ? preset.page.transposed() : preset.page;
        // ExactMatch stops Qt from taking a standard size that is merely close.
        const QPageSize size(upright, QPageSize::Millimeter, QString::fromStdString(options.preset), QPageSize::ExactMatch);
        pdf.setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&pdf);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setLayoutDirection(Qt::RightToLeft);
        const int perPage = preset.columns * preset.rows;
        const double cellW = px(preset.page.width() - preset.margins.left() - preset.margins.right()) / preset.columns;
        const double cellH = px(preset.page.height() - preset.margins.top() - preset.margins.bottom()) / preset.rows;
        for (size_t i = 0; i < labels.size(); ++i) {
            // With 24 to a sheet, label 4 gets slot 4, the middle column of the second row, and
            // label 24 gets slot 0 and opens the next page.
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
