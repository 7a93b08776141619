#pragma once

#include "core/catalog/import_http_client.h"
#include "core/catalog/product_import_draft.h"
#include "core/json.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace orvanta {

// How one marketplace is asked for JSON and what its failures read.
struct MarketplaceSource
{
    ImportHeaders headers;
    QString connectionText;
    QString rateLimitText;
    // Torob's answer to a request it took for a robot (status 490); none elsewhere.
    std::optional<QString> robotText;
    // Followed by the status and ").".
    QString statusPrefix;
    QString unreadableText;
    QString invalidText;

    // The headers carry the configured web origins (AppConfig::importOrigins).
    static MarketplaceSource digikala();
    static MarketplaceSource torob();
    static MarketplaceSource basalam();
};

// An address under a marketplace's base, its query percent-encoded key by key
// ("+" in a value stays a plus, not a space).
QUrl marketplaceUrl(const QString& base, const QString& path, const QList<QPair<QString, QString>>& query = {});

// The bytes as text when they are valid UTF-8; none otherwise.
std::optional<QString> strictUtf8(const QByteArray& bytes);

// A marketplace's answer read as the importers take it: a JSON object, or
// ProductImportException with the source's text (429, 490, another status
// outside 2xx, bytes that are no UTF-8 or no JSON, any other JSON value).
Json readMarketplaceAnswer(const MarketplaceSource& source, const ImportHttpResponse& response);

// A GET of the address through the importer's client within the
// marketplaces' limit (AppTimings::importMarketplaceLimit), read as above;
// no connection, the time limit and a body past the size limit are
// ProductImportException too.
QCoro::Task<Json> getMarketplaceJson(std::shared_ptr<ImportHttpClient> http, MarketplaceSource source, QUrl url);

// The one hit a search shows when its words were a product's own link or id
// and the product was fetched at once.
ProductImportSearchHit hitFromDraft(QString id, const ProductImportDraft& draft);

} // namespace orvanta
