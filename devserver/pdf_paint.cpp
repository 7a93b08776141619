/*
 * Draws the text and barcodes of PDF pages with Qt and zint, and turns amounts and dates into
 * Persian text. The barcode painter takes its lettering from font(), which gets its family from
 * fontFamily(), while faMoney and faDate pass their finished figures through faDigits. The one
 * shared state is the font family, settled on first use and only read after that.
 */
#include "pdf_paint.h"

#include "catalog_data.h"

#include <QDate>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <zint.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace orvanta::devserver::pdf {

QString fontFamily()
{
    // Concurrent first callers wait here until the family is set, so the fonts are registered once
    // and the later reads need no lock.
    static std::once_flag once;
    static QString family;
    std::call_once(once, [] {
#ifdef ORVANTA_DEVSERVER_FONT_DIR
        // Both files are registered so that bold text has a face of its own; the family name comes
        // from the first file that loads.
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

QFont font(double pointSize, bool bold)
{
    QFont f(fontFamily());
    // Qt refuses a point size of zero or less, so small sizes are held at 1.
    f.setPointSizeF(std::max(1.0, pointSize));
    f.setBold(bold);
    return f;
}

bool paintBarcode(QPainter& painter, const QRectF& box, const std::string& code, Symbology symbology)
{
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = symbology == Symbology::automatic && catalog::isEan13(code) ? BARCODE_EANX : BARCODE_CODE128;
    symbol->show_hrt = 1;
    int error = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(code.data()), int(code.size()));
    // Codes below ZINT_ERROR are only warnings, and such a symbol is still drawn.
    if (error < ZINT_ERROR)
        error = ZBarcode_Buffer_Vector(symbol.get(), 0);
    const zint_vector* vector = symbol->vector;
    // This must come before the scales are computed, since they divide by the vector's width and
    // height.
    if (error >= ZINT_ERROR || !vector || vector->width <= 0 || vector->height <= 0) {
        painter.setFont(font(7));
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, QString::fromStdString(code));
        return false;
    }
    // One scale both ways would leave a wide box mostly empty; bars may
    // stretch, but the digits keep their shape.
    const double sx = box.width() / vector->width;
    const double sy = box.height() / vector->height;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next) {
        painter.setBrush(r->colour == 8 ? Qt::white : Qt::black);
        painter.drawRect(QRectF(box.left() + r->x * sx, box.top() + r->y * sy, r->width * sx, r->height * sy));
    }
    painter.setPen(Qt::black);
    for (const zint_vector_string* s = vector->strings; s; s = s->next) {
        QFont digits = font(1);
        // The smaller scale sizes the digits: with sx 2, sy 1 and fsize 14 that is 13.3, cut to 13
        // pixels. Qt refuses a pixel size of zero, hence the lower limit.
        digits.setPixelSize(std::max(1, int(s->fsize * std::min(sx, sy) * 0.95)));
        painter.setFont(digits);
        // Measured on the page itself: a 300 dpi page is not the screen.
        const QFontMetricsF metrics(digits, painter.device());
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        const double width = std::max<double>(s->width * sx, metrics.horizontalAdvance(text));
        const double x = box.left() + s->x * sx;
        // The anchor x is the left edge for halign 1, the right edge for 2 and the middle
        // otherwise.
        const double left = s->halign == 1 ? x : s->halign == 2 ? x - width : x - width / 2;
        const double baseline = box.top() + s->y * sy;
        painter.drawText(QRectF(left, baseline - metrics.ascent(), width, metrics.height()), Qt::AlignHCenter | Qt::AlignTop, text);
    }
    painter.restore();
    return true;
}

QString faDigits(QString text)
{
    for (QChar& c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(0x06F0 + (c.unicode() - '0'));
    }
    return text;
}

QString faMoney(double amount)
{
    const long long whole = std::llround(amount);
    // The sign is set aside so that only digits are grouped. Working from the right keeps the
    // remaining positions valid: 1250000 gets its separators at 4, then at 1.
    QString digits = QString::number(whole < 0 ? -whole : whole);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QChar(0x066C));
    return (whole < 0 ? QStringLiteral("-") : QString()) + faDigits(digits) + QStringLiteral(" تومان");
}

QString faDate(const std::string& iso)
{
    // Only the first ten characters count, so the time and its zone never move the day.
    const QDate date = QDate::fromString(QString::fromStdString(iso.substr(0, 10)), Qt::ISODate);
    if (!date.isValid())
        return {};
    // The common arithmetic conversion (33-year cycles), exact for 1900-2100.
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const long long gy = date.year();
    // The current year's leap day counts only once February is over, so gy2 is a year ahead from
    // March on.
    const long long gy2 = date.month() > 2 ? gy + 1 : gy;
    // For 2026-12-01 rest is 1095983: 90 cycles of 12053 days give year 1375 and leave 11213, then
    // 7 blocks of 1461 give 1403 and leave 986.
    long long rest = 355666 + 365 * gy + (gy2 + 3) / 4 - (gy2 + 99) / 100 + (gy2 + 399) / 400 + date.day() + before[date.month() - 1];
    long long year = -1595 + 33 * (rest / 12053);
    rest %= 12053;
    year += 4 * (rest / 1461);
    rest %= 1461;
    // The first year of a block has 366 days, hence the minus one: 986 adds 2 years, giving 1405,
    // and leaves day 255.
    if (rest > 365) {
        year += (rest - 1) / 365;
        rest = (rest - 1) % 365;
    }
    // Six months of 31 days fill the first 186 days, the rest count 30 each: day 255 is 69 days
    // past them, so month 9, day 10.
    const int month = rest < 186 ? int(rest / 31) + 1 : int((rest - 186) / 30) + 7;
    const int day = rest < 186 ? int(rest % 31) + 1 : int((rest - 186) % 30) + 1;
    return faDigits(QStringLiteral("%1/%2/%3").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0')));
}

} // namespace orvanta::devserver::pdf
