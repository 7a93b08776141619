#pragma once

#include "core/catalog/import_http_client.h"
#include "core/json.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace orvanta {

// The one way the shop-site importers (WooCommerce, Shopfa, Masterkala) ask a
// site and read its failures. A plain value: coroutines hold a copy, so a
// client dropped mid-request is never touched again.
struct SiteRequest
{
    std::shared_ptr<ImportHttpClient> http;
    std::chrono::milliseconds limit;

    // Accept, a Persian Accept-Language and a desktop browser's User-Agent.
    static ImportHeaders browserHeaders(const QByteArray& accept);

    static QString connectionText();
    static QString unreadableText();
    static QString invalidSearchText();
    static QString notFoundText();

    // The response whatever its status; no connection (or the time limit)
    // is ProductImportException with connectionText().
    QCoro::Task<ImportHttpResponse> get(QUrl url, ImportHeaders headers) const;

    // 2xx passes; 404 fails with the caller's text, 429 with the shop's
    // rate-limit text, any other status with the status in the text.
    static void throwIfBad(const ImportHttpResponse& response, const QString& notFound);

    // Any JSON value of valid UTF-8; none otherwise.
    static std::optional<Json> readJson(const QByteArray& body);

    // get(), throwIfBad(), then the body as JSON (unreadableText() when it is not).
    QCoro::Task<Json> getJson(QUrl url, ImportHeaders headers, QString notFound) const;
    // get(), throwIfBad(), then the body as UTF-8 text (unreadableText() when it is not).
    QCoro::Task<QString> getText(QUrl url, ImportHeaders headers, QString notFound) const;
};

// One path segment of an outside id, percent-encoded so that nothing in it
// ("/", "?", "..") leaves the segment.
QString siteSegment(const QString& id);

} // namespace orvanta
