/*
 * Loads pictures for painted rows on demand and keeps them decoded in memory within a count and a
 * byte bound. image() never waits: it returns what is there and starts a request where needed, and
 * the repaint after the reply lets the next paint pick the picture up. m_entries, m_order (least
 * recently asked for first) and m_bytes describe the same set of pictures and must change
 * together.
 */
#include "core/widgets/row_image_cache.h"

#include "core/api/answer_limits.h"
#include "core/api/capped_body.h"
#include "core/media/image_format.h"
#include "core/media/media_url.h"
#include "core/widgets/app_cached_image.h"

#include <QAbstractScrollArea>
#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace orvanta {

// The bounds are clamped: a count below 1 becomes 1 and a negative byte bound becomes 0, under
// which trim() still leaves one picture.
RowImageCache::RowImageCache(QWidget* view, int maxImages, qint64 maxBytes)
    : QObject(view)
    , m_view(view)
    , m_max(qMax(1, maxImages))
    , m_maxBytes(qMax<qint64>(0, maxBytes))
{
}

RowImageCache::~RowImageCache()
{
    for (const QPointer<QNetworkReply>& reply : std::as_const(m_inFlight)) {
        if (reply) {
            // Disconnected first because abort() can emit finished at once, and the handler would
            // then remove from m_inFlight in the middle of this loop.
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
}

// Only looks: it starts no load and does not count as a use, so the order of removal stays as it
// is. An address that was dropped reads as none again.
RowImageCache::State RowImageCache::state(const std::optional<QString>& reference) const
{
    const QString url = resolveMediaUrl(reference);
    if (url.isEmpty())
        return State::none;
    const auto it = m_entries.constFind(url);
    return it == m_entries.constEnd() ? State::none : it->state;
}

QImage RowImageCache::image(const std::optional<QString>& reference, int side)
{
    const QString url = resolveMediaUrl(reference);
    if (url.isEmpty() || side <= 0)
        return {};
    auto it = m_entries.find(url);
    if (it == m_entries.end()) {
        start(url, side);
        return {};
    }
    touch(url);
    // A larger size than the one decoded (a wider window) loads it again.
    if (it->state == State::loaded && it->side < side && !m_inFlight.contains(url))
        start(url, side);
    // For a known address touch() and start() leave m_entries alone, so the iterator still holds.
    // A failed entry gives its null image and is not requested again while it is kept.
    return it->image;
}

void RowImageCache::start(const QString& url, int side)
{
    // A reload at a larger size skips this, so the smaller picture stays in use until the new one
    // arrives.
    if (!m_entries.contains(url)) {
        m_entries.insert(url, Entry{});
        m_order.append(url);
        trim();
    }
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply* reply = AppCachedImage::network()->get(request);
    CappedBody* body = CappedBody::attach(reply, AnswerLimits::current().image);
    m_inFlight.insert(url, reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, url, side] {
        reply->deleteLater();
        m_inFlight.remove(url);
        auto it = m_entries.find(url);
        if (it == m_entries.end())
            return;
        QImage image;
        if (reply->error() == QNetworkReply::NoError) {
            QByteArray bytes = body->take();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            setImageFormatFromBytes(reader, bytes);
            reader.setAutoTransform(true);
            // Knowing the size first lets the reader decode straight to the smaller form: 800 x
            // 600 for a side of 200 becomes 266 x 200, which still covers the square. A format
            // that cannot tell its size beforehand is decoded whole.
            const QSize original = reader.size();
            if (original.isValid() && (original.width() > side || original.height() > side))
                reader.setScaledSize(original.scaled(side, side, Qt::KeepAspectRatioByExpanding));
            image = reader.read();
        }
        if (image.isNull()) {
            // A larger copy that failed keeps the smaller one already shown.
            if (it->image.isNull())
                it->state = State::failed;
        } else {
            // Adds only the difference, as a reload replaces a picture already counted: at 32 bits
            // a pixel, 320 x 320 after 160 x 160 adds 409600 - 102400 = 307200 bytes.
            m_bytes += image.sizeInBytes() - it->image.sizeInBytes();
            it->state = State::loaded;
            it->image = image;
            it->side = side;
            // The iterator must not be used after this, since trim() may erase entries.
            trim();
        }
        emit imageReady(url);
        if (m_view) {
            // A scroll area shows its contents on the viewport, so updating the area itself would
            // not repaint the rows.
            if (auto* area = qobject_cast<QAbstractScrollArea*>(m_view.data()))
                area->viewport()->update();
            else
                m_view->update();
        }
    });
}

// The most recently asked for goes to the end of the order.
void RowImageCache::touch(const QString& url)
{
    // Repeated paints of one picture skip the search through the list.
    if (!m_order.isEmpty() && m_order.constLast() == url)
        return;
    if (m_order.removeOne(url))
        m_order.append(url);
}

// Drops the least recently asked for until both bounds hold; pictures on
// their way stay (their rows asked for them just now).
void RowImageCache::trim()
{
    // Counts the loading pictures moved to the back, so that a list made up of them ends the loop
    // instead of circling.
    qsizetype looked = 0;
    // The newest stays whatever its size: its row would only ask for it again.
    while ((m_order.size() > m_max || m_bytes > m_maxBytes) && m_order.size() > 1 && looked < m_order.size()) {
        const QString oldest = m_order.takeFirst();
        if (m_inFlight.contains(oldest)) {
            m_order.append(oldest);
            ++looked;
            continue;
        }
        const auto it = m_entries.constFind(oldest);
        if (it != m_entries.cend()) {
            // Measured before the erase, while the picture is still there; a failed one has a null
            // image and counts 0.
            m_bytes -= it->image.sizeInBytes();
            m_entries.erase(it);
        }
    }
}

} // namespace orvanta
