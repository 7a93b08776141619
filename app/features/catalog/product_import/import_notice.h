#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace orvanta::catalog {

// A notice of the import pages: an icon of 20 and a small text on a tinted
// box with rounded corners.
QWidget* importNotice(const QString& icon, const QString& text, const QColor& background, const QColor& foreground,
                      QWidget* parent = nullptr);

// A colour at a share of its opacity, for a style sheet.
QString cssColour(const QColor& colour, qreal opacity = 1.0);

} // namespace orvanta::catalog
