#pragma once

#include "core/catalog/import_http_client.h"
#include "core/catalog/product_import_draft.h"
#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace orvanta {

// Basalam's open product API, read from the device: a text search, one
// product by its id, and its record mapped to a draft (amounts in Toman as
// given, variations as variants, specifications as attributes). Every failure
// is ProductImportException.
class BasalamImportClient final
{
public:
    explicit BasalamImportClient(std::shared_ptr<ImportHttpClient> http);

    QCoro::Task<ProductImportDraft> fetchProduct(qint64 id) const;
    // A pasted product link or id gives that product as the only hit.
    QCoro::Task<QList<ProductImportSearchHit>> search(QString query) const;

    // All digits, or a link whose path holds "/product/ID" (any host).
    static std::optional<qint64> parseProductId(const QString& text);
    static ProductImportDraft mapProductDetail(const Json& product);
    static ProductImportSearchHit mapSearchHit(const Json& result);
    // "price" above 0, to the nearest whole number.
    static std::optional<qint64> parsePrice(const Json& record);
    // A higher "primary_price" (or the discount's) beside the price.
    static std::optional<qint64> parseComparePrice(const Json& record);

    static QString sourceLabel();

private:
    std::shared_ptr<ImportHttpClient> m_http;
};

} // namespace orvanta
