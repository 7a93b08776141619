/*
 * Keeps a bounded cache of remote thumbnails that fills itself on demand. The first image() call
 * for an address records a loading entry and starts load(), which fetches the bytes, passes them
 * to decode(), stores the outcome and emits imageReady; the caller then asks image() again.
 * m_entries holds the pictures and m_order lists the same addresses for eviction, so the two must
 * change together.
 */
#include "core/catalog/import_remote_image.h"

#include "core/async/launch.h"
#include "core/catalog/import_http_client.h"

#include <QBuffer>
#include <QImageReader>

namespace orvanta {

namespace {

// A thumbnail never needs a picture declared larger than this (about 48
// megapixels); a bigger one is refused before any pixel is decoded.
constexpr qint64 kMaxDeclaredPixels = 48LL * 1000 * 1000;

} // namespace

ImportRemoteImage::ImportRemoteImage(std::shared_ptr<ImportHttpClient> http, int maxImages, QObject* parent)
    : QObject(parent)
    , m_http(std::move(http))
    , m_max(maxImages)
{
}

ImportRemoteImage::~ImportRemoteImage() = default;

QImage ImportRemoteImage::decode(const QByteArray& bytes, QSize cover)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    // size() reports the declared size without decoding pixels: 8000 x 6000 is exactly 48,000,000
    // and passes, 8001 x 6000 is refused. The product is taken in qint64 because two int sides
    // could overflow.
    if (!declared.isValid() || qint64(declared.width()) * declared.height() > kMaxDeclaredPixels)
        return {};
    if (cover.isValid() && (declared.width() > cover.width() || declared.height() > cover.height()))
        reader.setScaledSize(declared.scaled(cover, Qt::KeepAspectRatioByExpanding));
    QImage image = reader.read();
    return image;
}

QImage ImportRemoteImage::image(const QString& url, int side)
{
    if (url.isEmpty() || !ImportHttpClient::isFetchable(QUrl(url)))
        return {};
    const auto it = m_entries.constFind(url);
    if (it == m_entries.constEnd()) {
        // The entry goes in before the load starts, so a repaint in the meantime finds it and
        // starts no second fetch. A failed entry stays as well and is not tried again until it has
        // been evicted.
        m_entries.insert(url, Entry{State::loading, {}, side});
        m_order.append(url);
        trim();
        launch(this, load(url, side), {.context = QStringLiteral("import picture")});
        return {};
    }
    return it->image;
}

ImportRemoteImage::State ImportRemoteImage::state(const QString& url) const
{
    if (url.isEmpty() || !ImportHttpClient::isFetchable(QUrl(url)))
        return State::none;
    const auto it = m_entries.constFind(url);
    return it == m_entries.constEnd() ? State::none : it->state;
}

OwnedTask<> ImportRemoteImage::load(QString url, int side)
{
    QImage image;
    try {
        const ImportHttpResponse response = co_await m_http->get(QUrl(url), {{"Accept", "image/*"}});
        if (response.status >= 200 && response.status <= 299)
            image = decode(response.body, QSize(side, side));
    } catch (const ImportHttpError&) {
        // Only the placeholder shows.
    }
    // Inserts made during the wait can rehash the table, so the entry is looked up only now.
    const auto it = m_entries.find(url);
    if (it == m_entries.end())
        co_return;
    it->state = image.isNull() ? State::failed : State::loaded;
    it->image = std::move(image);
    emit imageReady(url);
}

void ImportRemoteImage::trim()
{
    while (m_order.size() > m_max) {
        const QString oldest = m_order.takeFirst();
        // A picture on its way stays: its answer has a place to land.
        if (m_entries.value(oldest).state == State::loading) {
            // Moved to the back, and the pass ends: the cache may exceed m_max for a while, but
            // going on could circle forever when everything is loading.
            m_order.append(oldest);
            break;
        }
        m_entries.remove(oldest);
    }
}

} // namespace orvanta
