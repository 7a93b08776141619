#include "core/catalog/site_import_client.h"

#include "core/catalog/product_import_exception.h"

namespace orvanta {

namespace {

template<typename Clients>
QCoro::Task<SiteImportPlatform> detectPlatform(std::shared_ptr<Clients> clients, QString address)
{
    const QString base = WooCommerceImportClient::normalizeBaseUrl(address);
    if (const auto it = clients->platforms.find(base); it != clients->platforms.end())
        co_return it->second;
    std::optional<SiteImportPlatform> found;
    try {
        co_await clients->wooCommerce.pingStore(base);
        found = SiteImportPlatform::wooCommerce;
    } catch (const ProductImportException&) {
        // Any failure of the ping only moves on to the next platform.
    }
    if (!found && co_await clients->shopfa.looksLikeShopfa(base))
        found = SiteImportPlatform::shopfa;
    if (!found && co_await clients->masterkala.looksLikeMasterkala(base))
        found = SiteImportPlatform::masterkala;
    if (!found)
        throw ProductImportException(QStringLiteral("این سایت پشتیبانی نمی‌شود. فعلاً ووکامرس (Store API)، شاپفا و سایت‌های مشابه "
                                                    "مسترکالا پشتیبانی می‌شوند."));
    clients->platforms[base] = *found;
    co_return *found;
}

// The operation on the platform client of the address, detected first.
template<typename Result, typename Clients, typename Call>
QCoro::Task<Result> onPlatform(std::shared_ptr<Clients> clients, QString address, Call call)
{
    const QString base = WooCommerceImportClient::normalizeBaseUrl(address);
    switch (co_await detectPlatform(clients, base)) {
    case SiteImportPlatform::wooCommerce:
        co_return co_await call(clients->wooCommerce, base);
    case SiteImportPlatform::shopfa:
        co_return co_await call(clients->shopfa, base);
    case SiteImportPlatform::masterkala:
        break;
    }
    co_return co_await call(clients->masterkala, base);
}

} // namespace

SiteImportClient::SiteImportClient(std::shared_ptr<ImportHttpClient> http)
    : m_clients(std::make_shared<Clients>(Clients{WooCommerceImportClient(http), ShopfaImportClient(http),
                                                  MasterkalaImportClient(http), {}}))
{
}

QCoro::Task<SiteImportPlatform> SiteImportClient::detect(QString address) const
{
    return detectPlatform(m_clients, std::move(address));
}

QCoro::Task<QList<ProductImportSearchHit>> SiteImportClient::search(QString address, QString query) const
{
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
    m_clients->platforms.clear();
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
