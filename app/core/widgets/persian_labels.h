#pragma once

#include "core/widgets/ui.h"

class QLabel;
class QWidget;

// Screens whose texts are Persian in every language read right to left in
// every language too: their labels start at the right edge.
namespace orvanta::ui {

QLabel* faLabel(const QString& text, TextStyle style, QWidget* parent = nullptr);
QLabel* faMutedLabel(const QString& text, TextStyle style = TextStyle::bodyMedium, QWidget* parent = nullptr);
// A Persian sentence that may open with a Latin word ("Hub URL و …"): laid
// out right to left whatever its first word (a right-to-left mark ahead).
QString rtlSentence(const QString& text);
// Latin text (an address, a key, a code) inside a Persian sentence: kept
// left to right as one piece (a left-to-right isolate).
QString ltrIsolate(const QString& text);
// Right to left for the widget and what it holds.
void rightToLeft(QWidget* widget);
// The same for an AppDialog, its title and error line at the right edge.
void rightToLeftDialog(QWidget* dialog);

} // namespace orvanta::ui
