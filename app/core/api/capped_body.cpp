#include "core/api/capped_body.h"

#include <QNetworkReply>

#include <algorithm>
#include <utility>

namespace orvanta {

namespace {

// What the reply may hold before the network thread stops reading the socket:
// a burst the event loop has not drained yet stays small.
constexpr qint64 kReplyBuffer = 256 * 1024;

} // namespace

CappedBody* CappedBody::attach(QNetworkReply* reply, qint64 limit)
{
    return new CappedBody(reply, limit);
}

CappedBody::CappedBody(QNetworkReply* reply, qint64 limit)
    : QObject(reply)
    , m_reply(reply)
    , m_limit(limit)
{
    reply->setReadBufferSize(std::min(kReplyBuffer, limit + 1));
    connect(reply, &QNetworkReply::metaDataChanged, this, &CappedBody::checkAnnouncedLength);
    connect(reply, &QNetworkReply::readyRead, this, &CappedBody::readAvailable);
}

QByteArray CappedBody::take()
{
    readAvailable();
    return m_overLimit ? QByteArray() : std::exchange(m_body, QByteArray());
}

void CappedBody::checkAnnouncedLength()
{
    bool ok = false;
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    if (!ok || announced < 0)
        return;
    if (announced > m_limit)
        refuse();
    else if (m_body.isEmpty())
        m_body.reserve(announced);
}

void CappedBody::readAvailable()
{
    if (m_overLimit)
        return;
    const qint64 available = m_reply->bytesAvailable();
    if (available <= 0)
        return;
    if (available > m_limit - m_read) {
        refuse();
        return;
    }
    // Read straight into the body: no chunk is copied twice.
    const qsizetype before = m_body.size();
    m_body.resize(before + available);
    const qint64 got = std::max<qint64>(m_reply->read(m_body.data() + before, available), 0);
    m_body.resize(before + got);
    m_read += got;
}

void CappedBody::refuse()
{
    m_overLimit = true;
    m_body = QByteArray();
    // Finishes the reply at once with OperationCanceledError.
    m_reply->abort();
}

} // namespace orvanta
