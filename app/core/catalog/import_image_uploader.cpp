#include "core/catalog/import_image_uploader.h"

#include "core/api/api_client.h"
#include "core/media/sha256.h"

#include <QDebug>

#include <algorithm>
#include <vector>

namespace orvanta {

namespace {

std::optional<Json> dataObjectOf(const Json& reply)
{
    const Json& data = json::field(reply, "data");
    return data.is_object() ? std::optional<Json>(data) : std::nullopt;
}

QString imagesPath(qint64 productId)
{
    return QStringLiteral("/products/") + QString::number(productId) + QStringLiteral("/images");
}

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

// The ids of `wanted` that `listed` holds, in wanted's order.
std::vector<qint64> listedOnes(const std::vector<qint64>& wanted, const std::vector<qint64>& listed)
{
    std::vector<qint64> kept;
    for (const qint64 id : wanted) {
        if (std::find(listed.begin(), listed.end(), id) != listed.end())
            kept.push_back(id);
    }
    return kept;
}

// How many of `wanted` must be made primary, last first, for `listed` to
// read as `wanted`: making one primary puts it first and keeps the others'
// order, so the pictures after the last one moved must already be in order.
size_t movesToOrder(const std::vector<qint64>& wanted, const std::vector<qint64>& listed)
{
    for (size_t moved = 0; moved < wanted.size(); ++moved) {
        std::vector<qint64> rest;
        for (const qint64 id : listed) {
            if (std::find(wanted.begin(), wanted.begin() + qsizetype(moved), id) == wanted.begin() + qsizetype(moved))
                rest.push_back(id);
        }
        if (std::equal(rest.begin(), rest.end(), wanted.begin() + qsizetype(moved), wanted.end()))
            return moved;
    }
    return wanted.size();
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
    const QStringList usable = usableUrls(urls).mid(0, maxRemote);
    if (usable.isEmpty())
        co_return 0;
    const int total = int(usable.size());
    if (callbacks.onProgress)
        callbacks.onProgress(0, total);
    const QString path = imagesPath(productId);
    int attached = 0;
    int finished = 0;
    std::vector<qint64> ids;
    for (int start = 0; start < total; start += batchSize) {
        std::vector<std::optional<Json>> results;
        int next = start;
        // The backend lists pictures as they arrive and the first is the
        // main one: it goes alone, before the rest of its batch.
        if (start == 0)
            results.push_back(co_await attachOne(api, path, usable[next++]));
        // Tasks start at once: the rest of the batch runs together.
        std::vector<QCoro::Task<std::optional<Json>>> batch;
        for (; next < std::min(total, start + batchSize); ++next)
            batch.push_back(attachOne(api, path, usable[next]));
        for (auto& task : batch)
            results.push_back(co_await std::move(task));
        for (const auto& result : results) {
            if (result) {
                if (const std::optional<qint64> id = json::readId(json::field(*result, "id")))
                    ids.push_back(*id);
                if (callbacks.onAttached)
                    callbacks.onAttached(*result);
                ++attached;
            }
            ++finished;
            if (callbacks.onProgress)
                callbacks.onProgress(finished, total);
        }
    }
    // The rest of a batch may reach the backend in any order, and it lists
    // pictures as they arrive: they are put back in the source's order.
    if (total > 2)
        co_await keepSourceOrder(api, productId, std::move(ids));
    co_return attached;
}

QCoro::Task<> ImportImageUploader::keepSourceOrder(ApiClient& api, qint64 productId, std::vector<qint64> ids)
{
    if (ids.size() < 2)
        co_return;
    try {
        const Json reply = co_await api.get(QStringLiteral("/products/") + QString::number(productId));
        std::vector<qint64> listed;
        for (const Json& image : json::field(json::field(reply, "data"), "images")) {
            if (const std::optional<qint64> id = json::readId(json::field(image, "id")))
                listed.push_back(*id);
        }
        const std::vector<qint64> wanted = listedOnes(ids, listed);
        // Pictures the product had before are not ours to move.
        if (wanted.size() != listed.size())
            co_return;
        for (size_t i = movesToOrder(wanted, listed); i-- > 0;)
            co_await api.post(imagesPath(productId) + QLatin1Char('/') + QString::number(wanted[i]) + QStringLiteral("/primary"));
    } catch (const std::exception& e) {
        // Attached all the same; only their order is left as it came.
        qWarning() << "imported pictures left in the order they arrived:" << e.what();
    }
}

} // namespace orvanta
