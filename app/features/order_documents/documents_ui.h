#pragma once

#include "core/widgets/ui.h"

#include <QFrame>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Pieces the order documents' settings pages share.
namespace orvanta::order_documents::documents_ui {

// A choice chip: outlined, tonal while selected.
QPushButton* chip(const QString& text, QWidget* parent = nullptr);
void setChipSelected(QPushButton* chip, bool selected);
bool isChipSelected(const QPushButton* chip);

// A section heading inside a form.
QLabel* heading(const QString& text, QWidget* parent = nullptr);

// A switch with a muted line under it (the line may stay empty).
struct SwitchRow
{
    QWidget* widget;
    QCheckBox* check;
    QLabel* line;
};
SwitchRow switchRow(const QString& text, const QString& objectName, QWidget* parent);

// A text field with its label above, an optional unit after it, a muted line
// and an error line under it.
struct Field
{
    QWidget* widget;
    QLineEdit* edit;
    QLabel* line;
    QLabel* error;
};
struct FieldOptions
{
    QString hint;
    QString suffix;
    bool leftToRight = false;
    // Digits of any script and separators only.
    bool number = false;
};
Field field(const QString& label, const QString& objectName, QWidget* parent, FieldOptions options = {});
// Shows the message under the field and marks it; an empty message clears both.
void setFieldError(const Field& field, const QString& message);

// A rounded box in the given colours holding one plain text.
QFrame* infoBox(const QString& text, const QColor& background, const QColor& foreground, QWidget* parent = nullptr);

// The line a settings page shows over its form while nothing is stored yet
// (EditSession::setEmptyNote).
QLabel* emptyNote(QWidget* parent);

// The scrolling body of a settings page: the content inside a frame of at
// most 1280 wide with the page margins of the window's width class.
QWidget* scrollingPage(QWidget* content, const QString& objectName);

} // namespace orvanta::order_documents::documents_ui
