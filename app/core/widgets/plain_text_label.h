#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace orvanta {

// A wrapped label that never reads its text as rich text (names, notes and
// messages come from customers and the backend), in one of the theme's text
// styles ("titleSmall", "bodyMedium" …) when one is given.
QLabel* plainTextLabel(const QString& text, const char* textStyle = nullptr, QWidget* parent = nullptr);

} // namespace orvanta
