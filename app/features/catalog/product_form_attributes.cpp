// The product editor's attribute rows: name, values, and whether a row
// makes variants.
#include "features/catalog/product_form_page.h"

#include "core/widgets/edit_session.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "features/catalog/product_form_fields.h"
#include "features/catalog/product_form_rows.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

namespace orvanta::catalog {

// Must run before addAttributeRow() or setAttributeRows(), because both put their cards into the
// m_attributeRowsLayout made here. The subtitle label and the row layout start out empty.
QWidget* ProductFormPage::buildAttributesCard()
{
    m_attributesCard = new ui::SectionCard(QStringLiteral("ویژگی‌ها"));
    m_attributesSubtitle = ui::faMutedLabel({}, ui::TextStyle::bodySmall, m_attributesCard);
    m_attributesCard->content()->addWidget(m_attributesSubtitle);
    m_attributeRowsLayout = new QVBoxLayout;
    m_attributeRowsLayout->setSpacing(8);
    m_attributesCard->content()->addLayout(m_attributeRowsLayout);
    QPushButton* add = ui::button(QStringLiteral("افزودن ویژگی"), ui::ButtonKind::outlined, QStringLiteral("add"), m_attributesCard);
    add->setObjectName(QStringLiteral("addAttributeButton"));
    connect(add, &QPushButton::clicked, this, [this] {
        // A new row starts with its variant box ticked only when the product type is "variable".
        // Filling a row from code emits neither textEdited nor clicked, so the edit has to be
        // noted by hand after this call.
        addAttributeRow({{}, {}, m_type == QLatin1String("variable")});
        m_form->noteEdited(QStringLiteral("attributes"));
    });
    m_attributesCard->content()->addWidget(add, 0, Qt::AlignLeading);
    return m_attributesCard;
}

// Builds the widgets of one row and keeps them in a heap record that m_attrRows owns through a raw
// pointer. removeAttributeRow() and setAttributeRows() delete the record, while the card goes
// separately through discard(). List order and layout order stay the same because both append.
void ProductFormPage::addAttributeRow(const product_form::AttrRow& row)
{
    auto* widgets = new AttrRowWidgets;
    widgets->card = productRowCard();
    widgets->card->setObjectName(QStringLiteral("attributeRow"));
    auto* layout = new QVBoxLayout(widgets->card);
    auto* top = new QHBoxLayout;
    auto* nameBox = new QVBoxLayout;
    nameBox->addWidget(ui::faLabel(QStringLiteral("نام ویژگی"), ui::TextStyle::labelLarge, widgets->card));
    widgets->name = new QLineEdit(row.name, widgets->card);
    widgets->name->setObjectName(QStringLiteral("attributeName"));
    followTypedDirection(widgets->name);
    nameBox->addWidget(widgets->name);
    top->addLayout(nameBox, 1);
    widgets->remove = ui::iconButton(QStringLiteral("delete"), QStringLiteral("حذف ویژگی"), widgets->card);
    widgets->remove->setObjectName(QStringLiteral("removeAttributeButton"));
    top->addWidget(widgets->remove, 0, Qt::AlignBottom);
    layout->addLayout(top);
    layout->addWidget(ui::faLabel(QStringLiteral("مقادیر (با ویرگول)"), ui::TextStyle::labelLarge, widgets->card));
    widgets->options = new QLineEdit(row.options, widgets->card);
    widgets->options->setObjectName(QStringLiteral("attributeOptions"));
    widgets->options->setPlaceholderText(QStringLiteral("مثلاً قرمز, آبی"));
    followTypedDirection(widgets->options);
    layout->addWidget(widgets->options);
    widgets->used = new QCheckBox(QStringLiteral("استفاده برای وریانت"), widgets->card);
    widgets->used->setObjectName(QStringLiteral("attributeUsed"));
    widgets->used->setChecked(row.usedForVariations);
    layout->addWidget(widgets->used);
    // Hidden, the box keeps its tick, and attributeRows() still reports it for a product that is
    // not "variable".
    widgets->used->setVisible(m_type == QLatin1String("variable"));

    // textChanged and toggled also fire when code changes a value, so they drive the variant
    // rebuild. textEdited and clicked below fire for the user alone, so only those mark the form
    // as edited. All are connected after the first values are set, so filling the row triggers
    // none of them.
    connect(widgets->name, &QLineEdit::textChanged, this, [this] { onAttributesEdited(); });
    connect(widgets->options, &QLineEdit::textChanged, this, [this] { onAttributesEdited(); });
    connect(widgets->used, &QCheckBox::toggled, this, [this] { onAttributesEdited(); });
    for (QLineEdit* field : {widgets->name, widgets->options})
        connect(field, &QLineEdit::textEdited, this, [this] { m_form->noteEdited(QStringLiteral("attributes")); });
    connect(widgets->used, &QCheckBox::clicked, this, [this] { m_form->noteEdited(QStringLiteral("attributes")); });
    // The position is looked up at the click, since an earlier removal shifts it: with three rows,
    // removing row 0 turns row 2 into row 1. A row that is not found gives -1, which
    // removeAttributeRow() ignores.
    connect(widgets->remove, &QToolButton::clicked, this, [this, widgets] { removeAttributeRow(int(m_attrRows.indexOf(widgets))); });
    m_attrRows.append(widgets);
    m_attributeRowsLayout->addWidget(widgets->card);
    refreshAttributeButtons();
    onAttributesEdited();
}

void ProductFormPage::removeAttributeRow(int index)
{
    // The last remaining row cannot be removed this way, which matches its disabled button.
    if (index < 0 || index >= m_attrRows.size() || m_attrRows.size() <= 1)
        return;
    AttrRowWidgets* row = m_attrRows.takeAt(index);
    discard(row->card);
    delete row;
    refreshAttributeButtons();
    onAttributesEdited();
    m_form->noteEdited(QStringLiteral("attributes"));
}

void ProductFormPage::refreshAttributeButtons()
{
    for (AttrRowWidgets* row : m_attrRows)
        row->remove->setEnabled(m_attrRows.size() > 1);
}

QList<product_form::AttrRow> ProductFormPage::attributeRows() const
{
    QList<product_form::AttrRow> rows;
    for (const AttrRowWidgets* row : m_attrRows)
        rows.append({row->name->text(), row->options->text(), row->used->isChecked()});
    return rows;
}

// Unlike removeAttributeRow(), this does not note an edit, and an empty list leaves the card with
// no rows at all.
void ProductFormPage::setAttributeRows(const QList<product_form::AttrRow>& rows)
{
    // Quiet while the rows are replaced: one rebuild at the end.
    const bool wasBuilt = m_frameBuilt;
    m_frameBuilt = false;
    for (AttrRowWidgets* row : m_attrRows) {
        discard(row->card);
        delete row;
    }
    m_attrRows.clear();
    for (const product_form::AttrRow& row : rows)
        addAttributeRow(row);
    // Puts back the saved value instead of true, so a call made before the page is built stays
    // quiet and the next line does nothing.
    m_frameBuilt = wasBuilt;
    onAttributesEdited();
}

void ProductFormPage::onAttributesEdited()
{
    if (!m_frameBuilt)
        return;
    // Only a product without an id and of type "variable" derives its variants from these rows.
    // For a stored product, editing them rebuilds nothing here.
    if (!m_id && m_type == QLatin1String("variable"))
        rebuildCreateVariants();
}

} // namespace orvanta::catalog
