// The editor's writes: the request bodies, saving, and the product's
// status, archive, delete, bot links, quick category and labels.

#include "features/catalog/product_form_page.h"

#include "config/app_config.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/catalog/import_attribute_limits.h"
#include "core/catalog/import_image_uploader.h"
#include "core/l10n/app_labels.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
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

namespace orvanta::catalog {

namespace {

const QString requiredVariation = QStringLiteral("حداقل یک ویژگی وریانت‌ساز با مقادیر لازم است.");

} // namespace

// Picks the inputs that the coming request will read. A new simple product uses the page's own
// price and stock fields, and so does an existing one once its variant row is loaded. A new
// variable product uses the create rows, and the remaining cases use the edit rows.
bool ProductFormPage::checkNumbers()
{
    bool fine = true;
    if (!m_id && m_type == QLatin1String("simple")) {
        // check() stands left of `&&` so that it runs for each field even after one has failed.
        // The other way round, the loop would skip the checks after the first bad number.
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

// Reads the number fields without reporting errors, so checkNumbers must have passed first; save
// sees to that through checkBeforeSave. The fallbacks differ: 0 for the price, but null for
// compare_at_price, so a missing compare price is not sent as a price of zero.
Json ProductFormPage::simpleCreateBody() const
{
    Json body;
    body["name"] = m_name->text().trimmed().toStdString();
    body["type"] = "simple";
    body["description"] = m_description->toPlainText().trimmed().toStdString();
    body["status"] = status().toStdString();
    body["sku"] = product_form::trimmedOrNull(m_sku->text());
    body["barcode"] = product_form::trimmedOrNull(m_barcode->text());
    body["price"] = product_form::numberOr(m_price->text(), 0);
    body["compare_at_price"] = product_form::numberOr(m_compareAt->text(), Json());
    body["stock"] = Json{{"on_hand", product_form::parseStock(m_stock->text())}};
    body["attributes"] = product_form::attributePayload(attributeRows());
    // With no category selected this is an empty array, not null or a missing key.
    body["category_ids"] = Json(std::vector<long long>(m_selectedCategoryIds.begin(), m_selectedCategoryIds.end()));
    return body;
}

// Has no sku, barcode, price or stock at product level, unlike the simple body; the rows go out
// under `variants`. checkBeforeSave has rebuilt those rows before this runs.
Json ProductFormPage::variableCreateBody() const
{
    Json body;
    body["name"] = m_name->text().trimmed().toStdString();
    body["type"] = "variable";
    body["description"] = m_description->toPlainText().trimmed().toStdString();
    body["status"] = status().toStdString();
    body["attributes"] = product_form::attributePayload(attributeRows());
    body["category_ids"] = Json(std::vector<long long>(m_selectedCategoryIds.begin(), m_selectedCategoryIds.end()));
    body["variants"] = createVariantsPayload();
    return body;
}

// Leaves out the type, and also the sku, barcode, prices and stock. For an existing product those
// belong to its variants and go out through variantUpdates.
Json ProductFormPage::updateBody() const
{
    Json body;
    body["name"] = m_name->text().trimmed().toStdString();
    body["description"] = m_description->toPlainText().trimmed().toStdString();
    body["status"] = status().toStdString();
    body["attributes"] = product_form::attributePayload(attributeRows());
    body["category_ids"] = Json(std::vector<long long>(m_selectedCategoryIds.begin(), m_selectedCategoryIds.end()));
    return body;
}

// Pairs each variant id with its PATCH body. A simple product keeps its sku, prices and stock on a
// single variant, so it gives one pair built from the page's own fields, or none while no row is
// loaded. A variable product takes its pairs from the edit rows.
QList<std::pair<qint64, Json>> ProductFormPage::variantUpdates() const
{
    QList<std::pair<qint64, Json>> updates;
    if (m_type == QLatin1String("simple")) {
        if (m_editRows.isEmpty())
            return updates;
        Json body;
        body["sku"] = product_form::trimmedOrNull(m_sku->text());
        body["barcode"] = product_form::trimmedOrNull(m_barcode->text());
        body["price"] = product_form::numberOr(m_price->text(), 0);
        body["compare_at_price"] = product_form::numberOr(m_compareAt->text(), Json());
        // Stock goes out only when typed: the backend keeps what others moved meanwhile.
        if (!m_stock->edit()->isReadOnly() && m_form->isDirty(QStringLiteral("stock")))
            body["stock"] = Json{{"on_hand", product_form::parseStock(m_stock->text())}};
        // The variant gets only two states from the product's status: "archived" becomes
        // "inactive", while "active" and "draft" both become "active".
        body["status"] = status() == QLatin1String("archived") ? "inactive" : "active";
        updates.append(std::make_pair(editRowId(0), body));
        return updates;
    }
    return editRowUpdates();
}

// Clears the old error first, so a message left on the page belongs to this attempt. Existing
// products and simple ones need only the number check; a new variable product must also have a
// valid variant matrix.
bool ProductFormPage::checkBeforeSave()
{
    setError({});
    if (!checkNumbers()) {
        setError(QStringLiteral("عددهای نامعتبر را درست کنید."));
        return false;
    }
    if (m_id || m_type != QLatin1String("variable"))
        return true;
    // Must come before m_createRowsShown is read below and before createSteps builds the
    // `variants` body from the rows.
    rebuildCreateVariants();
    const product_form::Matrix matrix = product_form::matrixOf(attributeRows());
    if (!matrix.error.isEmpty()) {
        setError(matrix.error);
        return false;
    }
    const Json attributes = product_form::attributePayload(attributeRows());
    // An attribute without the `used_for_variations` key counts as false.
    const bool varies = std::any_of(attributes.begin(), attributes.end(), [](const Json& a) { return a.value("used_for_variations", false); });
    // Both are needed: an attribute that makes variants, and at least one row to send. Otherwise a
    // variable product would be posted with an empty variant list.
    if (!varies || m_createRowsShown == 0) {
        setError(requiredVariation);
        return false;
    }
    return true;
}

// Runs one save, for a new product or an existing one. checkBeforeSave stands last in the guard
// because it changes the page's error and rows, which an attempt refused as busy or unsavable
// should leave alone.
OwnedTask<> ProductFormPage::save()
{
    // The save ends by turning to edit mode or closing: it is never followed by another.
    if (actions().isBusy() || !m_form->canSave() || !checkBeforeSave())
        co_return;
    // Kept in a local because enterEditAfterCreate sets m_id, after which `!m_id` would no longer
    // tell which kind of save this was.
    const bool creating = !m_id;
    // Carries the new id out of createSteps, whose own result is just an empty object. It is
    // shared so that the callback and this coroutine see the same value, and it stays empty until
    // the server's reply has given an id.
    auto created = std::make_shared<std::optional<qint64>>();
    EditSession::Save saving;
    saving.steps = [this, creating, created](const Json&, SaveSteps& steps) {
        return creating ? createSteps(steps, created) : updateSteps(steps);
    };
    saving.successText = QStringLiteral("محصول ایجاد شد.");
    // The success text speaks of a created product, so an update is marked quiet.
    saving.quiet = !creating;
    // A create that may have reached the server must not be repeated, or the product could exist
    // twice, so that case blocks saving. An update goes to showFailure even when its outcome is
    // unknown, since sending the same values again makes no second product.
    saving.onFailure = [this, creating](const ApiException& failure) {
        if (creating && failure.outcomeUnknown())
            setCreateUnknown(failure.reason());
        else
            showFailure(failure);
    };
    if (!co_await m_form->save(std::move(saving)))
        co_return;
    // A create stays on the page and turns it to edit mode; an update falls through and closes the
    // page with `true` as its result.
    if (creating) {
        if (*created)
            co_await enterEditAfterCreate(**created);
        co_return;
    }
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, true);
}

// Counts one step for the product and one for all images together: three image URLs still give a
// total of 2.
OwnedTask<Json> ProductFormPage::createSteps(SaveSteps& steps, std::shared_ptr<std::optional<qint64>> created)
{
    const Json body = m_type == QLatin1String("simple") ? simpleCreateBody() : variableCreateBody();
    const QStringList urls = m_pendingImportImageUrls;
    steps.setTotal(urls.isEmpty() ? 1 : 2);
    const Json reply = co_await steps.run(QStringLiteral("ساخت محصول"), createProduct(body));
    // The dereference relies on createProduct, which throws when the reply has no readable id.
    const qint64 id = *json::readId(json::field(json::field(reply, "data"), "id"));
    *created = id;
    // Emptied as soon as the product exists and before the images are attached, so a failure there
    // cannot leave the URLs waiting for another create. `urls` is a copy and still holds them.
    m_pendingImportImageUrls.clear();
    if (!urls.isEmpty())
        co_await steps.runOptional(QStringLiteral("تصاویر"), attachImportImages(id, urls));
    co_return Json::object();
}

// Sorts failures by whether the product may exist. A failure with a known outcome passes on
// unchanged. An unknown outcome, or a success without an id, is thrown with the last argument
// true, so that save's failure handler blocks another create.
OwnedTask<Json> ProductFormPage::createProduct(Json body)
{
    Json reply;
    try {
        reply = co_await m_session.api().post(QStringLiteral("/products"), body);
    } catch (const ApiException& e) {
        if (!e.outcomeUnknown())
            throw;
        throw ApiException(QStringLiteral("معلوم نیست محصول ساخته شد یا نه؛ فهرست محصولات را ببینید و دوباره نسازید."), e.statusCode(), true);
    }
    // Made, but without an id the editor cannot go on with it: no second create.
    if (!json::readId(json::field(json::field(reply, "data"), "id"))) {
        throw ApiException(
            QStringLiteral("پاسخ سرور شناسه محصول نداشت؛ شاید محصول ساخته شده باشد. فهرست محصولات را ببینید و دوباره نسازید."), 0, true);
    }
    co_return reply;
}

// Attaches the remote images to a product that already exists. Succeeds if at least one image was
// stored: 3 of 5 is reported as a result, while 0 is thrown as a failure.
OwnedTask<Json> ProductFormPage::attachImportImages(qint64 id, QStringList urls)
{
    // Caps the number shown at the uploader's limit, so the progress and the final message do not
    // count images beyond it.
    const int handed = std::min(int(urls.size()), ImportImageUploader::maxRemote);
    m_upload = UploadProgress{0, handed};
    refreshImages();
    ImportImageUploader uploader;
    ImportImageUploader::Callbacks callbacks;
    QPointer<ProductFormPage> self(this);
    callbacks.onProgress = [self](int done, int total) {
        // The page may be gone when progress arrives, hence the QPointer. The m_upload test drops
        // reports that come after the upload has ended, which would otherwise bring the progress
        // display back.
        if (self && self->m_upload) {
            self->m_upload = UploadProgress{done, total};
            self->refreshImages();
        }
    };
    int count = 0;
    try {
        count = co_await uploader.attachRemoteUrls(m_session.api(), id, urls, callbacks);
    } catch (const std::exception& e) {
        m_upload.reset();
        // Turns whatever standard exception the uploader raised into the ApiException that the
        // save's failure handling works with; 0 stands in for an HTTP status.
        throw ApiException(QStringLiteral("ذخیرهٔ تصاویر ناموفق بود: ") + QString::fromUtf8(e.what()), 0);
    }
    m_upload.reset();
    refreshImages();
    if (count < 1)
        throw ApiException(QStringLiteral("ذخیرهٔ تصاویر ناموفق بود. دستی آپلود کنید."), 0);
    actions().tell(QString::number(count) + QStringLiteral(" از ") + QString::number(handed) + QStringLiteral(" تصویر ذخیره شد."));
    co_return Json::object();
}

// Builds all bodies before the first co_await, so edits made while a request is running cannot
// slip into the later ones. The product goes first, then its variants one by one: three variants
// make 4 steps. These are separate requests, so what was stored before a failure stays stored.
OwnedTask<Json> ProductFormPage::updateSteps(SaveSteps& steps)
{
    const Json body = updateBody();
    const QList<std::pair<qint64, Json>> variants = variantUpdates();
    steps.setTotal(int(variants.size()) + 1);
    co_await steps.run(QStringLiteral("ذخیره محصول"), m_session.api().patch(productPath(), body));
    for (const auto& [variantId, variant] : variants) {
        // This label serves a simple product, whose single variant the user does not see as one.
        // For a variable product the matching row's label replaces it, so a failure names the
        // variant concerned.
        QString label = QStringLiteral("قیمت و موجودی");
        for (const EditVariantRow* row : std::as_const(m_editRows)) {
            if (row->id == variantId && m_type != QLatin1String("simple"))
                label = QStringLiteral("تنوع ") + row->label;
        }
        co_await steps.run(label, m_session.api().patch(QStringLiteral("/variants/") + QString::number(variantId), variant));
    }
    co_return Json::object();
}

// Blocks further saving from this form, because a second create could make a duplicate. The
// message asks the user to look in the product list instead.
void ProductFormPage::setCreateUnknown(const QString& message)
{
    m_createUnknown = true;
    m_form->setSaveBlocked(true);
    setError(message);
}

// Setting m_id is what turns the page to editing: checkNumbers, checkBeforeSave and save all
// branch on it. It is set before load, and the create rows are cleared first because they have no
// part in an edit.
OwnedTask<> ProductFormPage::enterEditAfterCreate(qint64 id)
{
    clearCreateVariants();
    m_id = id;
    co_await load(LoadMode::loud);
}

// Stores the status at once, apart from save. Only status values are sent, so other edits in the
// form are not written along with it.
OwnedTask<> ProductFormPage::setProductStatus(QString status)
{
    if (!m_id || actions().isBusy())
        co_return;
    setError({});
    // The choice shows at once; it goes back when nothing of it was stored.
    setStatusChoice(status);
    const std::optional<Json> done = co_await actions().run(
        {.steps = [this, status](SaveSteps& steps) { return statusSteps(steps, status); },
         .successText = QStringLiteral("وضعیت به «") + AppLabels::productStatus(status) + QStringLiteral("» تغییر کرد."),
         .onFailure = [this](const ApiException& failure) { showFailure(failure); }});
    // After a part of it landed, the reload shows the stored status.
    if (!done)
        m_form->revert(QStringLiteral("status"));
}

// Keeps a simple product's single variant in step with the product: "draft" patches the product to
// "draft" and the variant to "active". The variants of a variable product are not touched. The
// row's id is read before the first request and used only when there is a row.
OwnedTask<Json> ProductFormPage::statusSteps(SaveSteps& steps, QString status)
{
    const bool simpleVariant = m_type == QLatin1String("simple") && !m_editRows.isEmpty();
    const qint64 variantId = editRowId(0);
    steps.setTotal(simpleVariant ? 2 : 1);
    co_await steps.run(QStringLiteral("وضعیت محصول"), m_session.api().patch(productPath(), Json{{"status", status.toStdString()}}));
    if (simpleVariant) {
        co_await steps.run(QStringLiteral("وضعیت تنوع"),
                           m_session.api().patch(QStringLiteral("/variants/") + QString::number(variantId),
                                                 Json{{"status", status == QLatin1String("archived") ? "inactive" : "active"}}));
    }
    co_return Json::object();
}

// Sends a plain DELETE; deleteProduct uses the same path with `force=1`. The page closes only
// after the request has succeeded, so on failure the user stays with the error.
OwnedTask<> ProductFormPage::archiveProduct()
{
    if (!m_id || actions().isBusy())
        co_return;
    const bool confirmed = co_await confirmInPersian(this, QStringLiteral("archiveProductDialog"), QStringLiteral("بایگانی محصول"),
                                                     QStringLiteral("محصول غیرفعال و از فهرست فعال‌ها خارج می‌شود. ادامه می‌دهید؟"),
                                                     QStringLiteral("بایگانی"));
    if (!confirmed)
        co_return;
    setError({});
    // No reload, because the page closes on success.
    const std::optional<Json> done = co_await actions().run({.request = [this] { return m_session.api().del(productPath()); },
                                                             .reload = false,
                                                             .onFailure = [this](const ApiException& failure) { showFailure(failure); }});
    if (!done)
        co_return;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, true);
}

// The `force=1` query is all that sets this request apart from archiving, so dropping it would
// turn a permanent delete into an archive. A refusal by the server goes to showFailure and leaves
// the page open.
OwnedTask<> ProductFormPage::deleteProduct()
{
    if (!m_id || actions().isBusy())
        co_return;
    const bool confirmed = co_await confirmInPersian(
        this, QStringLiteral("deleteProductDialog"), QStringLiteral("حذف دائمی محصول"),
        QStringLiteral("این محصول برای همیشه حذف می‌شود. اگر در سفارشی استفاده شده باشد حذف انجام نمی‌شود."), QStringLiteral("حذف"),
        ConfirmTone::destructive);
    if (!confirmed)
        co_return;
    setError({});
    const std::optional<Json> done = co_await actions().run(
        {.request = [this] { return m_session.api().del(productPath(), Query{{QStringLiteral("force"), QStringLiteral("1")}}); },
         .reload = false,
         .onFailure = [this](const ApiException& failure) { showFailure(failure); }});
    if (!done)
        co_return;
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
    // Nothing is awaited here; the co_return makes this a coroutine, as the OwnedTask return type
    // needs.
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

// Lets the user add a category without leaving the editor and selects it for this product. The
// selection changes only the form; it reaches the server with the next save, in `category_ids`.
OwnedTask<> ProductFormPage::showQuickCreateCategoryDialog()
{
    if (actions().isBusy())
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
    // The submit callback outlives this block's plain pointers, so it holds guarded ones and reads
    // an empty text if a field is gone.
    QPointer<QLineEdit> nameField = name;
    QPointer<QLineEdit> slugField = slug;
    dialog->setSubmit([this, nameField, slugField](AppDialog* d) -> OwnedTask<bool> {
        const QString text = nameField ? nameField->text().trimmed() : QString();
        // A blank name posts nothing and still returns true, the same result as a created
        // category.
        if (text.isEmpty())
            co_return true;
        const Json body{{"name", text.toStdString()}, {"slug", product_form::trimmedOrNull(slugField ? slugField->text() : QString())}};
        // Without a reload of the product, since only the category list has changed;
        // loadCategories below fetches that. Failures go to the dialog's own handler and not to
        // the page behind it.
        const std::optional<Json> reply =
            co_await actions().run({.request = [this, body] { return m_session.api().post(QStringLiteral("/categories"), body); },
                                    .reload = false,
                                    .onFailure = d->failureHandler()});
        if (!reply)
            co_return false;
        const Json created = json::field(*reply, "data");
        // Comes before toggleCategory so that the list is fetched again before the new category is
        // selected in it.
        co_await loadCategories();
        if (const auto id = json::integer(json::field(created, "id")))
            toggleCategory(*id, true);
        showSnack(QStringLiteral("دسته «") + json::text(created, "name") + QStringLiteral("» ساخته و انتخاب شد."));
        co_return true;
    });
    name->setFocus();
    co_await dialog.exec();
}

// Does nothing, without a message, when no label page is registered or there is no item to print.
// The items travel as JSON in `record`, while the session and this page are passed as pointers and
// must outlive their use there.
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
    // This method is no coroutine and cannot await the opened page, so launch runs the task on its
    // own.
    launch(this, Routes::open(RouteId::barcodeLabels, args), {.context = QStringLiteral("print labels")});
}

} // namespace orvanta::catalog
