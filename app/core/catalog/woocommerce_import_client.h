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

// A WooCommerce shop read through its public Store API: a ping, a search of
// its first 20 products and one product, mapped to a simple or variable draft
// (prices in whole Toman). Every failure is ProductImportException.
class WooCommerceImportClient final
{
public:
    // More combinations than this is a shop's data gone wild, not a product.
    static constexpr int maxVariants = 200;

    explicit WooCommerceImportClient(std::shared_ptr<ImportHttpClient> http);

    // "https://" unless the text has a scheme; scheme, host and a port other
    // than the scheme's own; no path, query or trailing slash.
    static QString normalizeBaseUrl(const QString& address);

    QCoro::Task<> pingStore(QString address) const;
    QCoro::Task<QList<ProductImportSearchHit>> search(QString address, QString query) const;
    QCoro::Task<ProductImportDraft> fetchProduct(QString address, QString productId) const;

    static ProductImportSearchHit mapSearchHit(const Json& product);
    static ProductImportDraft mapProductDetail(const Json& product);

    static QString sourceLabel();

private:
    std::shared_ptr<ImportHttpClient> m_http;
};

} // namespace orvanta
