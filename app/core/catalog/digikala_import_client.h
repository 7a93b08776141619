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

// Digikala's public product API, read from the device: a text search, one
// product by its id, and its record mapped to a draft (rial halved to Toman by
// ten, colours and sizes as variants, specifications as attributes). Every
// failure is ProductImportException.
class DigikalaImportClient final
{
public:
    explicit DigikalaImportClient(std::shared_ptr<ImportHttpClient> http);

    QCoro::Task<ProductImportDraft> fetchProduct(qint64 id) const;
    // A pasted link or dkp code gives that product as the only hit.
    QCoro::Task<QList<ProductImportSearchHit>> search(QString query) const;

    // "dkp-123", "DKP_123" or a link holding one, or all digits.
    static std::optional<qint64> parseProductId(const QString& text);
    static ProductImportDraft mapProductDetail(const Json& product);
    static ProductImportSearchHit hitFromSearch(const Json& product);
    // A tenth, to the nearest whole number (halves away from zero).
    static std::optional<qint64> digikalaRialToToman(std::optional<double> rial);

    static QString sourceLabel();

private:
    std::shared_ptr<ImportHttpClient> m_http;
};

} // namespace orvanta
