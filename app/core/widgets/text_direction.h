#pragma once

#include <QString>

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace orvanta {

// The direction of a text by its first strong character (a letter of a
// right-to-left or a left-to-right script) outside the isolates it holds;
// nothing when it has none (digits, punctuation, empty).
std::optional<Qt::LayoutDirection> typedDirection(const QString& text);

// Fields of user or customer text lay out by what is typed in them: Persian
// from the right with the caret on the right, Latin from the left, whatever
// the app's language; a field without letters follows its widget. A line
// edit does this itself unless given an absolute alignment, which this
// removes; a plain text edit needs its document told on every change.
void followTypedDirection(QLineEdit* edit);
void followTypedDirection(QPlainTextEdit* edit);

} // namespace orvanta
