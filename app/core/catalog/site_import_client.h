#pragma once

#include "core/catalog/masterkala_import_client.h"
#include "core/catalog/product_import_draft.h"
#include "core/catalog/shopfa_import_client.h"
#include "core/catalog/woocommerce_import_client.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace orvanta {

// The shop-site platforms, in detection order.
enum class SiteImportPlatform { wooCommerce, shopfa, masterkala };

// A shop site as found: its platform and the base address that answered.
struct SiteImportTarget
{
    SiteImportPlatform platform = SiteImportPlatform::wooCommerce;
    QString base;
};

// The one entry to shop-site import: an address becomes a base address, its
// platform is detected once (and remembered until clearCache) and searches
// and product fetches go to that platform's client. An address typed without
// a scheme is tried over https first and then over http.
class SiteImportClient final
{
public:
    explicit SiteImportClient(std::shared_ptr<ImportHttpClient> http);

    QCoro::Task<SiteImportTarget> locate(QString address) const;
    QCoro::Task<SiteImportPlatform> detect(QString address) const;
    QCoro::Task<QList<ProductImportSearchHit>> search(QString address, QString query) const;
    QCoro::Task<ProductImportDraft> fetchProduct(QString address, QString reference) const;
    // Forgets every detected platform (the Masterkala prefixes stay).
    void clearCache();

    // "ووکامرس", "شاپفا", "مسترکالا".
    static QString platformLabel(SiteImportPlatform platform);
    // The base addresses an address may mean, in the order they are tried.
    static QStringList candidateBases(const QString& address);

    const MasterkalaImportClient& masterkala() const { return m_clients->masterkala; }

private:
    struct Clients
    {
        WooCommerceImportClient wooCommerce;
        ShopfaImportClient shopfa;
        MasterkalaImportClient masterkala;
        // By the typed address's candidates and by the base that answered.
        std::map<QString, SiteImportTarget> sites;
    };
    // Shared with the requests on their way, which may outlive the page.
    std::shared_ptr<Clients> m_clients;
};

} // namespace orvanta
