/*
 * Builders for the pieces of the order form: texts, alignment and digits that follow the app's
 * language, and inputs that come back with object name, hint and direction already set. The inputs
 * are created without a parent, so they belong to the caller until a layout that sits on a widget,
 * such as the one in field(), takes them in.
 */
#include "features/orders/order_form_fields.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orvanta::orders::order_form {

QString optionalHint()
{
    return QStringLiteral("اختیاری");
}

QString withUnit(const QString& label)
{
    return label + QStringLiteral(" (تومان)");
}

Qt::Alignment numberAlignment()
{
    // AlignAbsolute stops Qt from mirroring the side: in a right-to-left layout a plain AlignRight
    // would end up on the left.
    return AppFormatters::isFa() ? Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
}

QString screenDigits(const QString& number)
{
    return AppFormatters::isFa() ? AppFormatters::toFaDigits(number) : number;
}

QLabel* noteLabel(const QString& objectName, QWidget* parent)
{
    QLabel* label = ui::mutedLabel({}, ui::TextStyle::bodySmall, parent);
    label->setObjectName(objectName);
    label->hide();
    return label;
}

QWidget* field(QWidget* label, QWidget* input, QWidget* below)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(label);
    layout->addWidget(input);
    if (below)
        layout->addWidget(below);
    return box;
}

QWidget* field(const QString& label, QWidget* input, QWidget* below)
{
    return field(ui::fieldLabel(label), input, below);
}

QHBoxLayout* pair(QWidget* first, QWidget* second, Qt::Alignment alignment)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(first, 1, alignment);
    row->addWidget(second, 1, alignment);
    return row;
}

QLineEdit* lineEdit(const QString& objectName, const QString& hint, const QString& allowed)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    if (allowed.isEmpty()) {
        followTypedDirection(edit);
    } else {
        edit->setAlignment(numberAlignment());
        // The validator is a child of the edit and goes with it. It judges what is typed;
        // setText() from code isn't checked against the pattern.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), edit));
    }
    return edit;
}

QPlainTextEdit* textArea(const QString& objectName, const QString& hint)
{
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(objectName);
    followTypedDirection(edit);
    edit->setPlaceholderText(hint);
    edit->setTabChangesFocus(true);
    // Measured once from the current font: a line spacing of 20 gives 20 * 2 + 28 = 68 pixels.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 2 + 28);
    return edit;
}

QComboBox* comboBox(const QString& objectName)
{
    auto* combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The width follows 12 characters and not the longest entry, so a long name can't push the
    // form wider.
    combo->setMinimumContentsLength(12);
    return combo;
}

} // namespace orvanta::orders::order_form
