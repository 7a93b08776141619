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

// A Shopfa shop: its live search and its product pages (JSON-LD, meta tags
// and the price element). Every failure is ProductImportException.
class ShopfaImportClient final
{
public:
    explicit ShopfaImportClient(std::shared_ptr<ImportHttpClient> http);

    // True when the site's live search answers with a JSON list; never fails
    // once the address is valid.
    QCoro::Task<bool> looksLikeShopfa(QString address) const;
    QCoro::Task<QList<ProductImportSearchHit>> search(QString address, QString query) const;
    QCoro::Task<ProductImportDraft> fetchProduct(QString address, QString reference) const;

    static std::optional<ProductImportSearchHit> mapSearchHit(const Json& item);
    // The segment after the first "product" segment of the link's path.
    static std::optional<QString> productIdFromLink(const QString& link);

    static QString sourceLabel();

private:
    std::shared_ptr<ImportHttpClient> m_http;
};

} // namespace orvanta
