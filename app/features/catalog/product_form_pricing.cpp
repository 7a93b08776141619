// The product editor's pricing card: a simple product's fields and the
// variant matrix of a new variable product.
#include "features/catalog/product_form_page.h"

#include "core/async/launch.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/routes.h"
#include "core/widgets/ui.h"
#include "features/catalog/product_form_fields.h"
#include "features/catalog/product_form_rows.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace orvanta::catalog {

// Builds and runs the pricing part of the product form: one card with three blocks, the single
// product's fields, the matrix of a new variable product and the stored variants, of which
// refreshPricing shows one at a time. Matrix data flows from the attribute rows through
// rebuildCreateVariants, which makes seeds, into showCreateVariants, which writes them into
// reusable row widgets; the check, payload and form-value methods read those rows back. They share
// m_createRows, where the first m_createRowsShown entries are live and the rest are hidden spares.
// This builder has to run before a refresh or rebuild, since those use its widgets directly.
QWidget* ProductFormPage::buildPricingCard()
{
    m_pricingCard = new ui::SectionCard(QStringLiteral("قیمت، تخفیف و موجودی"));
    m_simpleFields = new QWidget(m_pricingCard);
    m_simpleFields->setObjectName(QStringLiteral("simpleFields"));
    auto* simple = new QVBoxLayout(m_simpleFields);
    simple->setContentsMargins(0, 0, 0, 0);
    using Kind = ProductNumberField::Kind;
    m_price = new ProductNumberField(QStringLiteral("قیمت فروش (تومان)"), Kind::price, QStringLiteral("priceField"));
    // This text is also the price that rebuildCreateVariants gives to new matrix rows, so it
    // matters for variable products too.
    m_price->setText(product_form::shownDigits(QStringLiteral("0")));
    m_compareAt = new ProductNumberField(QStringLiteral("قیمت قبل تخفیف"), Kind::price, QStringLiteral("compareAtField"));
    m_stock = new ProductNumberField(QStringLiteral("موجودی"), Kind::stock, QStringLiteral("stockField"));
    m_stock->setText(product_form::shownDigits(QStringLiteral("0")));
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
        // The page is passed as an argument rather than captured: a coroutine copies its
        // parameters into its own frame, while captures live in the lambda object, a temporary
        // that is gone by the time the awaited scan resumes.
        launch(this, [](ProductFormPage* page) -> OwnedTask<> {
            RouteArgs args;
            args.session = &page->m_session;
            args.context = page;
            const QString code = product_form::scannedBarcode(co_await Routes::open(RouteId::barcodeLookup, args));
            // An empty result leaves the barcode already in the field as it was.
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
    // A nested layout of its own, so that rows appended later by showCreateVariants stay above the
    // left-out combinations added below.
    m_createVariantsLayout = new QVBoxLayout;
    create->addLayout(m_createVariantsLayout);
    create->addWidget(buildLeftOutCombos(m_createVariantsBox));
    m_pricingCard->content()->addWidget(m_createVariantsBox);

    m_editVariantsBox = new QWidget(m_pricingCard);
    m_editVariantsBox->setObjectName(QStringLiteral("editVariants"));
    m_editVariantsLayout = new QVBoxLayout(m_editVariantsBox);
    m_editVariantsLayout->setContentsMargins(0, 0, 0, 0);
    m_pricingCard->content()->addWidget(m_editVariantsBox);
    return m_pricingCard;
}

// Derives visibility from the type, from whether the product has an id, and from the row counts,
// so call it after any of these change.
void ProductFormPage::refreshPricing()
{
    const bool variable = m_type == QLatin1String("variable");
    m_pricingCard->titleLabel()->setText(variable ? QStringLiteral("وریانت‌ها، تخفیف و موجودی") : QStringLiteral("قیمت، تخفیف و موجودی"));
    m_attributesSubtitle->setText(variable ? QStringLiteral("ویژگی‌های وریانت‌ساز را مشخص کنید؛ بقیه فقط نمایشی‌اند.")
                                           : QStringLiteral("ویژگی‌های نمایشی محصول (مثل جنس، برند)."));
    for (AttrRowWidgets* row : m_attrRows)
        row->used->setVisible(variable);
    const bool editing = m_id.has_value();
    // A new simple product shows these fields, and so does a stored simple one once it has a
    // variant row. A stored simple product with no rows falls through to the stored-variants box
    // instead.
    const bool simpleFields = (!editing && !variable) || (editing && !variable && !m_editRows.isEmpty());
    m_simpleFields->setVisible(simpleFields);
    m_createVariantsBox->setVisible(!editing && variable);
    // Negating simpleFields, not testing the type, is what keeps exactly one block visible in edit
    // mode.
    m_editVariantsBox->setVisible(editing && !simpleFields);
    // The hint is for an empty matrix without an error; when there is an error, its text takes the
    // hint's place.
    m_createVariantsNote->setVisible(m_createRowsShown == 0 && m_matrixError->text().isEmpty());
    if (m_addVariant)
        m_addVariant->setVisible(variable);
}

// Empties the matrix without deleting widgets. m_unsoldCombos is not touched, so a later rebuild
// still leaves those combinations out.
void ProductFormPage::clearCreateVariants()
{
    for (int i = 0; i < m_createRows.size(); ++i)
        m_createRows[i]->card->hide();
    // With the count at zero, the next rebuild collects no typed texts, so its rows start from the
    // defaults even though the hidden widgets still hold old text.
    m_createRowsShown = 0;
    m_matrixError->clear();
    m_matrixError->hide();
    if (m_createVariantsNote)
        m_createVariantsNote->setVisible(true);
    if (m_leftOutBox)
        m_leftOutBox->hide();
}

// Recomputes the combinations from the attribute rows and carries typed values over. If a row has
// 500 typed as its price and a new attribute value adds more combinations, that row keeps 500 as
// long as its key is unchanged, and the added ones get the defaults.
void ProductFormPage::rebuildCreateVariants()
{
    // What was typed survives by combination key.
    QHash<QString, CreateVariantSeed> typed;
    // Read the texts before showCreateVariants runs, because it overwrites these same widgets, and
    // a combination may land in a different row.
    for (int i = 0; i < m_createRowsShown; ++i) {
        const CreateVariantRow* row = m_createRows[i];
        typed.insert(row->key, {row->combo, row->price->text(), row->compareAt->text(), row->stock->text()});
    }
    const product_form::Matrix matrix = product_form::matrixOf(attributeRows());
    // Set before showCreateVariants, which reads this label to decide whether the hint is visible.
    m_matrixError->setText(matrix.error);
    m_matrixError->setVisible(!matrix.error.isEmpty());
    // New rows copy the main price and stock fields, with zero standing in for a blank one: price
    // 120 and blank stock give 120 and 0.
    const QString defaultPrice = m_price->text().trimmed().isEmpty() ? product_form::shownDigits(QStringLiteral("0")) : m_price->text();
    const QString defaultStock = m_stock->text().trimmed().isEmpty() ? product_form::shownDigits(QStringLiteral("0")) : m_stock->text();
    QList<CreateVariantSeed> seeds;
    seeds.reserve(matrix.combos.size());
    for (const product_form::Combo& combo : matrix.combos) {
        const QString key = product_form::comboKey(combo);
        // Once a key is taken out of m_unsoldCombos, the next rebuild gives that combination a row
        // with default values.
        if (m_unsoldCombos.contains(key))
            continue;
        const auto found = typed.constFind(key);
        if (found != typed.constEnd())
            seeds.append({combo, found->price, found->compareAt, found->stock});
        else
            seeds.append({combo, defaultPrice, QString(), defaultStock});
    }
    showCreateVariants(seeds);
}

// Makes the visible rows match the seeds, in order. With 4 rows shown and 2 seeds, rows 0 and 1
// are rewritten, 2 and 3 are hidden and all 4 widgets stay; 6 seeds after that create two more
// rows.
void ProductFormPage::showCreateVariants(const QList<CreateVariantSeed>& seeds)
{
    using Kind = ProductNumberField::Kind;
    // Reuse the row widgets: a keystroke in an attribute renames, it does not rebuild.
    while (m_createRows.size() < seeds.size()) {
        auto* row = new CreateVariantRow;
        row->card = productRowCard(m_createVariantsBox);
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
        // textEdited fires for user input and not for QLineEdit::setText, so filling rows from
        // seeds does not count as an edit through this connection.
        for (ProductNumberField* field : {row->price, row->compareAt, row->stock})
            connect(field->edit(), &QLineEdit::textEdited, this, [this] { m_form->noteEdited(QStringLiteral("variants")); });
        m_createVariantsLayout->addWidget(row->card);
        m_createRows.append(row);
    }
    for (int i = 0; i < seeds.size(); ++i) {
        CreateVariantRow* row = m_createRows[i];
        const CreateVariantSeed& seed = seeds[i];
        // The combination feeds the payload's attributes and SKU; the key matches typed or
        // restored texts to the row.
        row->combo = seed.combo;
        row->key = product_form::comboKey(seed.combo);
        const QString label = product_form::comboLabel(seed.combo);
        row->title->setText(label.isEmpty() ? QStringLiteral("وریانت") : label);
        row->price->setText(seed.price);
        row->compareAt->setText(seed.compareAt);
        row->stock->setText(seed.stock);
        // Rows below the old count are already visible, so just the newly used ones need showing.
        if (i >= m_createRowsShown)
            row->card->show();
    }
    for (int i = int(seeds.size()); i < m_createRowsShown; ++i)
        m_createRows[i]->card->hide();
    // Updated after both loops, since they compare against the previous count.
    m_createRowsShown = int(seeds.size());
    m_createVariantsNote->setVisible(m_createRowsShown == 0 && m_matrixError->text().isEmpty());
    refreshLeftOutCombos();
}

QStringList ProductFormPage::createVariantLabels() const
{
    QStringList labels;
    for (int i = 0; i < m_createRowsShown; ++i)
        labels << m_createRows[i]->title->text();
    return labels;
}

// Builds the variants for the create request from the live rows. A price that yields no number
// falls back to 0, a compare-at price to null.
Json ProductFormPage::createVariantsPayload() const
{
    Json variants = Json::array();
    for (int i = 0; i < m_createRowsShown; ++i) {
        const CreateVariantRow* row = m_createRows[i];
        Json attributes = Json::object();
        // Attributes are an object keyed by name, so if a name occurred twice the later value
        // would win.
        for (const auto& [name, value] : row->combo)
            attributes[name.toStdString()] = value.toStdString();
        Json variant;
        // The SKU is derived from the combination and the barcode is null because matrix rows have
        // no field for either.
        variant["sku"] = product_form::variantSku(row->combo).toStdString();
        variant["barcode"] = nullptr;
        variant["price"] = product_form::numberOr(row->price->text(), 0);
        variant["compare_at_price"] = product_form::numberOr(row->compareAt->text(), Json());
        variant["attributes"] = attributes;
        variant["stock"] = Json{{"on_hand", product_form::parseStock(row->stock->text())}};
        variants.push_back(variant);
    }
    return variants;
}

// With no live rows this returns true, so an empty matrix has to be caught elsewhere.
bool ProductFormPage::checkCreateRows()
{
    bool fine = true;
    for (int i = 0; i < m_createRowsShown; ++i) {
        CreateVariantRow* row = m_createRows[i];
        // check() stands left of && so that it runs on each field even after a failure; swapping
        // the operands would stop at the first bad one.
        for (ProductNumberField* field : {row->price, row->compareAt, row->stock})
            fine = field->check() && fine;
    }
    return fine;
}

// Stores the texts exactly as typed, not parsed numbers, so unfinished input survives a round trip
// through setMatrixValue.
Json ProductFormPage::matrixValue() const
{
    Json rows = Json::array();
    for (int i = 0; i < m_createRowsShown; ++i) {
        const CreateVariantRow* row = m_createRows[i];
        rows.push_back({{"key", row->key.toStdString()},
                        {"price", row->price->text().toStdString()},
                        {"compare_at_price", row->compareAt->text().toStdString()},
                        {"stock", row->stock->text().toStdString()}});
    }
    return rows;
}

// Fills rows that are already shown and creates none, so the matrix must be rebuilt from the
// attributes first. Entries whose key matches no row are ignored, and rows without an entry keep
// their text.
void ProductFormPage::setMatrixValue(const Json& value)
{
    if (!value.is_array())
        return;
    for (const Json& typed : value) {
        const QString key = json::text(typed, "key");
        for (int i = 0; i < m_createRowsShown; ++i) {
            CreateVariantRow* row = m_createRows[i];
            if (row->key != key)
                continue;
            row->price->setText(json::text(typed, "price"));
            row->compareAt->setText(json::text(typed, "compare_at_price"));
            row->stock->setText(json::text(typed, "stock"));
        }
    }
}

} // namespace orvanta::catalog
