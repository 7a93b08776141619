#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace orvanta::catalog {

// A notice of the import pages: an icon of 20 and a small text on a tinted
// box with rounded corners.
QWidget* importNotice(const QString& icon, const QString& text, const QColor& background, const QColor& foreground,
                      QWidget* parent = nullptr);

// A colour at a share of its opacity, for a style sheet.
QString cssColour(const QColor& colour, qreal opacity = 1.0);

// A results header: a title and, at its end, a text button ("پاک (n)") whose
// room stays while it is hidden, so the rows below do not move under the pointer.
QHBoxLayout* resultsHeaderRow(QLabel*& title, QPushButton*& clear, QWidget* parent);

// A picture covering a square of `side` with corners of 8; without one, the
// placeholder colour and, when given, an icon in the middle.
QPixmap roundedCover(const QImage& image, int side, qreal dpr, const QColor& placeholder, const QString& icon = {});

} // namespace orvanta::catalog
