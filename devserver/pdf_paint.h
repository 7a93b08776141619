#pragma once

// What the label and document PDFs share: the font, barcodes drawn as
// vectors at the page's own resolution, and Persian figures.

#include <QFont>
#include <QRectF>
#include <QString>

#include <string>

class QPainter;

namespace orvanta::devserver::pdf {

// Vazirmatn from the assets when they are there (embedded in the PDF), else
// the system's sans-serif.
QString fontFamily();
QFont font(double pointSize, bool bold = false);

enum class Symbology { automatic, code128 };

// The barcode's bars, with its digits under them, scaled into the box:
// EAN-13 for a valid 13-digit code (automatic), else Code 128. The code as
// text alone when it cannot be encoded. Returns whether bars were drawn.
bool paintBarcode(QPainter& painter, const QRectF& box, const std::string& code, Symbology symbology = Symbology::automatic);

QString faDigits(QString text);
// "1,250,000" grouped by three with the Persian separator and digits, then " تومان".
QString faMoney(double amount);
// Jalali "yyyy/mm/dd" of an ISO date ("2026-12-01T09:12:00Z"), Persian
// digits; empty when the text holds no date.
QString faDate(const std::string& iso);

} // namespace orvanta::devserver::pdf
