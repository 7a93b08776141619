#pragma once

#include <QString>

class QPushButton;
class QWidget;

// Chips of a filter row: exactly one of a row is selected, shown tonal with
// a tick; the others outlined. An action chip (outlined, with its icon) does
// something instead of choosing.
namespace orvanta::ui {

QPushButton* choiceChip(const QString& text, bool selected, QWidget* parent = nullptr);
void setChipSelected(QPushButton* chip, bool selected);
QPushButton* actionChip(const QString& text, const QString& icon, QWidget* parent = nullptr);

} // namespace orvanta::ui
