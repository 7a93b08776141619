/*
 * Supplies the small widgets the product editor is assembled from: a captioned input that can
 * judge and preview numbers, a row that switches between stacked and side by side, and helpers to
 * frame and discard cards. Typing in a number input passes a character filter first, and
 * product_form then decides whether the text reads as a number. An error first appears when a
 * caller runs check(), and later typing only updates it. The row picks its direction on resize, so
 * children may be added before or after it is shown.
 */
#include "features/catalog/product_form_fields.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/ui.h"
#include "features/catalog/product_form_logic.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace orvanta::catalog {

namespace {

// The patterns accept ASCII, Persian and Arabic-Indic digits, and the price also dots and both
// commas. They limit characters, not their order, so "1.2.3" gets through, and the star lets a
// field be emptied.
const QString priceChars = QStringLiteral("[0-9.,\u06F0-\u06F9\u0660-\u0669\u060C]*");
const QString stockChars = QStringLiteral("[0-9\u06F0-\u06F9\u0660-\u0669]*");

} // namespace

ProductNumberField::ProductNumberField(const QString& caption, Kind kind, const QString& objectName, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_edit(new QLineEdit(this))
    , m_error(ui::errorLabel({}, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* label = ui::faLabel(caption, ui::TextStyle::labelLarge, this);
    label->setBuddy(m_edit);
    layout->addWidget(label);
    m_edit->setObjectName(objectName);
    layout->addWidget(m_edit);
    if (kind != Kind::text) {
        m_edit->setInputMethodHints(Qt::ImhPreferNumbers);
        // A validator holds back typed and pasted text only. Text set from code goes past it, so
        // check() still has to judge the content.
        m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(kind == Kind::price ? priceChars : stockChars), m_edit));
    }
    if (kind == Kind::price) {
        m_hint = ui::faMutedLabel({}, ui::TextStyle::bodySmall, this);
        m_hint->setObjectName(objectName + QStringLiteral("Hint"));
        m_hint->hide();
        layout->addWidget(m_hint);
        connect(m_edit, &QLineEdit::textChanged, this, [this] { refreshHint(); });
    }
    m_error->setObjectName(objectName + QStringLiteral("Error"));
    layout->addWidget(m_error);
    if (kind != Kind::text) {
        connect(m_edit, &QLineEdit::textEdited, this, [this] {
            // Once the error clears, further typing does not bring it back until the next check().
            if (!m_error->text().isEmpty())
                check();
        });
    }
}

QString ProductNumberField::text() const
{
    return m_edit->text();
}

void ProductNumberField::setText(const QString& text)
{
    // Setting equal text would still move the cursor to the end and drop the undo history.
    if (m_edit->text() != text)
        m_edit->setText(text);
    m_error->clear();
    m_error->hide();
}

bool ProductNumberField::check()
{
    const bool bad = m_kind != Kind::text && product_form::unreadableNumber(m_edit->text());
    m_error->setText(bad ? QStringLiteral("عدد نامعتبر است.") : QString());
    m_error->setVisible(bad);
    return !bad;
}

void ProductNumberField::setLocked(bool locked, const QString& note)
{
    m_edit->setReadOnly(locked);
    m_edit->setToolTip(note);
}

// Connected for a price only, as m_hint is null for the other kinds. Blank, unreadable and zero
// amounts hide the hint.
void ProductNumberField::refreshHint()
{
    const auto value = product_form::parseNum(m_edit->text());
    const bool show = value && *value > 0;
    m_hint->setText(show ? AppFormatters::money(*value) : QString());
    m_hint->setVisible(show);
}

QFrame* productRowCard(QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setFrameShape(QFrame::StyledPanel);
    return card;
}

void discard(QWidget* widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

ResponsiveRow::ResponsiveRow(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
}

void ResponsiveRow::add(QWidget* child, Qt::Alignment sideBySide)
{
    // Remembered on the child because a stacked layout uses no alignment, and resizeEvent() needs
    // the value when the row turns wide.
    child->setProperty("sideBySideAlignment", int(sideBySide));
    m_layout->addWidget(child, 1, m_layout->direction() == QBoxLayout::TopToBottom ? Qt::Alignment() : sideBySide);
}

void ResponsiveRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Measured on the window and not on the row, so a narrow row in a wide window still goes side
    // by side.
    const QWidget* root = AppBreakpoints::rootWindow(this);
    const bool wide = AppBreakpoints::isExpanded(root ? root->width() : width());
    const auto direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Resizes come in quick succession, so the layout is touched only when the direction really
    // changes.
    if (m_layout->direction() == direction)
        return;
    m_layout->setDirection(direction);
    m_layout->setSpacing(wide ? 16 : 12);
    for (int i = 0; i < m_layout->count(); ++i) {
        QWidget* child = m_layout->itemAt(i)->widget();
        m_layout->setAlignment(child, wide ? Qt::Alignment(child->property("sideBySideAlignment").toInt()) : Qt::Alignment());
    }
}

} // namespace orvanta::catalog
