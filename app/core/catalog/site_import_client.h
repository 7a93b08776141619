#pragma once

#include "core/catalog/masterkala_import_client.h"
#include "core/catalog/product_import_draft.h"
#include "core/catalog/shopfa_import_client.h"
#include "core/catalog/woocommerce_import_client.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <map>
#include <memory>

namespace orvanta {

// The shop-site platforms, in detection order.
enum class SiteImportPlatform { wooCommerce, shopfa, masterkala };

// The one entry to shop-site import: an address becomes a base address, its
// platform is detected once (and remembered until clearCache) and searches
// and product fetches go to that platform's client.
class SiteImportClient final
{
public:
    explicit SiteImportClient(std::shared_ptr<ImportHttpClient> http);

    QCoro::Task<SiteImportPlatform> detect(QString address) const;
    QCoro::Task<QList<ProductImportSearchHit>> search(QString address, QString query) const;
    QCoro::Task<ProductImportDraft> fetchProduct(QString address, QString reference) const;
    // Forgets every detected platform (the Masterkala prefixes stay).
    void clearCache();

    // "ووکامرس", "شاپفا", "مسترکالا".
    static QString platformLabel(SiteImportPlatform platform);

    const MasterkalaImportClient& masterkala() const { return m_clients->masterkala; }

private:
    struct Clients
    {
        WooCommerceImportClient wooCommerce;
        ShopfaImportClient shopfa;
        MasterkalaImportClient masterkala;
        std::map<QString, SiteImportPlatform> platforms;
    };
    // Shared with the requests on their way, which may outlive the page.
    std::shared_ptr<Clients> m_clients;
};

} // namespace orvanta
