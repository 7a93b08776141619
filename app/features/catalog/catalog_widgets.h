#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QFrame;
class QObject;
class QLabel;
class QPushButton;
class QWidget;

// Small pieces the catalog's sheets and the product list share.
namespace orvanta::catalog_ui {

// A choice chip: checkable, tonal with a check mark when selected, outlined otherwise.
QPushButton* choiceChip(const QString& text, bool selected, QWidget* parent = nullptr);
// Restyles a choice chip after its state changed.
void setChipSelected(QPushButton* chip, bool selected);
// A small heading over a group of controls.
QLabel* sectionHeading(const QString& text, QWidget* parent = nullptr);
// A tinted box holding a message (a notice or an error).
QFrame* noticeBox(const QString& text, const QColor& background, const QColor& border, const QColor& foreground,
                  QWidget* parent = nullptr);
// An active filter's chip with its delete button; the deletion runs after
// the click returns (the chip goes with the change), while owner lives.
QWidget* filterChip(const QString& text, QObject* owner, std::function<void()> onDelete, QWidget* parent = nullptr);

} // namespace orvanta::catalog_ui
