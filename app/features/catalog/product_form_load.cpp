// The product editor's load and its form: the stored product, the
// categories and bot links beside it, an import draft, and the fields the
// edit session keeps (what was loaded and what the user changed).
#include "features/catalog/product_form_page.h"

#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/catalog/import_attribute_limits.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/ui.h"
#include "features/catalog/product_form_fields.h"
#include "features/catalog/product_form_rows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>

namespace orvanta::catalog {

namespace {

// Input that is not an array gives an empty list, entries json::readId cannot read are skipped,
// and a repeated id keeps its first place: [3, 5, 3] becomes 3, 5.
QList<qint64> idsOf(const Json& list)
{
    QList<qint64> ids;
    if (list.is_array()) {
        for (const Json& id : list) {
            if (auto value = json::readId(id); value && !ids.contains(*value))
                ids << *value;
        }
    }
    return ids;
}

// The form's own shape of the rows, not a request body: options stay the raw text of the field and
// the flag is called "used". loadedValues and attributesValue both build it here, so loaded and
// shown rows can be compared. attributeRowsOf reads it back, so a renamed key must change in both.
Json attributeRowsValue(const QList<product_form::AttrRow>& rows)
{
    Json value = Json::array();
    for (const product_form::AttrRow& row : rows)
        value.push_back({{"name", row.name.toStdString()}, {"options", row.options.toStdString()}, {"used", row.usedForVariations}});
    return value;
}

// Inverse of attributeRowsValue. The flag must be the boolean true; a 1 or a missing key reads as
// false.
QList<product_form::AttrRow> attributeRowsOf(const Json& value)
{
    QList<product_form::AttrRow> rows;
    if (value.is_array()) {
        for (const Json& row : value)
            rows.append({json::text(row, "name"), json::text(row, "options"), json::field(row, "used") == true});
    }
    return rows;
}

} // namespace

// Ties the form's keys to the widget, or the pair of functions, that reads and writes each value.
// loadedValues returns an object with these same keys, so a key added here needs a value there
// too. The constructor calls it once the widgets exist and before setLoaded.
void ProductFormPage::bindForm()
{
    m_form->bind(QStringLiteral("name"), m_name);
    m_form->bind(QStringLiteral("description"), m_description);
    m_form->bind(QStringLiteral("status"), m_statusField);
    // Categories have no input widget to read: the value is m_selectedCategoryIds and the chips
    // draw it. The setter therefore replaces the list first and redraws the chips after.
    m_form->bind(QStringLiteral("category_ids"),
                 EditSession::Binding{m_chips,
                                      [this] { return Json(std::vector<long long>(m_selectedCategoryIds.begin(), m_selectedCategoryIds.end())); },
                                      [this](const Json& ids) {
                                          m_selectedCategoryIds = idsOf(ids);
                                          refreshCategories();
                                      }});
    m_form->bind(QStringLiteral("attributes"), EditSession::Binding{m_attributesCard, [this] { return attributesValue(); },
                                                                    [this](const Json& rows) {
                                                                        // The same rows again would rebuild the matrix.
                                                                        if (rows != attributesValue())
                                                                            setAttributeRows(attributeRowsOf(rows));
                                                                    }});
    m_form->bind(QStringLiteral("price"), m_price->edit());
    m_form->bind(QStringLiteral("compare_at_price"), m_compareAt->edit());
    m_form->bind(QStringLiteral("stock"), m_stock->edit());
    m_form->bind(QStringLiteral("sku"), m_sku->edit());
    m_form->bind(QStringLiteral("barcode"), m_barcode->edit());
    // The matrix of a new variable product, and the stored variants' rows.
    m_form->bind(QStringLiteral("variants"), EditSession::Binding{m_createVariantsBox, [this] { return matrixValue(); },
                                                                  [this](const Json& value) { setMatrixValue(value); }});
    m_form->bind(QStringLiteral("editVariants"), EditSession::Binding{m_editVariantsBox, [this] { return editVariantsValue(false); },
                                                                      [this](const Json& value) { setEditVariantsValue(value); }});
    m_form->setSaveButton(m_save);
}

Json ProductFormPage::attributesValue() const
{
    return attributeRowsValue(attributeRows());
}

OwnedTask<> ProductFormPage::load(LoadMode mode)
{
    if (!m_id) {
        // Shown before the request is awaited, so the form can be used while the categories are on
        // their way.
        state().setContent();
        co_await loadCategories();
        co_return;
    }
    setTitle(QStringLiteral("جزئیات محصول"));
    // Launched rather than awaited, so neither request holds back the product and the answers may
    // arrive in any order. The refresh methods they call redraw from members, so a late answer
    // finds what the earlier ones left.
    launch(this, loadCategories(), {.context = QStringLiteral("product form: categories")});
    launch(this, loadChannelBots(), {.context = QStringLiteral("product form: channels")});
    // A product record with none of a product's parts would open an empty
    // form that a save writes over the product.
    co_await m_form->load(
        mode, [this] { return m_session.api().get(productPath()); }, {.sections = {"id", "name", "type", "variants"}},
        [](const Json& product) { return product; }, [this](Json&& product) { applyProduct(product); });
}

OwnedTask<> ProductFormPage::loadCategories()
{
    // A failure leaves the card with what it had (or its empty text).
    co_await m_categoryState->load(
        LoadMode::quiet, [this] { return m_session.api().get(QStringLiteral("/categories")); },
        [](const Json& answer) { return answer::dataList(answer); },
        [this](Json&& categories) {
            // If the product came first, its ids already stand in m_selectedCategoryIds and the
            // chips drawn now show them selected.
            m_categories = std::move(categories);
            refreshCategories();
        });
}

OwnedTask<> ProductFormPage::loadChannelBots()
{
    // No bot links when they cannot be read.
    co_await m_channelState->load(
        LoadMode::quiet, [this] { return m_session.api().get(QStringLiteral("/channels")); },
        [](const Json& answer) { return json::field(answer, "data"); }, [this](Json&& channels) { applyChannels(channels); });
}

void ProductFormPage::applyChannels(const Json& channels)
{
    m_telegramBot = product_form::botUsername(channels, "telegram");
    m_baleBot = product_form::botUsername(channels, "bale");
    refreshBotLinks();
}

// Fills a new product from an import. The constructor calls it after buildFrame and before
// bindForm and setLoaded, so it writes to the fields directly and the imported values become the
// starting point of the edit session.
void ProductFormPage::applyImportDraft(const ProductImportDraft& raw)
{
    const ProductImportDraft draft = ImportAttributeLimits::sanitizeDraft(raw);
    m_importSourceLabel = draft.sourceLabel;
    m_name->setText(draft.name);
    m_description->setPlainText(draft.description);
    m_type = draft.type == QLatin1String("variable") ? QStringLiteral("variable") : QStringLiteral("simple");
    m_pendingImportImageUrls = draft.imageUrls;
    m_importImageCount = int(draft.imageUrls.size());
    if (m_type == QLatin1String("simple")) {
        // Rounded to a whole number, halves away from zero: 1250.5 is shown as 1251. A draft
        // without a price leaves the field alone.
        if (draft.price)
            m_price->setText(product_form::shownDigits(QString::number(qint64(std::llround(*draft.price)))));
        if (draft.compareAtPrice)
            m_compareAt->setText(product_form::shownDigits(QString::number(*draft.compareAtPrice)));
        if (draft.sku && !draft.sku->trimmed().isEmpty())
            m_sku->setText(draft.sku->trimmed());
    }
    // A row is edited as text, so the options S and M become "S، M", which splitOptions can take
    // apart again.
    QList<product_form::AttrRow> rows;
    for (const ProductImportAttribute& attribute : draft.attributes)
        rows.append({attribute.name, attribute.options.join(QStringLiteral("، ")), attribute.usedForVariations});
    if (rows.isEmpty())
        rows.append({{}, {}, m_type == QLatin1String("variable")});
    // Must come before the matrix work below, which reads the rows back through attributeRows().
    setAttributeRows(rows);
    if (m_type == QLatin1String("variable")) {
        if (draft.variants.isEmpty()) {
            rebuildCreateVariants();
        } else {
            // Every combination starts as unsold, and those the draft lists are taken out again.
            // Two colours and two sizes give four keys, so a draft with three of them leaves one
            // in the set. If matrixOf reports an error it gives no combinations, and nothing is
            // marked.
            for (const product_form::Combo& combo : product_form::matrixOf(attributeRows()).combos)
                m_unsoldCombos.insert(product_form::comboKey(combo));
            QList<CreateVariantSeed> seeds;
            for (const ProductImportVariant& variant : draft.variants) {
                // comboKey sorts by name, so a variant that lists its attributes in another order
                // than the rows still finds its key.
                m_unsoldCombos.remove(product_form::comboKey(variant.attributes));
                CreateVariantSeed seed;
                seed.combo = variant.attributes;
                seed.price = variant.price ? json::decimalText(*variant.price) : QStringLiteral("0");
                seed.compareAt = variant.compareAtPrice ? QString::number(*variant.compareAtPrice) : QString();
                seed.stock = QString::number(variant.stock);
                seeds.append(seed);
            }
            showCreateVariants(seeds);
        }
    }
    refreshModeWidgets();
}

// Takes over a loaded record. The order matters: loadedValues looks at m_type, and it asks
// editVariantsValue for the stored variants without passing the product, so the type and the edit
// rows must be in place before setLoaded.
void ProductFormPage::applyProduct(const Json& product)
{
    auto textOr = [&](const char* key, const QString& fallback) {
        const QString text = json::text(product, key);
        return text.isEmpty() ? fallback : text;
    };
    m_type = textOr("type", QStringLiteral("simple"));
    m_source = textOr("source", QStringLiteral("hub"));
    m_images = Json::array();
    for (const Json& image : json::field(product, "images")) {
        if (image.is_object())
            m_images.push_back(image);
    }
    const Json& variants = json::field(product, "variants");
    rebuildEditRows(variants.is_array() ? variants : Json::array());
    // One number cannot say which warehouse it changes, so several stock records lock the field.
    // setLocked is called with false as well, which lets a later load open the field again.
    if (m_type == QLatin1String("simple") && variants.is_array() && !variants.empty() && variants[0].is_object())
        m_stock->setLocked(product_form::stockedInSeveralWarehouses(variants[0]), QStringLiteral("موجودی در چند انبار است؛ از صفحه انبار تغییر دهید."));
    // Fields the user changed keep what they typed; the rest show the product.
    m_form->setLoaded(loadedValues(product));
    buildAppBarActions();
    refreshModeWidgets();
}

// The record in the form's terms, one value for each key of bindForm. Texts are built the way the
// fields show them, digits included, so that a mere difference in writing is not taken for an
// edit.
Json ProductFormPage::loadedValues(const Json& product) const
{
    QList<qint64> categories;
    const Json& records = json::field(product, "categories");
    // The records win whenever "categories" is an array, even an empty one; "category_ids" is read
    // when it is not.
    if (records.is_array()) {
        for (const Json& category : records) {
            if (auto id = json::readId(json::field(category, "id")); id && !categories.contains(*id))
                categories << *id;
        }
    } else {
        categories = idsOf(json::field(product, "category_ids"));
    }
    QList<product_form::AttrRow> rows;
    for (const Json& attribute : json::field(product, "attributes")) {
        if (attribute.is_object())
            rows.append({json::text(attribute, "name"), product_form::optionsText(json::field(attribute, "options")), product_form::usedForVariations(attribute)});
    }
    if (rows.isEmpty())
        rows.append({{}, {}, m_type == QLatin1String("variable")});
    const QString status = json::text(product, "status");
    Json values{{"name", json::toStd(json::text(product, "name"))},
                {"description", json::toStd(json::text(product, "description"))},
                {"status", json::toStd(status.isEmpty() ? QStringLiteral("active") : status)},
                {"category_ids", Json(std::vector<long long>(categories.begin(), categories.end()))},
                {"attributes", attributeRowsValue(rows)},
                {"variants", Json::array()},
                {"editVariants", editVariantsValue(true)}};
    // A simple product's single variant is edited through the simple fields;
    // a variable product keeps them as they are (hidden).
    const Json& variants = json::field(product, "variants");
    // Also false for a simple product whose variant list is empty or does not start with an
    // object, so variants[0] is read only when it exists.
    const bool simple = m_type == QLatin1String("simple") && variants.is_array() && !variants.empty() && variants[0].is_object();
    // The conditional makes a temporary copy, and binding it to a const reference keeps it alive
    // to the end of the method.
    const Json& first = simple ? variants[0] : Json::object();
    // Without a simple variant the loaded text is ignored and the field's present text is
    // returned, so setLoaded changes nothing in these fields.
    const auto text = [&](const char* key, ProductNumberField* field, const QString& loaded) {
        values[key] = json::toStd(simple ? loaded : field->text());
    };
    text("price", m_price, product_form::shownDigits(json::field(first, "price").is_null() ? QStringLiteral("0") : json::text(first, "price")));
    text("compare_at_price", m_compareAt, product_form::shownDigits(json::text(first, "compare_at_price")));
    text("stock", m_stock, product_form::shownDigits(QString::number(product_form::onHandFromVariant(first))));
    text("sku", m_sku, json::text(first, "sku"));
    text("barcode", m_barcode, json::text(first, "barcode"));
    return values;
}

} // namespace orvanta::catalog
