#pragma once

#include "core/catalog/import_image_uploader.h"
#include "core/catalog/product_import_draft.h"
#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orvanta {

class ApiClient;

// Creates one product from a draft without the product editor: the body of
// POST "/products", then the draft's remote pictures attached to the new
// product (a picture that cannot be attached is skipped).
class ProductImportBatchSaver final
{
public:
    ProductImportBatchSaver() = default;

    // The new product's id; none when the backend answered 2xx without a
    // readable one: the product exists, its id is unknown (and its pictures
    // are not attached). ApiException from the backend or from the check of
    // body(), before any request.
    QCoro::Task<std::optional<qint64>> saveDraft(ApiClient& api, ProductImportDraft draft, QString status) const;

    // The body of POST "/products": a variable product when the draft says so
    // and has variants, else a simple one; "active" only for exactly
    // "active", else "draft". A variable draft without an attribute that
    // spans its variants is refused (ApiException 422).
    static Json body(const ProductImportDraft& draft, const QString& status);
    // The attributes as sent: sanitized, those without a name or options left out.
    static Json attributePayload(const QList<ProductImportAttribute>& attributes);
    // "SKU-" and the variant's values with spaces as "-"; "SKU-import" when none.
    static QString variantSku(const ProductImportVariant& variant);
};

} // namespace orvanta
