#pragma once

#include <QString>
#include <Qt>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The manual order form's fields, as every section of it builds them.
namespace orvanta::orders::order_form {

// The hint of a field that may stay empty.
QString optionalHint();
// A label of an amount: every amount of the form is in Toman.
QString withUnit(const QString& label);
// Number fields of a Persian screen read from the right.
Qt::Alignment numberAlignment();
// What the form writes into a number field itself, in the screen's digits
// (what the user types is read in any digits).
QString screenDigits(const QString& number);

// A dimmed note under a field, hidden until it has something to say.
QLabel* noteLabel(const QString& objectName, QWidget* parent);
// A label above its field (and what goes below it), as one block of the form.
QWidget* field(QWidget* label, QWidget* input, QWidget* below = nullptr);
QWidget* field(const QString& label, QWidget* input, QWidget* below = nullptr);
// Two blocks side by side.
QHBoxLayout* pair(QWidget* first, QWidget* second, Qt::Alignment alignment = {});

// A field that takes only the characters of `allowed` holds a number; any
// other follows the direction of what is typed in it.
QLineEdit* lineEdit(const QString& objectName, const QString& hint, const QString& allowed = {});
// Two lines of text; longer notes scroll.
QPlainTextEdit* textArea(const QString& objectName, const QString& hint);
QComboBox* comboBox(const QString& objectName);

} // namespace orvanta::orders::order_form
