/*
 * Builds the small widgets the settings pages share: chips, headings, switch rows, labelled text
 * fields, coloured boxes and the scrolling page body. Most functions assemble a widget and set
 * object names on the parts a caller may need to find. The composite ones return a struct of plain
 * pointers whose parts are children of its `widget`, so they stay valid only as long as that
 * widget lives. Looks that change at run time, a selected chip or a field in error, are kept as
 * dynamic properties, and the widget is repolished after each change so that the style rules see
 * them.
 */
#include "features/order_documents/documents_ui.h"
#include "core/widgets/page_scroll_area.h"

#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/width_class_watcher.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvanta::order_documents::documents_ui {

QPushButton* chip(const QString& text, QWidget* parent)
{
    QPushButton* b = ui::button(text, ui::ButtonKind::outlined, {}, parent);
    b->setProperty("chipSelected", false);
    return b;
}

// Selection is stored in the chip's own property, with no list kept elsewhere. Returning early
// when nothing changes spares the repolish, which matters because the settings page calls this for
// each chip on every keystroke in a size field.
void setChipSelected(QPushButton* chip, bool selected)
{
    if (isChipSelected(chip) == selected)
        return;
    chip->setProperty("chipSelected", selected);
    chip->setProperty("variant", selected ? QStringLiteral("tonal") : QStringLiteral("outlined"));
    chip->setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    ui::repolish(chip);
}

bool isChipSelected(const QPushButton* chip)
{
    return chip->property("chipSelected").toBool();
}

QLabel* heading(const QString& text, QWidget* parent)
{
    return ui::label(text, ui::TextStyle::titleMedium, parent);
}

SwitchRow switchRow(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* check = new QCheckBox(text, widget);
    check->setObjectName(objectName);
    column->addWidget(check);
    QLabel* line = ui::mutedLabel({}, ui::TextStyle::bodySmall, widget);
    line->setObjectName(objectName + QStringLiteral("Line"));
    column->addWidget(line);
    return {widget, check, line};
}

Field field(const QString& label, const QString& objectName, QWidget* parent, FieldOptions options)
{
    auto* widget = new QWidget(parent);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(ui::fieldLabel(label, widget));

    auto* edit = new QLineEdit(widget);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(options.hint);
    if (options.leftToRight || options.number)
        edit->setLayoutDirection(Qt::LeftToRight);
    else
        followTypedDirection(edit);
    // The pattern ends in a star, so an empty field stays acceptable, while a sign or a decimal
    // point cannot be typed: "1,250" goes in whole, "12.5" loses its dot. A validator restrains
    // typing, not setText, so text set by code can still hold something else.
    if (options.number) {
        // Digits of any script and thousands separators; parsed after they become ASCII.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9\u06F0-\u06F9\u0660-\u0669,\u066C]*")), edit));
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    if (options.suffix.isEmpty()) {
        column->addWidget(edit);
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(edit, 1);
        row->addWidget(ui::mutedLabel(options.suffix, ui::TextStyle::bodyMedium, widget));
        column->addLayout(row);
    }
    QLabel* line = ui::mutedLabel({}, ui::TextStyle::bodySmall, widget);
    line->setObjectName(objectName + QStringLiteral("Line"));
    // Hidden while empty, so the layout gives it no room. Setting its text does not show it; a
    // caller has to do both.
    line->hide();
    column->addWidget(line);
    QLabel* error = ui::errorLabel({}, widget);
    error->setObjectName(objectName + QStringLiteral("Error"));
    column->addWidget(error);
    return {widget, edit, line, error};
}

// Text, visibility and the "error" property are set together so they cannot disagree. A property
// change alone does not make Qt evaluate the style sheet again, hence the repolish.
void setFieldError(const Field& field, const QString& message)
{
    field.error->setText(message);
    field.error->setVisible(!message.isEmpty());
    field.edit->setProperty("error", !message.isEmpty());
    ui::repolish(field.edit);
}

QFrame* infoBox(const QString& text, const QColor& background, const QColor& foreground, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("infoBox"));
    // The rules are tied to the object name, so the background does not spread to child widgets.
    // HexArgb writes the alpha first, "#80FF0000" for a half transparent red, and so keeps
    // translucent colours.
    box->setStyleSheet(QStringLiteral("QFrame#infoBox { background-color: %1; border-radius: 12px; }"
                                      "QFrame#infoBox QLabel { color: %2; background: transparent; }")
                           .arg(background.name(QColor::HexArgb), foreground.name(QColor::HexArgb)));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    QLabel* label = ui::label(text, ui::TextStyle::bodyMedium, box);
    label->setObjectName(QStringLiteral("infoBoxText"));
    layout->addWidget(label);
    return box;
}

QLabel* emptyNote(QWidget* parent)
{
    QLabel* note = ui::mutedLabel(QStringLiteral("هنوز چیزی اینجا ذخیره نشده؛ فرم با مقدارهای پیش\u200Cفرض شروع می\u200Cشود."),
                                  ui::TextStyle::bodySmall, parent);
    note->setObjectName(QStringLiteral("startsEmptyNote"));
    note->setWordWrap(true);
    return note;
}

QWidget* scrollingPage(QWidget* content, const QString& objectName)
{
    auto* padded = new QWidget;
    auto* layout = new QVBoxLayout(padded);
    layout->addWidget(content);
    layout->addStretch(1);
    PageScrollArea* scroll = scrollingBody(padded);
    scroll->setObjectName(objectName);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The margins depend on the width class, so they are set again whenever the watcher reports a
    // change. The direct call to pad() below gives the first margins without waiting for such a
    // signal.
    auto* watcher = new WidthClassWatcher(scroll);
    const auto pad = [layout, padded] { layout->setContentsMargins(AppSpacing::pagePadding(padded)); };
    QObject::connect(watcher, &WidthClassWatcher::changed, scroll, pad);
    pad();
    return scroll;
}

} // namespace orvanta::order_documents::documents_ui
