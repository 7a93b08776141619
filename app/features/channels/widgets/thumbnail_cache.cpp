/*
 * Fetches, decodes and keeps pictures by reference. The first state() call for a reference starts
 * a download; finished() decodes the body, stores the result, trims the cache and emits changed(),
 * after which callers ask state() and image() again. m_entries, m_order and m_bytes describe the
 * same pictures and have to change together.
 */
#include "features/channels/widgets/thumbnail_cache.h"

#include "core/api/answer_limits.h"
#include "core/api/capped_body.h"
#include "core/media/image_format.h"
#include "core/media/media_url.h"
#include "core/widgets/app_cached_image.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace orvanta::channels {

ThumbnailCache::ThumbnailCache(QSize size, QObject* parent, qint64 maxBytes)
    : QObject(parent)
    , m_size(size)
    , m_maxBytes(qMax<qint64>(0, maxBytes))
{
}

ThumbnailCache::~ThumbnailCache()
{
    for (Entry& entry : m_entries) {
        if (QNetworkReply* reply = entry.reply) {
            // abort() emits finished() at once, so the connection is cut first; otherwise
            // finished() would change m_entries during this loop.
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
}

ThumbnailCache::State ThumbnailCache::state(const QString& reference)
{
    if (const auto it = m_entries.constFind(reference); it != m_entries.constEnd()) {
        // The test of the last place spares a search through the list when the same picture is
        // asked for repeatedly.
        if (m_order.constLast() != reference && m_order.removeOne(reference))
            m_order.append(reference);
        return it->state;
    }
    // This reference holds only until the hash next gains or loses an entry, so nothing may do
    // either before the reply is stored.
    Entry& entry = m_entries[reference];
    m_order.append(reference);
    const QString url = resolveMediaUrl(reference);
    if (url.isEmpty()) {
        // The failed entry stays in the cache, so each repaint does not resolve the address again.
        entry.state = State::failed;
        return entry.state;
    }
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply* reply = AppCachedImage::network()->get(request);
    CappedBody::attach(reply, AnswerLimits::current().image);
    entry.reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reference] { finished(reference); });
    return entry.state;
}

QImage ThumbnailCache::image(const QString& reference) const
{
    // An unknown reference gives a null image and starts no download; only state() does that.
    return m_entries.value(reference).image;
}

void ThumbnailCache::finished(const QString& reference)
{
    const auto it = m_entries.find(reference);
    if (it == m_entries.end() || !it->reply)
        return;
    QNetworkReply* reply = it->reply;
    // Clearing the reply marks the entry as no longer on its way, so trim() may drop it.
    it->reply = nullptr;
    reply->deleteLater();
    QImage image;
    if (reply->error() == QNetworkReply::NoError) {
        auto* capped = reply->findChild<CappedBody*>();
        QByteArray body = capped ? capped->take() : QByteArray();
        QBuffer buffer(&body);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        setImageFormatFromBytes(reader, body);
        reader.setAutoTransform(true);
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
        const QSize original = reader.size();
        if (original.isValid() && !original.isEmpty()) {
            const QSize wanted = (QSizeF(m_size) * ratio).toSize();
            // The picture has to cover the row's size in device pixels without being enlarged. For
            // 40x40 at ratio 2, a 400x200 original is read at 160x80, while one of 60x40 stays
            // 60x40.
            reader.setScaledSize(original.scaled(wanted, Qt::KeepAspectRatioByExpanding).boundedTo(original));
        }
        image = reader.read();
    }
    it->state = image.isNull() ? State::failed : State::loaded;
    m_bytes += image.sizeInBytes();
    it->image = std::move(image);
    trim();
    emit changed();
}

// Drops the least recently asked for pictures until the bound holds; those
// on their way and the newest stay.
void ThumbnailCache::trim()
{
    qsizetype looked = 0;
    // The looked counter ends the loop when only running downloads are left, which would otherwise
    // circle from front to back for ever.
    while (m_bytes > m_maxBytes && m_order.size() > 1 && looked < m_order.size()) {
        const QString oldest = m_order.takeFirst();
        const auto it = m_entries.find(oldest);
        if (it != m_entries.end() && it->reply) {
            m_order.append(oldest);
            ++looked;
            continue;
        }
        if (it != m_entries.end()) {
            m_bytes -= it->image.sizeInBytes();
            m_entries.erase(it);
        }
    }
}

} // namespace orvanta::channels
