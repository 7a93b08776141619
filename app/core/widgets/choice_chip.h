#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QObject;
class QPushButton;
class QWidget;

// Chips of a filter row: exactly one of a row is selected, shown tonal with
// a tick; the others outlined. An action chip (outlined, with its icon) does
// something instead of choosing.
namespace orvanta::ui {

QPushButton* choiceChip(const QString& text, bool selected, QWidget* parent = nullptr);
void setChipSelected(QPushButton* chip, bool selected);
// A background of its own for a chip (a status's colour); an invalid colour
// goes back to the theme's.
void setChipTint(QPushButton* chip, const QColor& tint);
QPushButton* actionChip(const QString& text, const QString& icon, QWidget* parent = nullptr);
// An active filter with a delete button; a long text is cut (in full in its
// tooltip) so the button stays in reach. onDelete runs after the click
// returns, since it usually rebuilds the chip's row; not once owner is gone.
QWidget* removableChip(const QString& text, QObject* owner, std::function<void()> onDelete, QWidget* parent = nullptr);

} // namespace orvanta::ui
