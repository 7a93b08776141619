/*
 * Attaches pictures to a stored product in two ways. Prepared bytes are looked up by their digest
 * and uploaded only if that brings no record. Remote addresses are normalised, stripped of
 * repeats, capped and then posted singly, with progress reported through the callbacks. Both ways
 * read the image record from the "data" object of the reply, but the first throws on failure while
 * the second goes on to the next address.
 */
#include "core/catalog/import_image_uploader.h"

#include "core/api/api_client.h"
#include "core/media/sha256.h"

#include <optional>

namespace orvanta {

namespace {

// Returns a copy, because data refers into the reply, which may end before the caller uses the
// record.
std::optional<Json> dataObjectOf(const Json& reply)
{
    const Json& data = json::field(reply, "data");
    return data.is_object() ? std::optional<Json>(data) : std::nullopt;
}

QString imagesPath(qint64 productId)
{
    return QStringLiteral("/products/") + QString::number(productId) + QStringLiteral("/images");
}

// The path and address are taken by value, so the coroutine owns them while suspended; api is a
// reference and must outlive the task.
QCoro::Task<std::optional<Json>> attachOne(ApiClient& api, QString path, QString url)
{
    try {
        const Json reply = co_await api.post(path, Json{{"url", url.toStdString()}});
        co_return dataObjectOf(reply);
    } catch (const std::exception&) {
        // One address that fails only counts as not attached.
        co_return std::nullopt;
    }
}

} // namespace

QCoro::Task<Json> ImportImageUploader::attachOptimizedJpeg(ApiClient& api, QString filename, QByteArray bytes, qint64 productId)
{
    const QString digest = sha256Hex(bytes);
    const QString path = imagesPath(productId);
    std::optional<Json> found;
    try {
        const Json reply = co_await api.post(path + QStringLiteral("/by-hash"), Json{{"sha256", digest.toStdString()}});
        found = dataObjectOf(reply);
    } catch (const ApiException& e) {
        if (e.statusCode() != 404)
            throw;
    }
    // Empty after a 404 and also after a successful answer without a "data" object; both lead on
    // to the upload.
    if (found)
        co_return *found;
    MultipartOptions options;
    options.bytes = bytes;
    options.filename = filename;
    const Json reply = co_await api.postMultipart(path, QStringLiteral("image"), options);
    if (auto image = dataObjectOf(reply))
        co_return *image;
    throw ApiException(QStringLiteral("پاسخ آپلود تصویر نامعتبر بود."), 500);
}

std::optional<QString> ImportImageUploader::httpsOnly(const QString& text)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    if (s.startsWith(QLatin1String("//")))
        s.prepend(QStringLiteral("https:"));
    // An http address is returned as it is, not raised to https.
    if (s.startsWith(QLatin1String("http://")) || s.startsWith(QLatin1String("https://")))
        return s;
    return std::nullopt;
}

QStringList ImportImageUploader::usableUrls(const QStringList& urls)
{
    QStringList usable;
    // Addresses come absolute: each source resolved its own relative ones
    // against its own pages, and a path left here names no host at all.
    for (const QString& url : urls) {
        const std::optional<QString> normalised = httpsOnly(url);
        if (normalised && !usable.contains(*normalised))
            usable << *normalised;
    }
    return usable;
}

QCoro::Task<int> ImportImageUploader::attachRemoteUrls(ApiClient& api, qint64 productId, QStringList urls, Callbacks callbacks)
{
    // The cap comes after filtering, so unusable addresses take none of the places: nine distinct
    // addresses, four of them relative, give five requests.
    const QStringList usable = usableUrls(urls).mid(0, maxRemote);
    if (usable.isEmpty())
        co_return 0;
    const int total = int(usable.size());
    if (callbacks.onProgress)
        callbacks.onProgress(0, total);
    const QString path = imagesPath(productId);
    int attached = 0;
    int finished = 0;
    // One after another: the backend lists pictures in the order they reach
    // it, so two sent together may land swapped (and the first is the main one).
    for (const QString& url : usable) {
        // A failure advances finished but not attached: with three addresses and the second
        // failing, progress still reaches 3 of 3 and the result is 2.
        if (const std::optional<Json> image = co_await attachOne(api, path, url)) {
            if (callbacks.onAttached)
                callbacks.onAttached(*image);
            ++attached;
        }
        ++finished;
        if (callbacks.onProgress)
            callbacks.onProgress(finished, total);
    }
    co_return attached;
}

} // namespace orvanta
