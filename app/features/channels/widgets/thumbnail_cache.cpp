#include "features/channels/widgets/thumbnail_cache.h"

#include "core/api/answer_limits.h"
#include "core/api/capped_body.h"
#include "core/media/media_url.h"
#include "core/widgets/app_cached_image.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace orvanta {

ThumbnailCache::ThumbnailCache(QSize size, QObject* parent)
    : QObject(parent)
    , m_size(size)
{
}

ThumbnailCache::~ThumbnailCache()
{
    for (Entry& entry : m_entries) {
        if (QNetworkReply* reply = entry.reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
}

ThumbnailCache::State ThumbnailCache::state(const QString& reference)
{
    if (const auto it = m_entries.constFind(reference); it != m_entries.constEnd())
        return it->state;
    Entry& entry = m_entries[reference];
    const QString url = resolveMediaUrl(reference);
    if (url.isEmpty()) {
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
    return m_entries.value(reference).image;
}

void ThumbnailCache::finished(const QString& reference)
{
    const auto it = m_entries.find(reference);
    if (it == m_entries.end() || !it->reply)
        return;
    QNetworkReply* reply = it->reply;
    it->reply = nullptr;
    reply->deleteLater();
    QImage image;
    if (reply->error() == QNetworkReply::NoError) {
        auto* capped = reply->findChild<CappedBody*>();
        QByteArray body = capped ? capped->take() : QByteArray();
        QBuffer buffer(&body);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
        const QSize original = reader.size();
        if (original.isValid() && !original.isEmpty()) {
            const QSize wanted = (QSizeF(m_size) * ratio).toSize();
            reader.setScaledSize(original.scaled(wanted, Qt::KeepAspectRatioByExpanding).boundedTo(original));
        }
        image = reader.read();
    }
    it->state = image.isNull() ? State::failed : State::loaded;
    it->image = std::move(image);
    emit changed();
}

} // namespace orvanta
