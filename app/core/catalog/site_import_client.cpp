/*
 * Finds out which supported platform runs a shop and sends searches and product fetches to that
 * platform's client. Each operation first locates the site: it lists the possible base addresses,
 * consults the remembered results, and probes what is unknown. The platform clients and the
 * remembered sites sit in one shared object that each running coroutine co-owns, so a request can
 * outlast the SiteImportClient that began it. Successful detections are remembered until
 * clearCache().
 */
#include "core/catalog/site_import_client.h"

#include "core/catalog/product_import_exception.h"

#include <optional>

namespace orvanta {

namespace {

template<typename Clients>
QCoro::Task<std::optional<SiteImportPlatform>> probePlatforms(std::shared_ptr<Clients> clients, QString base)
{
    // The first match wins, so the order of the probes decides for a site that would pass several.
    // The ping reports failure by throwing, the other two by returning false.
    try {
        co_await clients->wooCommerce.pingStore(base);
        co_return SiteImportPlatform::wooCommerce;
    } catch (const ProductImportException&) {
        // Any failure of the ping only moves on to the next platform.
    }
    if (co_await clients->shopfa.looksLikeShopfa(base))
        co_return SiteImportPlatform::shopfa;
    if (co_await clients->masterkala.looksLikeMasterkala(base))
        co_return SiteImportPlatform::masterkala;
    co_return std::nullopt;
}

template<typename Clients>
QCoro::Task<SiteImportTarget> locateSite(std::shared_ptr<Clients> clients, QString address)
{
    const QStringList bases = SiteImportClient::candidateBases(address);
    // All candidates joined make the key for the address as typed. With a scheme there is one
    // candidate, so the key equals the base itself.
    const QString key = bases.join(QLatin1Char(' '));
    // A copy: QCoro moves from a non-const lvalue given to co_return, which
    // would empty the remembered entry.
    if (const auto it = clients->sites.find(key); it != clients->sites.end())
        co_return SiteImportTarget(it->second);
    for (const QString& base : bases) {
        std::optional<SiteImportPlatform> found;
        // The remembered platform is copied out, and no iterator is used after the await, during
        // which another call may change the map.
        if (const auto it = clients->sites.find(base); it != clients->sites.end())
            found = it->second.platform;
        else
            found = co_await probePlatforms(clients, base);
        if (!found)
            continue;
        const SiteImportTarget target{*found, base};
        // Stored under both keys, so a later call finds it by the typed address or by the base
        // that answered. Two calls at once may both probe and then write their results here.
        clients->sites[key] = target;
        clients->sites[base] = target;
        co_return target;
    }
    // Nothing is stored for an unsupported site, so the next call probes it again.
    throw ProductImportException(QStringLiteral("این سایت پشتیبانی نمی‌شود. فعلاً ووکامرس (Store API)، شاپفا و سایت‌های مشابه "
                                                "مسترکالا پشتیبانی می‌شوند."));
}

// The operation on the platform client of the address, detected first.
template<typename Result, typename Clients, typename Call>
QCoro::Task<Result> onPlatform(std::shared_ptr<Clients> clients, QString address, Call call)
{
    // The frame owns both the clients and the call with its captured text, so the references
    // handed on below stay valid until the inner task ends.
    const SiteImportTarget site = co_await locateSite(clients, std::move(address));
    switch (site.platform) {
    case SiteImportPlatform::wooCommerce:
        co_return co_await call(clients->wooCommerce, site.base);
    case SiteImportPlatform::shopfa:
        co_return co_await call(clients->shopfa, site.base);
    case SiteImportPlatform::masterkala:
        break;
    }
    // Also the way out for a platform without a case above, so a new one needs its own case or it
    // is served by this client.
    co_return co_await call(clients->masterkala, site.base);
}

} // namespace

// The three clients share one HTTP client; the last initializer is the empty map of remembered
// sites.
SiteImportClient::SiteImportClient(std::shared_ptr<ImportHttpClient> http)
    : m_clients(std::make_shared<Clients>(Clients{WooCommerceImportClient(http), ShopfaImportClient(http),
                                                  MasterkalaImportClient(http), {}}))
{
}

QCoro::Task<SiteImportTarget> SiteImportClient::locate(QString address) const
{
    return locateSite(m_clients, std::move(address));
}

QCoro::Task<SiteImportPlatform> SiteImportClient::detect(QString address) const
{
    co_return (co_await locateSite(m_clients, std::move(address))).platform;
}

QStringList SiteImportClient::candidateBases(const QString& address)
{
    const QString text = address.trimmed();
    const QString https = WooCommerceImportClient::normalizeBaseUrl(text);
    // A scheme that was typed is respected: one candidate, with no retry over the other. A bare
    // host gives two, https first, so http is probed only when https matches no platform.
    if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return {https};
    // Most shops answer over https; a small or local one may answer only over http.
    return {https, WooCommerceImportClient::normalizeBaseUrl(QStringLiteral("http://") + text)};
}

QCoro::Task<QList<ProductImportSearchHit>> SiteImportClient::search(QString address, QString query) const
{
    // The generic lambda is compiled for each client type, so all three need a search() taking a
    // base and a query; the same holds for fetchProduct() below.
    return onPlatform<QList<ProductImportSearchHit>>(m_clients, std::move(address),
                                                     [query](const auto& client, const QString& base) { return client.search(base, query); });
}

QCoro::Task<ProductImportDraft> SiteImportClient::fetchProduct(QString address, QString reference) const
{
    return onPlatform<ProductImportDraft>(m_clients, std::move(address), [reference](const auto& client, const QString& base) {
        return client.fetchProduct(base, reference);
    });
}

void SiteImportClient::clearCache()
{
    // A detection already under way is not stopped and still stores its result afterwards.
    m_clients->sites.clear();
}

QString SiteImportClient::platformLabel(SiteImportPlatform platform)
{
    switch (platform) {
    case SiteImportPlatform::wooCommerce:
        return QStringLiteral("ووکامرس");
    case SiteImportPlatform::shopfa:
        return QStringLiteral("شاپفا");
    case SiteImportPlatform::masterkala:
        break;
    }
    return QStringLiteral("مسترکالا");
}

} // namespace orvanta
