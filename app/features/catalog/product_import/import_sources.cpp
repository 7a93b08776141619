#include "features/catalog/product_import/import_sources.h"

#include "core/l10n/app_formatters.h"

namespace orvanta::catalog {

namespace {

// "e.g. <word> or <example>": the example is a link or a handle, kept in its order in the Persian line.
QString exampleHint(const QString& start, const QString& example)
{
    return start + AppFormatters::leftToRight(example);
}

} // namespace

const QList<ImportSourceInfo>& importSources()
{
    static const QList<ImportSourceInfo> sources{
        {ImportSource::digikala, QStringLiteral("دیجی‌کالا"), QStringLiteral("storefront"),
         QStringLiteral("جستجو یا لینک / کد dkp"), exampleHint(QStringLiteral("مثلاً آیفون یا "), QStringLiteral("https://www.digikala.com/product/dkp-123")),
         true},
        {ImportSource::torob, QStringLiteral("ترب"), QStringLiteral("compare_arrows"), QStringLiteral("جستجو یا لینک ترب"),
         exampleHint(QStringLiteral("مثلاً ساعت یا "), QStringLiteral("torob.com/...")), true},
        {ImportSource::site, QStringLiteral("سایت"), QStringLiteral("language"), QStringLiteral("جستجوی محصول"),
         QStringLiteral("مثلاً پاوربانک"), true},
        {ImportSource::basalam, QStringLiteral("باسلام"), QStringLiteral("shopping_bag"), QStringLiteral("جستجو یا لینک باسلام"),
         exampleHint(QStringLiteral("مثلاً کیف یا "), QStringLiteral("https://basalam.com/v/product/123")), true},
        {ImportSource::instagram, QStringLiteral("اینستا"), QStringLiteral("photo_camera"),
         QStringLiteral("لینک پست یا @پیج / آدرس پیج"), QStringLiteral("مثلاً ") + AppFormatters::leftToRight(QStringLiteral("https://www.instagram.com/p/...")) + QStringLiteral(" یا ")
             + AppFormatters::handle(QStringLiteral("shopname")),
         true},
    };
    return sources;
}

const ImportSourceInfo& importSourceInfo(ImportSource source)
{
    return importSources().at(int(source));
}

} // namespace orvanta::catalog
