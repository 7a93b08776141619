/*
 * Builds the JSON of a product from an import draft, posts it, and then hands the draft's picture
 * addresses to the uploader under the id the backend gave. The work runs in a free coroutine that
 * owns its draft and status, while the body comes from static functions that need neither network
 * nor object. The attributes are turned into JSON first, because the check on a variable product
 * reads that cleaned list and not the draft. Pictures come last, since they need the new id.
 */
#include "core/catalog/product_import_batch_saver.h"

#include "core/api/api_client.h"
#include "core/catalog/import_attribute_limits.h"

#include <cmath>

namespace orvanta {

namespace {

// A whole amount goes as an integer, a fraction as it is.
Json saverAmount(double amount)
{
    // The magnitude is tested before the cast, because converting a double outside the range of
    // qint64 is undefined; NaN and infinity stop at the first test. 1500.0 goes as 1500, while
    // 12.5 differs from its truncation and stays a double.
    if (std::isfinite(amount) && amount == std::trunc(amount) && std::fabs(amount) <= json::kMaxMagnitude)
        return Json(qint64(amount));
    return Json(amount);
}

std::string saverUtf8(const QString& text)
{
    return text.toStdString();
}

// The ApiClient is held by reference across both awaits, so it must outlive the task.
QCoro::Task<std::optional<qint64>> saveImportDraft(ApiClient& api, ProductImportDraft draft, QString status)
{
    // A draft refused by body() throws inside the coroutine, so the caller meets the exception on
    // awaiting the task, not at the call.
    const Json body = ProductImportBatchSaver::body(draft, status);
    const Json reply = co_await api.post(QStringLiteral("/products"), body);
    // A 2xx is a product made: without a readable id it still must not be made again.
    const std::optional<qint64> id = json::readId(json::field(json::field(reply, "data"), "id"));
    if (id && !draft.imageUrls.isEmpty()) {
        // The uploader lives in the coroutine frame until its await ends. Its result is dropped,
        // so the returned id tells nothing of how the pictures fared.
        ImportImageUploader uploader;
        (void)co_await uploader.attachRemoteUrls(api, *id, draft.imageUrls);
    }
    co_return id;
}

} // namespace

QCoro::Task<std::optional<qint64>> ProductImportBatchSaver::saveDraft(ApiClient& api, ProductImportDraft draft,
                                                                    QString status) const
{
    // Holds nothing of this saver, which may go before the request ends.
    return saveImportDraft(api, std::move(draft), std::move(status));
}

Json ProductImportBatchSaver::attributePayload(const QList<ProductImportAttribute>& attributes)
{
    Json payload = Json::array();
    for (const ProductImportAttribute& attribute : ImportAttributeLimits::sanitize(attributes)) {
        const QString name = attribute.name.trimmed();
        if (name.isEmpty() || attribute.options.isEmpty())
            continue;
        Json options = Json::array();
        for (const QString& option : attribute.options)
            options.push_back(saverUtf8(option));
        payload.push_back(Json{{"name", saverUtf8(name)}, {"options", options}, {"used_for_variations", attribute.usedForVariations}});
    }
    return payload;
}

// Uses the values alone, in attribute order: "Dark Red" and "XL" give "SKU-Dark-Red-XL". Empty
// values are skipped so that they leave no doubled dash.
QString ProductImportBatchSaver::variantSku(const ProductImportVariant& variant)
{
    QStringList values;
    for (const auto& pair : variant.attributes) {
        QString value = pair.second;
        value.replace(QLatin1Char(' '), QLatin1Char('-'));
        if (!value.isEmpty())
            values << value;
    }
    return values.isEmpty() ? QStringLiteral("SKU-import") : QStringLiteral("SKU-") + values.join(QLatin1Char('-'));
}

Json ProductImportBatchSaver::body(const ProductImportDraft& draft, const QString& status)
{
    const std::string sentStatus = status == QLatin1String("active") ? "active" : "draft";
    Json attributes = attributePayload(draft.attributes);
    const bool variable = draft.type == QLatin1String("variable") && !draft.variants.isEmpty();
    if (variable) {
        bool spans = false;
        for (const Json& attribute : attributes)
            spans = spans || attribute.value("used_for_variations", false);
        if (!spans)
            throw ApiException(QStringLiteral("محصول متغیر بدون ویژگی وریانت‌ساز."), 422);
    }
    const QString name = draft.name.trimmed();
    // A blank description falls back to the trimmed name, not to the placeholder name below: with
    // both blank, the description goes out empty.
    const QString description = draft.description.trimmed().isEmpty() ? name : draft.description.trimmed();

    Json body = Json::object();
    body["name"] = saverUtf8(name.isEmpty() ? QStringLiteral("محصول") : name);
    body["type"] = variable ? "variable" : "simple";
    body["description"] = saverUtf8(description);
    body["status"] = sentStatus;
    // A variable product carries price, SKU and stock on its variants; the draft's own price and
    // SKU are not sent.
    if (variable) {
        body["attributes"] = std::move(attributes);
        Json variants = Json::array();
        for (const ProductImportVariant& variant : draft.variants) {
            Json item = Json::object();
            item["sku"] = saverUtf8(variantSku(variant));
            item["price"] = saverAmount(variant.price.value_or(0));
            if (variant.compareAtPrice)
                item["compare_at_price"] = *variant.compareAtPrice;
            // Keyed by attribute name, so of two pairs with the same name the later value stays.
            Json map = Json::object();
            for (const auto& [attribute, value] : variant.attributes)
                map[saverUtf8(attribute)] = saverUtf8(value);
            item["attributes"] = std::move(map);
            item["stock"] = Json{{"on_hand", variant.stock}};
            variants.push_back(std::move(item));
        }
        body["variants"] = std::move(variants);
        return body;
    }
    if (draft.sku && !draft.sku->trimmed().isEmpty())
        body["sku"] = saverUtf8(*draft.sku);
    body["price"] = saverAmount(draft.price.value_or(0));
    if (draft.compareAtPrice)
        body["compare_at_price"] = *draft.compareAtPrice;
    body["stock"] = Json{{"on_hand", 0}};
    // Still filled here: the move in the variable branch is followed by its return.
    body["attributes"] = std::move(attributes);
    return body;
}

} // namespace orvanta
