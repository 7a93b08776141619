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

// Torob's public product API, read from the device: a text search, one
// product by its key, and its record mapped to a simple draft (prices in
// Toman, specifications as attributes). Every failure is ProductImportException.
class TorobImportClient final
{
public:
    explicit TorobImportClient(std::shared_ptr<ImportHttpClient> http);

    QCoro::Task<ProductImportDraft> fetchProduct(QString key) const;
    // A pasted link or a key-like word is tried as a product first; when
    // Torob does not give it, the words are searched.
    QCoro::Task<QList<ProductImportSearchHit>> search(QString query) const;

    // The product key of a Torob link ("prk", a "/p/KEY" path, a long last
    // segment) or a bare key of 8 or more characters.
    static std::optional<QString> parseProductKey(const QString& text);
    static ProductImportDraft mapProductDetail(const Json& product);
    static ProductImportSearchHit mapSearchHit(const Json& result);
    // Whole Toman: "price" above 0, else the digits of "price_text".
    static std::optional<qint64> parsePrice(const Json& record);

    // An absolute image address: "//" gets "https:", http and https stay as
    // they are, a path beginning with "/" joins the Torob web origin
    // (AppConfig); anything else (and a blank text) gives none. Prefix tests
    // are case-sensitive.
    static std::optional<QString> normalizeImageUrl(const std::optional<QString>& text);

    static QString sourceLabel();

private:
    std::shared_ptr<ImportHttpClient> m_http;
};

} // namespace orvanta
