#pragma once

#include "core/widgets/ui.h"

class QLabel;
class QWidget;

// Screens whose texts are Persian in every language read right to left in
// every language too: their labels start at the right edge.
namespace orvanta::ui {

QLabel* faLabel(const QString& text, TextStyle style, QWidget* parent = nullptr);
QLabel* faMutedLabel(const QString& text, TextStyle style = TextStyle::bodyMedium, QWidget* parent = nullptr);
// Right to left for the widget and what it holds.
void rightToLeft(QWidget* widget);
// The same for an AppDialog, its title and error line at the right edge.
void rightToLeftDialog(QWidget* dialog);

} // namespace orvanta::ui
