// The editor's writes: the request bodies, saving, and the product's
// status, archive, delete, bot links, quick category and labels.

#include "features/catalog/product_form_page.h"

#include "config/app_config.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/catalog/import_attribute_limits.h"
#include "core/l10n/app_labels.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/navigator.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/routes.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "features/catalog/barcode_print_item.h"
#include "features/catalog/product_form_fields.h"
#include "features/catalog/product_form_rows.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>

#include <cmath>

namespace orvanta {

using namespace product_form;

namespace {

const QString requiredVariation = QStringLiteral("حداقل یک ویژگی وریانت‌ساز با مقادیر لازم است.");

// Clears `busy` when the scope ends while the page lives.
class SavingHold final
{
public:
    SavingHold(ProductFormPage* page, std::function<void(bool)> set)
        : m_page(page)
        , m_set(std::move(set))
    {
        m_set(true);
    }
    ~SavingHold()
    {
        if (m_page)
            m_set(false);
    }
    SavingHold(const SavingHold&) = delete;
    SavingHold& operator=(const SavingHold&) = delete;

private:
    QPointer<ProductFormPage> m_page;
    std::function<void(bool)> m_set;
};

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

} // namespace

bool ProductFormPage::checkNumbers()
{
    bool fine = true;
    if (!m_id && m_type == QLatin1String("simple")) {
        for (ProductNumberField* field : {m_price, m_compareAt, m_stock})
            fine = field->check() && fine;
    } else if (!m_id) {
        fine = checkCreateRows() && fine;
    } else if (m_type == QLatin1String("simple") && !m_editRows.isEmpty()) {
        for (ProductNumberField* field : {m_price, m_compareAt, m_stock})
            fine = field->check() && fine;
    } else {
        fine = checkEditRows() && fine;
    }
    return fine;
}

Json ProductFormPage::simpleCreateBody() const
{
    Json body;
    body["name"] = m_name->text().trimmed().toStdString();
    body["type"] = "simple";
    body["description"] = m_description->toPlainText().trimmed().toStdString();
    body["status"] = m_status.toStdString();
    body["sku"] = orNull(m_sku->text());
    body["barcode"] = orNull(m_barcode->text());
    body["price"] = numberOr(m_price->text(), 0);
    body["compare_at_price"] = numberOr(m_compareAt->text(), Json());
    body["stock"] = Json{{"on_hand", parseStock(m_stock->text())}};
    body["attributes"] = attributePayload(attributeRows());
    body["category_ids"] = Json(std::vector<long long>(m_selectedCategoryIds.begin(), m_selectedCategoryIds.end()));
    return body;
}

Json ProductFormPage::variableCreateBody() const
{
    Json body;
    body["name"] = m_name->text().trimmed().toStdString();
    body["type"] = "variable";
    body["description"] = m_description->toPlainText().trimmed().toStdString();
    body["status"] = m_status.toStdString();
    body["attributes"] = attributePayload(attributeRows());
    body["category_ids"] = Json(std::vector<long long>(m_selectedCategoryIds.begin(), m_selectedCategoryIds.end()));
    body["variants"] = createVariantsPayload();
    return body;
}

Json ProductFormPage::updateBody() const
{
    Json body;
    body["name"] = m_name->text().trimmed().toStdString();
    body["description"] = m_description->toPlainText().trimmed().toStdString();
    body["status"] = m_status.toStdString();
    body["attributes"] = attributePayload(attributeRows());
    body["category_ids"] = Json(std::vector<long long>(m_selectedCategoryIds.begin(), m_selectedCategoryIds.end()));
    return body;
}

QList<std::pair<qint64, Json>> ProductFormPage::variantUpdates() const
{
    QList<std::pair<qint64, Json>> updates;
    if (m_type == QLatin1String("simple")) {
        if (m_editRows.isEmpty())
            return updates;
        Json body;
        body["sku"] = orNull(m_sku->text());
        body["barcode"] = orNull(m_barcode->text());
        body["price"] = numberOr(m_price->text(), 0);
        body["compare_at_price"] = numberOr(m_compareAt->text(), Json());
        // Stock goes out only when typed: the backend keeps what others moved meanwhile.
        if (!m_stock->edit()->isReadOnly() && m_stock->text() != m_baseline.stock)
            body["stock"] = Json{{"on_hand", parseStock(m_stock->text())}};
        body["status"] = m_status == QLatin1String("archived") ? "inactive" : "active";
        updates.append(std::make_pair(editRowId(0), body));
        return updates;
    }
    return editRowUpdates();
}

OwnedTask<> ProductFormPage::save()
{
    if (m_saving || m_uploadingImages || m_createUnknown)
        co_return;
    setError({});
    if (!checkNumbers()) {
        setError(QStringLiteral("عددهای نامعتبر را درست کنید."));
        co_return;
    }
    SavingHold hold(this, [this](bool busy) { setSaving(busy); });
    const bool creating = !m_id;
    try {
        if (creating) {
            Json body;
            if (m_type == QLatin1String("simple")) {
                body = simpleCreateBody();
            } else {
                rebuildCreateVariants();
                const Matrix matrix = matrixOf(attributeRows());
                if (!matrix.error.isEmpty())
                    throw ApiException(matrix.error, 422);
                const Json attributes = attributePayload(attributeRows());
                const bool varies = std::any_of(attributes.begin(), attributes.end(),
                                                [](const Json& a) { return a.value("used_for_variations", false); });
                if (!varies || m_createRowsShown == 0)
                    throw ApiException(requiredVariation, 422);
                body = variableCreateBody();
            }
            const Json reply = co_await m_session.api().post(QStringLiteral("/products"), body);
            const auto id = json::readId(json::field(json::field(reply, "data"), "id"));
            if (!id) {
                m_createUnknown = true;
                setError(QStringLiteral("پاسخ سرور شناسه محصول نداشت؛ شاید محصول ساخته شده باشد. فهرست محصولات را ببینید و دوباره "
                                        "نسازید."));
                co_return;
            }
            co_await enterEditAfterCreate(*id);
            co_return;
        }
        co_await m_session.api().patch(productPath(), updateBody());
        for (const auto& [variantId, body] : variantUpdates())
            co_await m_session.api().patch(QStringLiteral("/variants/") + QString::number(variantId), body);
    } catch (const ApiException& e) {
        if (creating && e.outcomeUnknown()) {
            m_createUnknown = true;
            setError(QStringLiteral("معلوم نیست محصول ساخته شد یا نه؛ فهرست محصولات را ببینید و دوباره نسازید."));
        } else {
            setError(e.message());
        }
        co_return;
    }
    m_saving = false;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, true);
}

OwnedTask<> ProductFormPage::enterEditAfterCreate(qint64 id)
{
    clearCreateVariants();
    const QStringList urls = m_pendingImportImageUrls;
    m_pendingImportImageUrls.clear();
    m_id = id;
    co_await load(LoadMode::loud);
    m_saving = false;
    refreshControls();
    showSnack(QStringLiteral("محصول ایجاد شد."));
    if (!urls.isEmpty())
        launch(this, uploadImportImagesInBackground(urls), {.context = QStringLiteral("import images")});
}

OwnedTask<> ProductFormPage::setProductStatus(QString status)
{
    if (!m_id || m_saving)
        co_return;
    const QString stored = m_status;
    SavingHold hold(this, [this](bool busy) { setSaving(busy); });
    setError({});
    setStatusChoice(status);
    bool productChanged = false;
    bool failed = false;
    try {
        co_await m_session.api().patch(productPath(), Json{{"status", status.toStdString()}});
        productChanged = true;
        if (m_type == QLatin1String("simple") && !m_editRows.isEmpty()) {
            co_await m_session.api().patch(QStringLiteral("/variants/") + QString::number(editRowId(0)),
                                           Json{{"status", status == QLatin1String("archived") ? "inactive" : "active"}});
        }
    } catch (const ApiException& e) {
        setError(e.message());
        failed = true;
    }
    if (failed) {
        // Show what is stored: the old status, or the product's new one when only its variant failed.
        if (productChanged) {
            const QString message = errorText();
            co_await reloadProduct();
            setError(message);
        } else {
            setStatusChoice(stored);
        }
        co_return;
    }
    co_await reloadProduct();
    showSnack(QStringLiteral("وضعیت به «") + AppLabels::productStatus(status) + QStringLiteral("» تغییر کرد."));
}

OwnedTask<> ProductFormPage::archiveProduct()
{
    if (!m_id || m_saving)
        co_return;
    const bool confirmed = co_await confirmInPersian(this, QStringLiteral("archiveProductDialog"), QStringLiteral("بایگانی محصول"),
                                                     QStringLiteral("محصول غیرفعال و از فهرست فعال‌ها خارج می‌شود. ادامه می‌دهید؟"),
                                                     QStringLiteral("بایگانی"));
    if (!confirmed || m_saving)
        co_return;
    SavingHold hold(this, [this](bool busy) { setSaving(busy); });
    setError({});
    try {
        co_await m_session.api().del(productPath());
    } catch (const ApiException& e) {
        setError(e.message());
        co_return;
    }
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, true);
}

OwnedTask<> ProductFormPage::deleteProduct()
{
    if (!m_id || m_saving)
        co_return;
    const bool confirmed = co_await confirmInPersian(
        this, QStringLiteral("deleteProductDialog"), QStringLiteral("حذف دائمی محصول"),
        QStringLiteral("این محصول برای همیشه حذف می‌شود. اگر در سفارشی استفاده شده باشد حذف انجام نمی‌شود."), QStringLiteral("حذف"));
    if (!confirmed || m_saving)
        co_return;
    SavingHold hold(this, [this](bool busy) { setSaving(busy); });
    setError({});
    try {
        co_await m_session.api().del(productPath(), Query{{QStringLiteral("force"), QStringLiteral("1")}});
    } catch (const ApiException& e) {
        setError(e.message());
        co_return;
    }
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, true);
}

OwnedTask<> ProductFormPage::copyTelegramLink()
{
    if (const auto link = telegramLink()) {
        QApplication::clipboard()->setText(*link);
        showSnack(QStringLiteral("لینک تلگرام محصول کپی شد"));
    } else {
        showSnack(QStringLiteral("ربات تلگرام وصل نیست؛ از بخش کانال‌ها متصل کنید."));
    }
    co_return;
}

OwnedTask<> ProductFormPage::copyBaleLink()
{
    if (const auto link = baleLink()) {
        QApplication::clipboard()->setText(*link);
        showSnack(QStringLiteral("لینک بله محصول کپی شد"));
    } else {
        showSnack(QStringLiteral("ربات بله وصل نیست؛ از بخش کانال‌ها متصل کنید."));
    }
    co_return;
}

OwnedTask<> ProductFormPage::showQuickCreateCategoryDialog()
{
    if (m_saving)
        co_return;
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("quickCategoryDialog"), QStringLiteral("دسته‌بندی جدید")));
    ui::rightToLeftDialog(dialog.get());
    dialog->body()->addWidget(ui::faLabel(QStringLiteral("نام دسته"), ui::TextStyle::labelLarge));
    auto* name = new QLineEdit(dialog.get());
    name->setObjectName(QStringLiteral("categoryName"));
    followTypedDirection(name);
    dialog->body()->addWidget(name);
    dialog->body()->addWidget(ui::faLabel(QStringLiteral("اسلاگ انگلیسی (اختیاری)"), ui::TextStyle::labelLarge));
    auto* slug = new QLineEdit(dialog.get());
    slug->setObjectName(QStringLiteral("categorySlug"));
    slug->setLayoutDirection(Qt::LeftToRight);
    dialog->body()->addWidget(slug);
    dialog->addConfirmActions(QStringLiteral("ایجاد دسته"));
    QPointer<QLineEdit> nameField = name;
    QPointer<QLineEdit> slugField = slug;
    dialog->setSubmit([this, nameField, slugField](AppDialog* d) -> OwnedTask<bool> {
        const QString text = nameField ? nameField->text().trimmed() : QString();
        if (text.isEmpty())
            co_return true;
        if (m_saving)
            co_return false;
        SavingHold hold(this, [this](bool busy) { setSaving(busy); });
        Json created;
        try {
            const Json reply = co_await m_session.api().post(
                QStringLiteral("/categories"), Json{{"name", text.toStdString()}, {"slug", orNull(slugField ? slugField->text() : QString())}});
            created = answer::dataObject(reply);
        } catch (const ApiException& e) {
            d->showError(e.message());
            co_return false;
        }
        co_await loadCategories();
        if (const auto id = json::integer(json::field(created, "id"))) {
            if (!m_selectedCategoryIds.contains(*id))
                m_selectedCategoryIds << *id;
            refreshCategories();
        }
        showSnack(QStringLiteral("دسته «") + json::text(created, "name") + QStringLiteral("» ساخته و انتخاب شد."));
        co_return true;
    });
    name->setFocus();
    co_await dialog.exec();
}

void ProductFormPage::printLabels()
{
    if (!Routes::has(RouteId::barcodeLabels))
        return;
    const QList<BarcodePrintItem> items = labelItems();
    if (items.isEmpty())
        return;
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    args.record = barcodeItemsToJson(items);
    launch(this, Routes::open(RouteId::barcodeLabels, args), {.context = QStringLiteral("print labels")});
}

} // namespace orvanta
