// The product editor's stored variants: their rows, what a save sends of
// them, their labels, and adding or deactivating one; and the combinations an
// import left out of a new product's matrix, offered back.
#include "features/catalog/product_form_page.h"

#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/session/session_state.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/routes.h"
#include "core/widgets/ui.h"
#include "features/catalog/barcode_print_item.h"
#include "features/catalog/product_form_fields.h"
#include "features/catalog/product_form_rows.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVariantMap>

namespace orvanta::catalog {

// Leaves the box hidden and its chip layout empty. Both are kept as members because
// refreshLeftOutCombos later fills the layout and decides whether the box shows.
QWidget* ProductFormPage::buildLeftOutCombos(QWidget* parent)
{
    m_leftOutBox = new QWidget(parent);
    m_leftOutBox->setObjectName(QStringLiteral("leftOutCombos"));
    auto* column = new QVBoxLayout(m_leftOutBox);
    column->setContentsMargins(0, 8, 0, 0);
    QLabel* line = ui::faMutedLabel(QStringLiteral("این ترکیب‌ها در منبع فروخته نمی‌شوند و ساخته نشدند؛ هر کدام را می‌خواهید بیفزایید:"),
                                    ui::TextStyle::bodyMedium, m_leftOutBox);
    line->setWordWrap(true);
    column->addWidget(line);
    auto* chips = new QWidget(m_leftOutBox);
    m_leftOutChips = new FlowLayout(chips, 8, 8);
    m_leftOutChips->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chips);
    // Stays hidden until there is a combination to offer, so the text does not stand above an
    // empty space.
    m_leftOutBox->hide();
    return m_leftOutBox;
}

// Remakes the buttons from the present attribute rows. The loop walks the matrix and not
// m_unsoldCombos, so a key whose option has since left the rows stays in the set but gets no
// button. With attributes of 2 and 3 options the matrix has 6 combinations; if two of their keys
// are in the set, two buttons appear.
void ProductFormPage::refreshLeftOutCombos()
{
    if (!m_leftOutBox)
        return;
    // takeAt hands over the layout item alone, and deleting that item does not delete its widget,
    // so the old button is discarded separately.
    while (QLayoutItem* item = m_leftOutChips->takeAt(0)) {
        discard(item->widget());
        delete item;
    }
    bool any = false;
    // Left out combinations are offered only while the product has no id and is variable; in other
    // cases the old buttons are cleared and the box is hidden.
    if (!m_id && m_type == QLatin1String("variable") && !m_unsoldCombos.isEmpty()) {
        for (const product_form::Combo& combo : product_form::matrixOf(attributeRows()).combos) {
            const QString key = product_form::comboKey(combo);
            if (!m_unsoldCombos.contains(key))
                continue;
            QPushButton* add = ui::button(product_form::comboLabel(combo), ui::ButtonKind::outlined, QStringLiteral("add"),
                                          m_leftOutChips->parentWidget());
            add->setObjectName(QStringLiteral("addLeftOutCombo"));
            // The result of remove() is also a guard: it is false once the key is gone, so a
            // second click that still reaches the button does nothing. The key is captured by
            // value, and the loop below finds the rebuilt row by it.
            connect(add, &QPushButton::clicked, this, [this, add, key] {
                if (!m_unsoldCombos.remove(key))
                    return;
                // The button goes with the rebuild: its focus must not move on
                // down the page (and the page with it).
                add->clearFocus();
                rebuildCreateVariants();
                m_form->noteEdited(QStringLiteral("variants"));
                // Its price next, typed over the default, where its card now is.
                for (int i = 0; i < m_createRowsShown; ++i) {
                    if (m_createRows[i]->key != key)
                        continue;
                    QLineEdit* price = m_createRows[i]->price->edit();
                    price->setFocus(Qt::OtherFocusReason);
                    price->selectAll();
                    // Once the card has its place in the laid out page.
                    QMetaObject::invokeMethod(
                        price,
                        [price] {
                            // Climbs from the field to the nearest scroll area around it. The
                            // field is also the context object of this queued call, so Qt drops
                            // the call if another rebuild destroys the field first.
                            for (QWidget* up = price->parentWidget(); up; up = up->parentWidget()) {
                                if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                                    scroll->ensureWidgetVisible(price);
                                    return;
                                }
                            }
                        },
                        Qt::QueuedConnection);
                }
            });
            m_leftOutChips->addWidget(add);
            any = true;
        }
    }
    m_leftOutBox->setVisible(any);
}

// Replaces the rows with those of a fresh load, matching typed text to variants by id and not by
// position. A field counts as typed when its text differs from its loaded text. Say a price was
// loaded as 100 and typed as 120, and the new load says 110: the field keeps 120 while loadedPrice
// becomes 110. Had it not been touched, it would now show 110.
void ProductFormPage::rebuildEditRows(const Json& variants)
{
    // What was typed in a row (against what the row was built from) stays.
    struct Typed
    {
        QString price, compareAt, stock, barcode;
        // These flags say whether the text differed from the loaded one. The text alone could not
        // tell a field the user emptied, which must stay empty, from one with nothing to keep.
        bool price_, compareAt_, stock_, barcode_;
    };
    QHash<qint64, Typed> typed;
    // This snapshot reads the input fields, so it has to be taken before the loop below discards
    // the cards that hold them.
    for (const EditVariantRow* row : std::as_const(m_editRows)) {
        typed.insert(row->id, {row->price->text(), row->compareAt->text(), row->stock->text(), row->barcode->text(),
                               row->price->text() != row->loadedPrice, row->compareAt->text() != row->loadedCompareAt,
                               row->stock->text() != row->loadedStock, row->barcode->text() != row->loadedBarcode});
    }
    // The row structs are plain heap objects held by m_editRows, while their widgets sit in the
    // card; the two therefore have to be disposed of separately.
    for (EditVariantRow* row : std::as_const(m_editRows)) {
        discard(row->card);
        delete row;
    }
    m_editRows.clear();
    // The cards were already discarded with their rows, so the name test keeps one that is still
    // in the layout from being discarded twice. What remains is the text for an empty list or the
    // add button.
    while (QLayoutItem* item = m_editVariantsLayout->takeAt(0)) {
        if (item->widget() && item->widget()->objectName() != QLatin1String("editVariantCard"))
            discard(item->widget());
        delete item;
    }
    // The button it pointed to went with the loop above. It stays null if the new list turns out
    // empty, because the method then returns before making another.
    m_addVariant = nullptr;
    for (const Json& variant : variants) {
        // Without an id a variant could not be matched to its typed text or addressed in a save,
        // so such an entry gets no row.
        const auto id = json::integer(json::field(variant, "id"));
        if (!variant.is_object() || !id)
            continue;
        auto* row = new EditVariantRow;
        row->id = *id;
        row->label = product_form::variantLabel(variant);
        // A missing or null SKU leaves the optional unset, and the card then shows no SKU line.
        if (variant.contains("sku") && variant["sku"].is_string())
            row->sku = json::text(variant["sku"]);
        // A missing status is read as active. This matters beyond the display, since
        // editRowUpdates sends the status back with the row.
        row->status = json::text(variant, "status").isEmpty() ? QStringLiteral("active") : json::text(variant, "status");
        // The loaded texts are stored in the form the fields are filled with, because later checks
        // for an edit compare strings and not numbers. A null price becomes a shown 0.
        row->loadedPrice = product_form::shownDigits(json::field(variant, "price").is_null() ? QStringLiteral("0") : json::text(variant, "price"));
        row->loadedCompareAt = product_form::shownDigits(json::text(variant, "compare_at_price"));
        row->loadedStock = product_form::shownDigits(QString::number(product_form::onHandFromVariant(variant)));
        row->loadedBarcode = json::text(variant, "barcode");
        row->stockLocked = product_form::stockedInSeveralWarehouses(variant);
        // buildEditRow creates the fields and reads the label, SKU and status, so it must come
        // after those are set and before the texts are filled in below.
        m_editVariantsLayout->addWidget(buildEditRow(row));
        // A variant that had no row before gets all flags false here and so takes its loaded
        // texts.
        const Typed kept = typed.value(row->id, Typed{{}, {}, {}, {}, false, false, false, false});
        row->price->setText(kept.price_ ? kept.price : row->loadedPrice);
        row->compareAt->setText(kept.compareAt_ ? kept.compareAt : row->loadedCompareAt);
        // If the stock has become locked since the last load, the typed number is dropped: it
        // could not be saved, and the loaded figure is the one to show.
        row->stock->setText(kept.stock_ && !row->stockLocked ? kept.stock : row->loadedStock);
        row->barcode->setText(kept.barcode_ ? kept.barcode : row->loadedBarcode);
        row->stock->setLocked(row->stockLocked, QStringLiteral("موجودی در چند انبار است؛ از صفحه انبار تغییر دهید."));
        // Fields of an inactive variant are greyed out, in line with checkEditRows and
        // editRowUpdates, which both pass over such rows.
        for (ProductNumberField* field : {row->price, row->compareAt, row->stock, row->barcode})
            field->setEnabled(!row->inactive());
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
    actions().guard(m_addVariant);
    connect(m_addVariant, &QPushButton::clicked, this,
            [this] { launch(this, showAddVariantDialog(), {.context = QStringLiteral("add variant")}); });
    m_editVariantsLayout->addWidget(m_addVariant, 0, Qt::AlignLeading);
}

// Makes the card of one row and stores its widgets in the row; the number fields are left empty
// for rebuildEditRows to fill. The print and deactivate handlers capture the variant's id and not
// the row pointer, since a rebuild deletes the row structs.
QWidget* ProductFormPage::buildEditRow(EditVariantRow* row)
{
    using Kind = ProductNumberField::Kind;
    row->card = productRowCard(m_editVariantsBox);
    row->card->setObjectName(QStringLiteral("editVariantCard"));
    row->card->setProperty("inactive", row->inactive());
    if (row->inactive()) {
        // Over the card's own fill, which a background role cannot change.
        QColor tint = AppContext::of(row->card).colors().surfaceContainerHighest;
        // HexArgb is needed below to carry this half opacity into the style sheet, as the default
        // form of the colour name has no alpha. The selector names the card, so the tint does not
        // spread to the labels and fields inside it.
        tint.setAlphaF(0.5f);
        row->card->setStyleSheet(QStringLiteral("QFrame#editVariantCard { background-color: %1; }").arg(tint.name(QColor::HexArgb)));
    }
    auto* layout = new QVBoxLayout(row->card);
    auto* header = new QHBoxLayout;
    header->addWidget(ui::label(row->label, ui::TextStyle::titleSmall, row->card), 1);
    if (Routes::has(RouteId::barcodeLabels)) {
        QToolButton* print = ui::iconButton(QStringLiteral("print"), QStringLiteral("چاپ بارکد"), row->card);
        print->setObjectName(QStringLiteral("printVariantButton"));
        // Looks the row up at the moment of the click and reads its fields as they stand, so the
        // label shows edits that are not saved yet. If no row has the id any more, nothing is
        // opened.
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
                // A price that cannot be read prints as 0 and does not block the label.
                item.price = product_form::parseNum(r->price->text()).value_or(0);
                item.stock = product_form::parseStock(r->stock->text(), 1);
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
    // An inactive row gets no such button, and its deactivate pointer stays null.
    if (!row->inactive()) {
        row->deactivate = ui::iconButton(QStringLiteral("block"), QStringLiteral("غیرفعال کردن وریانت"), row->card);
        row->deactivate->setObjectName(QStringLiteral("deactivateVariantButton"));
        actions().guard(row->deactivate);
        // deactivateVariant takes a position in m_editRows, so the id is turned into the present
        // index at the click; an index stored when the card was built could point to another
        // variant after a rebuild.
        connect(row->deactivate, &QToolButton::clicked, this, [this, id = row->id] {
            for (int i = 0; i < m_editRows.size(); ++i) {
                if (m_editRows[i]->id == id)
                    launch(this, deactivateVariant(i), {.context = QStringLiteral("deactivate variant")});
            }
        });
        header->addWidget(row->deactivate);
    }
    layout->addLayout(header);
    // The SKU is plain text here. There is no field for it in the row, and editRowUpdates does not
    // send it.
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
        // The rows may be rebuilt while the scanner is open. The QPointer then turns null, and the
        // scanned code is dropped instead of being written to a destroyed field.
        QPointer<ProductNumberField> field = row->barcode;
        connect(scan, &QToolButton::clicked, this, [this, field] {
            // The coroutine takes the page and field as parameters because those are copied into
            // its frame. Captures would live in the lambda object, which is gone at the end of
            // this statement while the coroutine is still waiting for the scanner.
            launch(this, [](ProductFormPage* page, QPointer<ProductNumberField> target) -> OwnedTask<> {
                RouteArgs args;
                args.session = &page->m_session;
                args.context = page;
                const QString code = product_form::scannedBarcode(co_await Routes::open(RouteId::barcodeLookup, args));
                if (!code.isEmpty() && target)
                    target->setText(code);
            }(this, field));
        });
        barcodeRow->addWidget(scan, 0, Qt::AlignVCenter);
    }
    // The barcode field was made without a parent; adding this layout to the card's gives it the
    // card as parent, so it is destroyed with the card.
    layout->addLayout(barcodeRow);

    // textEdited is emitted for the user's typing but not for a setText on the line edit, so
    // filling the fields after a load does not count as an edit.
    for (ProductNumberField* field : {row->price, row->compareAt, row->stock, row->barcode})
        connect(field->edit(), &QLineEdit::textEdited, this, [this] { m_form->noteEdited(QStringLiteral("editVariants")); });
    return row->card;
}

// Gives the loaded or the present texts in one shape, so that the two can be compared. The result
// is an object keyed by the variant id as a string, for example "12" with its price,
// compare_at_price, stock and barcode. Values stay as shown text, not numbers, and with no rows it
// is an empty object, not null.
Json ProductFormPage::editVariantsValue(bool loaded) const
{
    Json rows = Json::object();
    for (const EditVariantRow* row : m_editRows) {
        rows[std::to_string(row->id)] = {{"price", (loaded ? row->loadedPrice : row->price->text()).toStdString()},
                                         {"compare_at_price", (loaded ? row->loadedCompareAt : row->compareAt->text()).toStdString()},
                                         {"stock", (loaded ? row->loadedStock : row->stock->text()).toStdString()},
                                         {"barcode", (loaded ? row->loadedBarcode : row->barcode->text()).toStdString()}};
    }
    return rows;
}

// Puts back texts in the shape editVariantsValue returns. Rows are found by id: a row without an
// entry is left as it is, and an entry without a row is ignored. The loaded texts are not changed,
// so a restored text that differs from them still counts as typed.
void ProductFormPage::setEditVariantsValue(const Json& value)
{
    for (EditVariantRow* row : std::as_const(m_editRows)) {
        const Json& typed = json::field(value, std::to_string(row->id).c_str());
        if (!typed.is_object())
            continue;
        row->price->setText(json::text(typed, "price"));
        row->compareAt->setText(json::text(typed, "compare_at_price"));
        // A locked stock keeps its loaded figure, as in rebuildEditRows.
        if (!row->stockLocked)
            row->stock->setText(json::text(typed, "stock"));
        row->barcode->setText(json::text(typed, "barcode"));
    }
}

// Inactive rows are skipped since they are not sent, so a bad number there cannot block a save.
// The barcode is free text and is not checked.
bool ProductFormPage::checkEditRows()
{
    bool fine = true;
    for (EditVariantRow* row : m_editRows) {
        if (row->inactive())
            continue;
        // check() stands to the left of && so that it runs even after an earlier field has failed.
        // The other way round, the first error would end the checking and later fields would not
        // be looked at.
        for (ProductNumberField* field : {row->price, row->compareAt, row->stock})
            fine = field->check() && fine;
    }
    return fine;
}

// Returns 0 for an index outside the list, so a caller must take 0 as no such row.
qint64 ProductFormPage::editRowId(int row) const
{
    return row >= 0 && row < m_editRows.size() ? m_editRows[row]->id : 0;
}

// Builds one body per active row. Barcode, price, compare-at price and status go out whether
// edited or not; stock is the exception. If it was loaded as 5 and still reads 5, the body has no
// stock key; typed as 7, it carries an on_hand of 7.
QList<std::pair<qint64, Json>> ProductFormPage::editRowUpdates() const
{
    QList<std::pair<qint64, Json>> updates;
    for (const EditVariantRow* row : m_editRows) {
        if (row->inactive())
            continue;
        Json body;
        body["barcode"] = product_form::trimmedOrNull(row->barcode->text());
        // The fallbacks differ: a price without a usable number becomes 0, while the compare-at
        // price becomes null, meaning there is none.
        body["price"] = product_form::numberOr(row->price->text(), 0);
        body["compare_at_price"] = product_form::numberOr(row->compareAt->text(), Json());
        // Stock goes out only when typed: the backend keeps what others moved meanwhile.
        if (!row->stockLocked && row->stock->text() != row->loadedStock)
            body["stock"] = Json{{"on_hand", product_form::parseStock(row->stock->text())}};
        body["status"] = row->status.toStdString();
        updates.append(std::make_pair(row->id, body));
    }
    return updates;
}

// Collects what the label printer needs from the fields as they stand, saved or not. A simple
// product gives one item, a variable one an item for each active row, and without rows the list is
// empty.
QList<BarcodePrintItem> ProductFormPage::labelItems() const
{
    QList<BarcodePrintItem> items;
    const QString name = m_name->text().trimmed().isEmpty() ? QStringLiteral("کالا") : m_name->text().trimmed();
    // A simple product is edited through the page's own fields, so its single stored row supplies
    // just the variant id, and the item carries no variant label.
    if (m_type == QLatin1String("simple") && !m_editRows.isEmpty()) {
        BarcodePrintItem item;
        item.variantId = m_editRows.first()->id;
        item.productName = name;
        item.barcode = m_barcode->text().trimmed();
        item.sku = m_sku->text().trimmed();
        item.price = product_form::parseNum(m_price->text()).value_or(0);
        item.stock = product_form::parseStock(m_stock->text(), 1);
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
        item.price = product_form::parseNum(row->price->text()).value_or(0);
        item.stock = product_form::parseStock(row->stock->text(), 1);
        item.copies = BarcodePrintItem::startingCopies(item.stock);
        items << item;
    }
    return items;
}

// Works only for a stored variable product, as the request needs the product's path, and not while
// another action is running. The choices come from the attribute rows as they now stand on the
// page.
OwnedTask<> ProductFormPage::showAddVariantDialog()
{
    if (!m_id || m_type != QLatin1String("variable") || actions().isBusy())
        co_return;
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("addVariantDialog"), QStringLiteral("افزودن تنوع جدید")));
    ui::rightToLeftDialog(dialog.get());
    // Pairs each attribute name with its box for the submit handler, which runs later and
    // therefore holds guarded pointers.
    QList<std::pair<QString, QPointer<QComboBox>>> choices;
    for (const product_form::AttrRow& row : attributeRows()) {
        const QString name = row.name.trimmed();
        if (!row.usedForVariations || name.isEmpty())
            continue;
        dialog->body()->addWidget(ui::faLabel(name, ui::TextStyle::labelLarge));
        auto* box = new QComboBox(dialog.get());
        box->setObjectName(QStringLiteral("variantAttribute"));
        QStringList seen;
        for (const QString& option : product_form::splitOptions(row.options)) {
            // Repeated options are listed once, in the order they first appear: red, red, blue
            // gives red and blue.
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
    // The new variant starts from the product's own price, or from 0 if that field is empty, so
    // the user often has little to type.
    price->setText(m_price->text().isEmpty() ? product_form::shownDigits(QStringLiteral("0")) : m_price->text());
    auto* compareAt = new ProductNumberField(QStringLiteral("قیمت قبل تخفیف"), Kind::price, QStringLiteral("newVariantCompareAt"), dialog.get());
    compareAt->setText(m_compareAt->text());
    auto* stock = new ProductNumberField(QStringLiteral("موجودی انبار"), Kind::stock, QStringLiteral("newVariantStock"), dialog.get());
    stock->setText(product_form::shownDigits(QStringLiteral("0")));
    auto* barcode = new ProductNumberField(QStringLiteral("بارکد (اختیاری)"), Kind::text, QStringLiteral("newVariantBarcode"), dialog.get());
    for (QWidget* field : std::initializer_list<QWidget*>{price, compareAt, stock, barcode})
        dialog->body()->addWidget(field);
    QPointer<ProductNumberField> priceField = price, compareField = compareAt, stockField = stock, barcodeField = barcode;
    // A number that reads as nothing keeps the dialog open with its error.
    dialog->addConfirmActions(QStringLiteral("افزودن تنوع"), [priceField, compareField, stockField] {
        if (!priceField || !compareField || !stockField)
            return false;
        bool fine = priceField->check();
        // Each check runs even if the one before failed, so all wrong numbers are marked at once.
        fine = compareField->check() && fine;
        return stockField->check() && fine;
    });
    dialog->setSubmit([this, choices, priceField, compareField, stockField, barcodeField](AppDialog* d) -> OwnedTask<bool> {
        if (!priceField || !compareField || !stockField || !barcodeField)
            co_return false;
        Json attributes = Json::object();
        for (const auto& [name, box] : choices) {
            // A box without options has the index -1. Its attribute is left out of the request and
            // not sent as an empty value.
            if (box && box->currentIndex() >= 0)
                attributes[name.toStdString()] = box->currentText().toStdString();
        }
        Json body;
        body["price"] = product_form::numberOr(priceField->text(), 0);
        body["compare_at_price"] = product_form::numberOr(compareField->text(), Json());
        body["stock"] = Json{{"on_hand", product_form::parseStock(stockField->text())}};
        body["barcode"] = product_form::trimmedOrNull(barcodeField->text());
        // The dialog has no SKU field, so the key goes out as null.
        body["sku"] = nullptr;
        body["attributes"] = attributes;
        // The handler passed here belongs to the dialog, so a refusal is reported there and not on
        // the page behind it. The submit then returns false, because no value came back.
        const std::optional<Json> added = co_await actions().run(
            {.request = [this, body] { return m_session.api().post(productPath() + QStringLiteral("/variants"), body); },
             .successText = QStringLiteral("تنوع جدید افزوده شد."),
             .onFailure = d->failureHandler()});
        co_return added.has_value();
    });
    co_await dialog.exec();
}

// Asks for confirmation, then sends a DELETE for the variant. Simple products are refused, since
// their one variant stands for the product itself.
OwnedTask<> ProductFormPage::deactivateVariant(int index)
{
    if (m_type == QLatin1String("simple") || index < 0 || index >= m_editRows.size() || actions().isBusy())
        co_return;
    // The id and label are copied before the first co_await. While the question is open the rows
    // may be rebuilt, and the index could then mean another variant or none.
    const qint64 id = m_editRows[index]->id;
    const QString label = m_editRows[index]->label;
    const bool confirmed = co_await confirmInPersian(this, QStringLiteral("deactivateVariantDialog"), QStringLiteral("غیرفعال کردن تنوع"),
                                                     QStringLiteral("آیا از غیرفعال کردن تنوع «") + label + QStringLiteral("» مطمئن هستید؟"),
                                                     QStringLiteral("غیرفعال‌سازی"));
    if (!confirmed)
        co_return;
    // An error left from an earlier attempt is cleared only once the user has confirmed, so
    // cancelling leaves the page as it was.
    setError({});
    co_await actions().run({.request = [this, id] { return m_session.api().del(QStringLiteral("/variants/") + QString::number(id)); },
                            .onFailure = [this](const ApiException& failure) { showFailure(failure); }});
}

} // namespace orvanta::catalog
