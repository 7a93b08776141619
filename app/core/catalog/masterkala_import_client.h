#pragma once

#include "core/catalog/import_http_client.h"
#include "core/catalog/product_import_draft.h"
#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace orvanta {

// A Masterkala-like shop: a search API under a versioned "/api/…/" prefix
// that differs from site to site (found once per site and remembered), and
// product pages read like any shop page. Every failure is ProductImportException.
class MasterkalaImportClient final
{
public:
    static constexpr const char* defaultPrefix = "/api/2.1.1.0.0/";
    static constexpr const char* helperScript = "/api/lib/prodtheme/assets/js/pages/main/helper.js";

    explicit MasterkalaImportClient(std::shared_ptr<ImportHttpClient> http);

    // True when the site's search API answers under a prefix found for it;
    // never fails once the address is valid.
    QCoro::Task<bool> looksLikeMasterkala(QString address) const;
    QCoro::Task<QList<ProductImportSearchHit>> search(QString address, QString query) const;
    // The reference is "id/slug", as the hits carry it.
    QCoro::Task<ProductImportDraft> fetchProduct(QString address, QString reference) const;

    static ProductImportSearchHit mapSearchHit(const Json& item);
    // The prefix found for a base address, if any.
    std::optional<QString> cachedPrefix(const QString& base) const;

    static QString sourceLabel();

private:
    std::shared_ptr<ImportHttpClient> m_http;
    // Base address to its API prefix; lives as long as the client.
    std::shared_ptr<QMap<QString, QString>> m_prefixes;
};

} // namespace orvanta
