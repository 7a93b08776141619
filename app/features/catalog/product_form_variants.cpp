// The product editor's attribute rows, the variant matrix of a new variable
// product, the simple-product fields and the variants of a stored product.
#include "features/catalog/product_form_page.h"

#include "core/extensions/app_context.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/routes.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "features/catalog/barcode_print_item.h"
#include "features/catalog/product_form_fields.h"
#include "features/catalog/product_form_rows.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVariantMap>

namespace orvanta {

using namespace product_form;

namespace {

Json orNull(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? Json() : Json(trimmed.toStdString());
}

Json numberOr(const QString& text, Json fallback)
{
    auto value = parseNumJson(text);
    return value ? *value : fallback;
}

QFrame* rowCard(QWidget* parent = nullptr)
{
    auto* card = new QFrame(parent);
    card->setFrameShape(QFrame::StyledPanel);
    return card;
}

// The barcode a lookup hit carries, or empty.
QString scannedBarcode(const QVariant& hit)
{
    return hit.toMap().value(QStringLiteral("variant")).toMap().value(QStringLiteral("barcode")).toString().trimmed();
}

} // namespace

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
    connect(add, &QPushButton::clicked, this, [this] { addAttributeRow({{}, {}, m_type == QLatin1String("variable")}); });
    m_attributesCard->content()->addWidget(add, 0, Qt::AlignLeading);
    return m_attributesCard;
}

void ProductFormPage::addAttributeRow(const AttrRow& row)
{
    auto* widgets = new AttrRowWidgets;
    widgets->card = rowCard();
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
    widgets->used->setVisible(m_type == QLatin1String("variable"));

    connect(widgets->name, &QLineEdit::textChanged, this, [this] { onAttributesEdited(); });
    connect(widgets->options, &QLineEdit::textChanged, this, [this] { onAttributesEdited(); });
    connect(widgets->used, &QCheckBox::toggled, this, [this] { onAttributesEdited(); });
    connect(widgets->remove, &QToolButton::clicked, this, [this, widgets] { removeAttributeRow(int(m_attrRows.indexOf(widgets))); });
    m_attrRows.append(widgets);
    m_attributeRowsLayout->addWidget(widgets->card);
    refreshAttributeButtons();
    onAttributesEdited();
}

void ProductFormPage::removeAttributeRow(int index)
{
    if (index < 0 || index >= m_attrRows.size() || m_attrRows.size() <= 1)
        return;
    AttrRowWidgets* row = m_attrRows.takeAt(index);
    discard(row->card);
    delete row;
    refreshAttributeButtons();
    onAttributesEdited();
}

void ProductFormPage::refreshAttributeButtons()
{
    for (AttrRowWidgets* row : m_attrRows)
        row->remove->setEnabled(m_attrRows.size() > 1);
}

QList<AttrRow> ProductFormPage::attributeRows() const
{
    QList<AttrRow> rows;
    for (const AttrRowWidgets* row : m_attrRows)
        rows.append({row->name->text(), row->options->text(), row->used->isChecked()});
    return rows;
}

void ProductFormPage::setAttributeRows(const QList<AttrRow>& rows)
{
    // Quiet while the rows are replaced: one rebuild at the end.
    const bool wasBuilt = m_frameBuilt;
    m_frameBuilt = false;
    for (AttrRowWidgets* row : m_attrRows) {
        discard(row->card);
        delete row;
    }
    m_attrRows.clear();
    for (const AttrRow& row : rows)
        addAttributeRow(row);
    m_frameBuilt = wasBuilt;
    onAttributesEdited();
}

void ProductFormPage::onAttributesEdited()
{
    if (!m_frameBuilt)
        return;
    if (!m_id && m_type == QLatin1String("variable"))
        rebuildCreateVariants();
}

QWidget* ProductFormPage::buildPricingCard()
{
    m_pricingCard = new ui::SectionCard(QStringLiteral("قیمت، تخفیف و موجودی"));
    m_simpleFields = new QWidget(m_pricingCard);
    m_simpleFields->setObjectName(QStringLiteral("simpleFields"));
    auto* simple = new QVBoxLayout(m_simpleFields);
    simple->setContentsMargins(0, 0, 0, 0);
    using Kind = ProductNumberField::Kind;
    m_price = new ProductNumberField(QStringLiteral("قیمت فروش (تومان)"), Kind::price, QStringLiteral("priceField"));
    m_price->setText(QStringLiteral("0"));
    m_compareAt = new ProductNumberField(QStringLiteral("قیمت قبل تخفیف"), Kind::price, QStringLiteral("compareAtField"));
    m_stock = new ProductNumberField(QStringLiteral("موجودی"), Kind::stock, QStringLiteral("stockField"));
    m_stock->setText(QStringLiteral("0"));
    m_sku = new ProductNumberField(QStringLiteral("کد SKU"), Kind::text, QStringLiteral("skuField"));
    m_barcode = new ProductNumberField(QStringLiteral("بارکد کالا"), Kind::text, QStringLiteral("barcodeField"));
    m_barcode->edit()->setPlaceholderText(QStringLiteral("کد بارکد محصول"));
    auto* first = new ResponsiveRow(m_simpleFields);
    first->add(m_price);
    first->add(m_compareAt);
    auto* second = new ResponsiveRow(m_simpleFields);
    second->add(m_stock);
    second->add(m_sku);
    auto* third = new QWidget(m_simpleFields);
    auto* thirdLayout = new QHBoxLayout(third);
    thirdLayout->setContentsMargins(0, 0, 0, 0);
    thirdLayout->addWidget(m_barcode, 1);
    m_scanSimple = ui::iconButton(QStringLiteral("qr_code_scanner"), QStringLiteral("اسکن بارکد با دوربین"), third);
    m_scanSimple->setObjectName(QStringLiteral("scanBarcodeButton"));
    m_scanSimple->setVisible(Routes::has(RouteId::barcodeLookup));
    connect(m_scanSimple, &QToolButton::clicked, this, [this] {
        launch(this, [](ProductFormPage* page) -> OwnedTask<> {
            RouteArgs args;
            args.session = &page->m_session;
            args.context = page;
            const QString code = scannedBarcode(co_await Routes::open(RouteId::barcodeLookup, args));
            if (!code.isEmpty())
                page->m_barcode->setText(code);
        }(this));
    });
    thirdLayout->addWidget(m_scanSimple, 0, Qt::AlignVCenter);
    simple->addWidget(first);
    simple->addWidget(second);
    simple->addWidget(third);
    m_pricingCard->content()->addWidget(m_simpleFields);

    m_createVariantsBox = new QWidget(m_pricingCard);
    m_createVariantsBox->setObjectName(QStringLiteral("createVariants"));
    auto* create = new QVBoxLayout(m_createVariantsBox);
    create->setContentsMargins(0, 0, 0, 0);
    create->addWidget(ui::faLabel(QStringLiteral("وریانت‌ها"), ui::TextStyle::titleSmall, m_createVariantsBox));
    m_createVariantsNote = ui::faMutedLabel(QStringLiteral("ویژگی‌های «برای وریانت» را پر کنید تا ترکیب‌ها ساخته شوند."),
                                            ui::TextStyle::bodyMedium, m_createVariantsBox);
    m_createVariantsNote->setObjectName(QStringLiteral("createVariantsNote"));
    create->addWidget(m_createVariantsNote);
    m_matrixError = ui::errorLabel({}, m_createVariantsBox);
    m_matrixError->setObjectName(QStringLiteral("matrixError"));
    create->addWidget(m_matrixError);
    m_createVariantsLayout = new QVBoxLayout;
    create->addLayout(m_createVariantsLayout);
    m_pricingCard->content()->addWidget(m_createVariantsBox);

    m_editVariantsBox = new QWidget(m_pricingCard);
    m_editVariantsBox->setObjectName(QStringLiteral("editVariants"));
    m_editVariantsLayout = new QVBoxLayout(m_editVariantsBox);
    m_editVariantsLayout->setContentsMargins(0, 0, 0, 0);
    m_pricingCard->content()->addWidget(m_editVariantsBox);
    return m_pricingCard;
}

void ProductFormPage::refreshPricing()
{
    const bool variable = m_type == QLatin1String("variable");
    m_pricingCard->titleLabel()->setText(variable ? QStringLiteral("وریانت‌ها، تخفیف و موجودی") : QStringLiteral("قیمت، تخفیف و موجودی"));
    m_attributesSubtitle->setText(variable ? QStringLiteral("ویژگی‌های وریانت‌ساز را مشخص کنید؛ بقیه فقط نمایشی‌اند.")
                                           : QStringLiteral("ویژگی‌های نمایشی محصول (مثل جنس، برند)."));
    for (AttrRowWidgets* row : m_attrRows)
        row->used->setVisible(variable);
    const bool editing = m_id.has_value();
    const bool simpleFields = (!editing && !variable) || (editing && !variable && !m_editRows.isEmpty());
    m_simpleFields->setVisible(simpleFields);
    m_createVariantsBox->setVisible(!editing && variable);
    m_editVariantsBox->setVisible(editing && !simpleFields);
    m_createVariantsNote->setVisible(m_createRowsShown == 0 && m_matrixError->text().isEmpty());
    if (m_addVariant)
        m_addVariant->setVisible(variable);
}

void ProductFormPage::clearCreateVariants()
{
    for (int i = 0; i < m_createRows.size(); ++i)
        m_createRows[i]->card->hide();
    m_createRowsShown = 0;
    m_matrixError->clear();
    m_matrixError->hide();
    if (m_createVariantsNote)
        m_createVariantsNote->setVisible(true);
}

void ProductFormPage::rebuildCreateVariants()
{
    // What was typed survives by combination key.
    QHash<QString, CreateVariantSeed> typed;
    for (int i = 0; i < m_createRowsShown; ++i) {
        const CreateVariantRow* row = m_createRows[i];
        typed.insert(row->key, {row->combo, row->price->text(), row->compareAt->text(), row->stock->text()});
    }
    const Matrix matrix = matrixOf(attributeRows());
    m_matrixError->setText(matrix.error);
    m_matrixError->setVisible(!matrix.error.isEmpty());
    const QString defaultPrice = m_price->text().trimmed().isEmpty() ? QStringLiteral("0") : m_price->text();
    const QString defaultStock = m_stock->text().trimmed().isEmpty() ? QStringLiteral("0") : m_stock->text();
    QList<CreateVariantSeed> seeds;
    seeds.reserve(matrix.combos.size());
    for (const Combo& combo : matrix.combos) {
        const auto found = typed.constFind(comboKey(combo));
        if (found != typed.constEnd())
            seeds.append({combo, found->price, found->compareAt, found->stock});
        else
            seeds.append({combo, defaultPrice, QString(), defaultStock});
    }
    showCreateVariants(seeds);
}

void ProductFormPage::showCreateVariants(const QList<CreateVariantSeed>& seeds)
{
    using Kind = ProductNumberField::Kind;
    // Reuse the row widgets: a keystroke in an attribute renames, it does not rebuild.
    while (m_createRows.size() < seeds.size()) {
        auto* row = new CreateVariantRow;
        row->card = rowCard(m_createVariantsBox);
        row->card->setObjectName(QStringLiteral("createVariantRow"));
        auto* layout = new QVBoxLayout(row->card);
        row->title = ui::label({}, ui::TextStyle::titleSmall, row->card);
        row->title->setObjectName(QStringLiteral("createVariantTitle"));
        layout->addWidget(row->title);
        auto* fields = new ResponsiveRow(row->card);
        row->price = new ProductNumberField(QStringLiteral("قیمت فروش"), Kind::price, QStringLiteral("variantPrice"));
        row->compareAt = new ProductNumberField(QStringLiteral("قبل تخفیف"), Kind::price, QStringLiteral("variantCompareAt"));
        row->stock = new ProductNumberField(QStringLiteral("موجودی"), Kind::stock, QStringLiteral("variantStock"));
        fields->add(row->price);
        fields->add(row->compareAt);
        fields->add(row->stock);
        layout->addWidget(fields);
        m_createVariantsLayout->addWidget(row->card);
        m_createRows.append(row);
    }
    for (int i = 0; i < seeds.size(); ++i) {
        CreateVariantRow* row = m_createRows[i];
        const CreateVariantSeed& seed = seeds[i];
        row->combo = seed.combo;
        row->key = comboKey(seed.combo);
        const QString label = comboLabel(seed.combo);
        row->title->setText(label.isEmpty() ? QStringLiteral("وریانت") : label);
        row->price->setText(seed.price);
        row->compareAt->setText(seed.compareAt);
        row->stock->setText(seed.stock);
        if (i >= m_createRowsShown)
            row->card->show();
    }
    for (int i = int(seeds.size()); i < m_createRowsShown; ++i)
        m_createRows[i]->card->hide();
    m_createRowsShown = int(seeds.size());
    m_createVariantsNote->setVisible(m_createRowsShown == 0 && m_matrixError->text().isEmpty());
}

QStringList ProductFormPage::createVariantLabels() const
{
    QStringList labels;
    for (int i = 0; i < m_createRowsShown; ++i)
        labels << m_createRows[i]->title->text();
    return labels;
}

Json ProductFormPage::createVariantsPayload() const
{
    Json variants = Json::array();
    for (int i = 0; i < m_createRowsShown; ++i) {
        const CreateVariantRow* row = m_createRows[i];
        Json attributes = Json::object();
        for (const auto& [name, value] : row->combo)
            attributes[name.toStdString()] = value.toStdString();
        Json variant;
        variant["sku"] = variantSku(row->combo).toStdString();
        variant["barcode"] = nullptr;
        variant["price"] = numberOr(row->price->text(), 0);
        variant["compare_at_price"] = numberOr(row->compareAt->text(), Json());
        variant["attributes"] = attributes;
        variant["stock"] = Json{{"on_hand", parseStock(row->stock->text())}};
        variants.push_back(variant);
    }
    return variants;
}

bool ProductFormPage::checkCreateRows()
{
    bool fine = true;
    for (int i = 0; i < m_createRowsShown; ++i) {
        CreateVariantRow* row = m_createRows[i];
        for (ProductNumberField* field : {row->price, row->compareAt, row->stock})
            fine = field->check() && fine;
    }
    return fine;
}

void ProductFormPage::rebuildEditRows(const Json& variants, bool keepEdits)
{
    struct Typed
    {
        QString price, compareAt, stock, barcode;
        bool price_, compareAt_, stock_, barcode_;
    };
    QHash<qint64, Typed> typed;
    if (keepEdits) {
        for (const EditVariantRow* row : m_editRows) {
            typed.insert(row->id, {row->price->text(), row->compareAt->text(), row->stock->text(), row->barcode->text(),
                                   row->price->text() != row->loadedPrice, row->compareAt->text() != row->loadedCompareAt,
                                   row->stock->text() != row->loadedStock, row->barcode->text() != row->loadedBarcode});
        }
    }
    for (EditVariantRow* row : m_editRows) {
        discard(row->card);
        delete row;
    }
    m_editRows.clear();
    while (QLayoutItem* item = m_editVariantsLayout->takeAt(0)) {
        if (item->widget() && item->widget()->objectName() != QLatin1String("editVariantCard"))
            discard(item->widget());
        delete item;
    }
    m_addVariant = nullptr;
    using Kind = ProductNumberField::Kind;
    for (const Json& variant : variants) {
        const auto id = json::integer(json::field(variant, "id"));
        if (!variant.is_object() || !id)
            continue;
        auto* row = new EditVariantRow;
        row->id = *id;
        row->label = variantLabel(variant);
        if (variant.contains("sku") && variant["sku"].is_string())
            row->sku = json::text(variant["sku"]);
        row->status = json::text(variant, "status").isEmpty() ? QStringLiteral("active") : json::text(variant, "status");
        row->loadedPrice = json::field(variant, "price").is_null() ? QStringLiteral("0") : json::text(variant, "price");
        row->loadedCompareAt = json::text(variant, "compare_at_price");
        row->loadedStock = QString::number(onHandFromVariant(variant));
        row->loadedBarcode = json::text(variant, "barcode");
        row->stockLocked = stockedInSeveralWarehouses(variant);

        row->card = rowCard(m_editVariantsBox);
        row->card->setObjectName(QStringLiteral("editVariantCard"));
        row->card->setProperty("inactive", row->inactive());
        if (row->inactive()) {
            // Over the card's own fill, which a background role cannot change.
            QColor tint = AppContext::of(row->card).colors().surfaceContainerHighest;
            tint.setAlphaF(0.5f);
            row->card->setStyleSheet(QStringLiteral("QFrame#editVariantCard { background-color: %1; }").arg(tint.name(QColor::HexArgb)));
        }
        auto* layout = new QVBoxLayout(row->card);
        auto* header = new QHBoxLayout;
        header->addWidget(ui::label(row->label, ui::TextStyle::titleSmall, row->card), 1);
        if (Routes::has(RouteId::barcodeLabels)) {
            QToolButton* print = ui::iconButton(QStringLiteral("print"), QStringLiteral("چاپ بارکد"), row->card);
            print->setObjectName(QStringLiteral("printVariantButton"));
            connect(print, &QToolButton::clicked, this, [this, id = row->id] {
                for (int i = 0; i < m_editRows.size(); ++i) {
                    if (m_editRows[i]->id != id)
                        continue;
                    const EditVariantRow* r = m_editRows[i];
                    BarcodePrintItem item;
                    item.variantId = r->id;
                    item.productName = m_name->text().trimmed().isEmpty() ? QStringLiteral("کالا") : m_name->text().trimmed();
                    item.variantLabel = r->label;
                    item.barcode = r->barcode->text().trimmed();
                    item.sku = r->sku.value_or(QString());
                    item.price = parseNum(r->price->text()).value_or(0);
                    item.stock = parseStock(r->stock->text(), 1);
                    item.copies = BarcodePrintItem::startingCopies(item.stock);
                    RouteArgs args;
                    args.session = &m_session;
                    args.context = this;
                    args.record = barcodeItemsToJson({item});
                    launch(this, Routes::open(RouteId::barcodeLabels, args), {.context = QStringLiteral("print variant")});
                }
            });
            header->addWidget(print);
        }
        if (!row->inactive()) {
            row->deactivate = ui::iconButton(QStringLiteral("block"), QStringLiteral("غیرفعال کردن وریانت"), row->card);
            row->deactivate->setObjectName(QStringLiteral("deactivateVariantButton"));
            connect(row->deactivate, &QToolButton::clicked, this, [this, id = row->id] {
                for (int i = 0; i < m_editRows.size(); ++i) {
                    if (m_editRows[i]->id == id)
                        launch(this, deactivateVariant(i), {.context = QStringLiteral("deactivate variant")});
                }
            });
            header->addWidget(row->deactivate);
        }
        layout->addLayout(header);
        if (row->sku && !row->sku->isEmpty())
            layout->addWidget(ui::mutedLabel(QStringLiteral("SKU: ") + *row->sku, ui::TextStyle::bodySmall, row->card));
        if (row->inactive()) {
            QLabel* inactive = ui::errorLabel(QStringLiteral("غیرفعال"), row->card);
            inactive->setObjectName(QStringLiteral("inactiveLabel"));
            layout->addWidget(inactive);
        }
        auto* numbers = new ResponsiveRow(row->card);
        row->price = new ProductNumberField(QStringLiteral("قیمت فروش"), Kind::price, QStringLiteral("editPrice"));
        row->compareAt = new ProductNumberField(QStringLiteral("قبل تخفیف"), Kind::price, QStringLiteral("editCompareAt"));
        row->stock = new ProductNumberField(QStringLiteral("موجودی"), Kind::stock, QStringLiteral("editStock"));
        numbers->add(row->price);
        numbers->add(row->compareAt);
        numbers->add(row->stock);
        layout->addWidget(numbers);
        auto* barcodeRow = new QHBoxLayout;
        row->barcode = new ProductNumberField(QStringLiteral("بارکد این تنوع"), Kind::text, QStringLiteral("editBarcode"));
        row->barcode->edit()->setPlaceholderText(QStringLiteral("کد بارکد"));
        barcodeRow->addWidget(row->barcode, 1);
        if (Routes::has(RouteId::barcodeLookup)) {
            QToolButton* scan = ui::iconButton(QStringLiteral("qr_code_scanner"), QStringLiteral("اسکن بارکد با دوربین"), row->card);
            scan->setObjectName(QStringLiteral("scanVariantBarcode"));
            QPointer<ProductNumberField> field = row->barcode;
            connect(scan, &QToolButton::clicked, this, [this, field] {
                launch(this, [](ProductFormPage* page, QPointer<ProductNumberField> target) -> OwnedTask<> {
                    RouteArgs args;
                    args.session = &page->m_session;
                    args.context = page;
                    const QString code = scannedBarcode(co_await Routes::open(RouteId::barcodeLookup, args));
                    if (!code.isEmpty() && target)
                        target->setText(code);
                }(this, field));
            });
            barcodeRow->addWidget(scan, 0, Qt::AlignVCenter);
        }
        layout->addLayout(barcodeRow);

        const Typed kept = typed.value(row->id, Typed{{}, {}, {}, {}, false, false, false, false});
        row->price->setText(kept.price_ ? kept.price : row->loadedPrice);
        row->compareAt->setText(kept.compareAt_ ? kept.compareAt : row->loadedCompareAt);
        row->stock->setText(kept.stock_ && !row->stockLocked ? kept.stock : row->loadedStock);
        row->barcode->setText(kept.barcode_ ? kept.barcode : row->loadedBarcode);
        row->stock->setLocked(row->stockLocked, QStringLiteral("موجودی در چند انبار است؛ از صفحه انبار تغییر دهید."));
        for (ProductNumberField* field : {row->price, row->compareAt, row->stock, row->barcode})
            field->setEnabled(!row->inactive());
        m_editVariantsLayout->addWidget(row->card);
        m_editRows.append(row);
    }
    if (m_editRows.isEmpty()) {
        QLabel* none = ui::faMutedLabel(QStringLiteral("وریانتی نیست."), ui::TextStyle::bodyMedium, m_editVariantsBox);
        none->setObjectName(QStringLiteral("noVariants"));
        m_editVariantsLayout->addWidget(none);
        return;
    }
    m_addVariant = ui::button(QStringLiteral("افزودن تنوع جدید"), ui::ButtonKind::outlined, QStringLiteral("add"), m_editVariantsBox);
    m_addVariant->setObjectName(QStringLiteral("addVariantButton"));
    connect(m_addVariant, &QPushButton::clicked, this,
            [this] { launch(this, showAddVariantDialog(), {.context = QStringLiteral("add variant")}); });
    m_editVariantsLayout->addWidget(m_addVariant, 0, Qt::AlignLeading);
}

void ProductFormPage::refreshEditRowButtons()
{
    for (EditVariantRow* row : m_editRows) {
        if (row->deactivate)
            row->deactivate->setEnabled(!m_saving);
    }
}

bool ProductFormPage::checkEditRows()
{
    bool fine = true;
    for (EditVariantRow* row : m_editRows) {
        if (row->inactive())
            continue;
        for (ProductNumberField* field : {row->price, row->compareAt, row->stock})
            fine = field->check() && fine;
    }
    return fine;
}

qint64 ProductFormPage::editRowId(int row) const
{
    return row >= 0 && row < m_editRows.size() ? m_editRows[row]->id : 0;
}

QList<std::pair<qint64, Json>> ProductFormPage::editRowUpdates() const
{
    QList<std::pair<qint64, Json>> updates;
    for (const EditVariantRow* row : m_editRows) {
        if (row->inactive())
            continue;
        Json body;
        body["barcode"] = orNull(row->barcode->text());
        body["price"] = numberOr(row->price->text(), 0);
        body["compare_at_price"] = numberOr(row->compareAt->text(), Json());
        // Stock goes out only when typed: the backend keeps what others moved meanwhile.
        if (!row->stockLocked && row->stock->text() != row->loadedStock)
            body["stock"] = Json{{"on_hand", parseStock(row->stock->text())}};
        body["status"] = row->status.toStdString();
        updates.append(std::make_pair(row->id, body));
    }
    return updates;
}

QList<BarcodePrintItem> ProductFormPage::labelItems() const
{
    QList<BarcodePrintItem> items;
    const QString name = m_name->text().trimmed().isEmpty() ? QStringLiteral("کالا") : m_name->text().trimmed();
    if (m_type == QLatin1String("simple") && !m_editRows.isEmpty()) {
        BarcodePrintItem item;
        item.variantId = m_editRows.first()->id;
        item.productName = name;
        item.barcode = m_barcode->text().trimmed();
        item.sku = m_sku->text().trimmed();
        item.price = parseNum(m_price->text()).value_or(0);
        item.stock = parseStock(m_stock->text(), 1);
        item.copies = BarcodePrintItem::startingCopies(item.stock);
        items << item;
        return items;
    }
    for (const EditVariantRow* row : m_editRows) {
        if (row->inactive())
            continue;
        BarcodePrintItem item;
        item.variantId = row->id;
        item.productName = name;
        item.variantLabel = row->label;
        item.barcode = row->barcode->text().trimmed();
        item.sku = row->sku.value_or(QString());
        item.price = parseNum(row->price->text()).value_or(0);
        item.stock = parseStock(row->stock->text(), 1);
        item.copies = BarcodePrintItem::startingCopies(item.stock);
        items << item;
    }
    return items;
}

OwnedTask<> ProductFormPage::showAddVariantDialog()
{
    if (!m_id || m_type != QLatin1String("variable") || m_saving)
        co_return;
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("addVariantDialog"), QStringLiteral("افزودن تنوع جدید")));
    ui::rightToLeftDialog(dialog.get());
    QList<std::pair<QString, QPointer<QComboBox>>> choices;
    for (const AttrRow& row : attributeRows()) {
        const QString name = row.name.trimmed();
        if (!row.usedForVariations || name.isEmpty())
            continue;
        dialog->body()->addWidget(ui::faLabel(name, ui::TextStyle::labelLarge));
        auto* box = new QComboBox(dialog.get());
        box->setObjectName(QStringLiteral("variantAttribute"));
        QStringList seen;
        for (const QString& option : splitOptions(row.options)) {
            if (!seen.contains(option)) {
                seen << option;
                box->addItem(option);
            }
        }
        dialog->body()->addWidget(box);
        choices.append({name, box});
    }
    using Kind = ProductNumberField::Kind;
    auto* price = new ProductNumberField(QStringLiteral("قیمت فروش (تومان)"), Kind::price, QStringLiteral("newVariantPrice"), dialog.get());
    price->setText(m_price->text().isEmpty() ? QStringLiteral("0") : m_price->text());
    auto* compareAt = new ProductNumberField(QStringLiteral("قیمت قبل تخفیف"), Kind::price, QStringLiteral("newVariantCompareAt"), dialog.get());
    compareAt->setText(m_compareAt->text());
    auto* stock = new ProductNumberField(QStringLiteral("موجودی انبار"), Kind::stock, QStringLiteral("newVariantStock"), dialog.get());
    stock->setText(QStringLiteral("0"));
    auto* barcode = new ProductNumberField(QStringLiteral("بارکد (اختیاری)"), Kind::text, QStringLiteral("newVariantBarcode"), dialog.get());
    for (QWidget* field : std::initializer_list<QWidget*>{price, compareAt, stock, barcode})
        dialog->body()->addWidget(field);
    QPointer<ProductNumberField> priceField = price, compareField = compareAt, stockField = stock, barcodeField = barcode;
    // A number that reads as nothing keeps the dialog open with its error.
    dialog->addConfirmActions(QStringLiteral("افزودن تنوع"), [priceField, compareField, stockField] {
        if (!priceField || !compareField || !stockField)
            return false;
        bool fine = priceField->check();
        fine = compareField->check() && fine;
        return stockField->check() && fine;
    });
    dialog->setSubmit([this, choices, priceField, compareField, stockField, barcodeField](AppDialog* d) -> OwnedTask<bool> {
        if (!priceField || !compareField || !stockField || !barcodeField)
            co_return false;
        if (m_saving)
            co_return false;
        Json attributes = Json::object();
        for (const auto& [name, box] : choices) {
            if (box && box->currentIndex() >= 0)
                attributes[name.toStdString()] = box->currentText().toStdString();
        }
        Json body;
        body["price"] = numberOr(priceField->text(), 0);
        body["compare_at_price"] = numberOr(compareField->text(), Json());
        body["stock"] = Json{{"on_hand", parseStock(stockField->text())}};
        body["barcode"] = orNull(barcodeField->text());
        body["sku"] = nullptr;
        body["attributes"] = attributes;
        setSaving(true);
        bool added = false;
        try {
            co_await m_session.api().post(productPath() + QStringLiteral("/variants"), body);
            added = true;
        } catch (const ApiException& e) {
            d->showError(e.message());
        }
        if (added)
            co_await reloadProduct();
        setSaving(false);
        if (added)
            showSnack(QStringLiteral("تنوع جدید افزوده شد."));
        co_return added;
    });
    co_await dialog.exec();
}

OwnedTask<> ProductFormPage::deactivateVariant(int index)
{
    if (m_type == QLatin1String("simple") || index < 0 || index >= m_editRows.size() || m_saving)
        co_return;
    const qint64 id = m_editRows[index]->id;
    const QString label = m_editRows[index]->label;
    const bool confirmed = co_await confirmInPersian(this, QStringLiteral("deactivateVariantDialog"), QStringLiteral("غیرفعال کردن تنوع"),
                                                     QStringLiteral("آیا از غیرفعال کردن تنوع «") + label + QStringLiteral("» مطمئن هستید؟"),
                                                     QStringLiteral("غیرفعال‌سازی"));
    if (!confirmed || m_saving)
        co_return;
    setSaving(true);
    setError({});
    bool done = false;
    try {
        co_await m_session.api().del(QStringLiteral("/variants/") + QString::number(id));
        done = true;
    } catch (const ApiException& e) {
        setError(e.message());
    }
    if (done)
        co_await reloadProduct();
    setSaving(false);
}

} // namespace orvanta
