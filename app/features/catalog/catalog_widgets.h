#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

// Small pieces the catalog's sheets and the product list share.
namespace orvanta::catalog::catalog_ui {

// A small heading over a group of controls.
QLabel* sectionHeading(const QString& text, QWidget* parent = nullptr);
// A tinted box holding a message (a notice or an error).
QFrame* noticeBox(const QString& text, const QColor& background, const QColor& border, const QColor& foreground,
                  QWidget* parent = nullptr);

} // namespace orvanta::catalog::catalog_ui
