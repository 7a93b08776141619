#include "core/catalog/torob_import_client.h"

#include "config/app_config.h"

namespace orvanta {

std::optional<QString> TorobImportClient::normalizeImageUrl(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString s = text->trimmed();
    if (s.isEmpty())
        return std::nullopt;
    if (s.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + s;
    if (s.startsWith(QLatin1String("http://")) || s.startsWith(QLatin1String("https://")))
        return s;
    if (s.startsWith(QLatin1Char('/')))
        return AppConfig::torobWebOrigin() + s;
    return std::nullopt;
}

} // namespace orvanta
