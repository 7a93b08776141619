#include "features/catalog/product_import/import_sources.h"

namespace orvanta::catalog {

const QList<ImportSourceInfo>& importSources()
{
    static const QList<ImportSourceInfo> sources{
        {ImportSource::digikala, QStringLiteral("دیجی‌کالا"), QStringLiteral("storefront"),
         QStringLiteral("جستجو یا لینک / کد dkp"), QStringLiteral("مثلاً آیفون یا https://www.digikala.com/product/dkp-123"),
         true},
        {ImportSource::torob, QStringLiteral("ترب"), QStringLiteral("compare_arrows"), QStringLiteral("جستجو یا لینک ترب"),
         QStringLiteral("مثلاً ساعت یا torob.com/..."), true},
        {ImportSource::site, QStringLiteral("سایت"), QStringLiteral("language"), QStringLiteral("جستجوی محصول"),
         QStringLiteral("مثلاً پاوربانک"), true},
        {ImportSource::basalam, QStringLiteral("باسلام"), QStringLiteral("shopping_bag"), QStringLiteral("جستجو یا لینک باسلام"),
         QStringLiteral("مثلاً کیف یا https://basalam.com/v/product/123"), true},
        {ImportSource::instagram, QStringLiteral("اینستا"), QStringLiteral("photo_camera"),
         QStringLiteral("لینک پست یا @پیج / آدرس پیج"), QStringLiteral("مثلاً https://www.instagram.com/p/... یا @shopname"),
         true},
    };
    return sources;
}

const ImportSourceInfo& importSourceInfo(ImportSource source)
{
    return importSources().at(int(source));
}

} // namespace orvanta::catalog
