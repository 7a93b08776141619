#include "core/api/capped_body.h"

#include <QNetworkReply>

#include <algorithm>
#include <utility>

namespace orvanta {

CappedBody* CappedBody::attach(QNetworkReply* reply, qint64 limit)
{
    return new CappedBody(reply, limit);
}

CappedBody::CappedBody(QNetworkReply* reply, qint64 limit)
    : QObject(reply)
    , m_reply(reply)
    , m_limit(limit)
{
    // Qt hands the size to the network thread's side of the reply only once
    // that side exists. A request without a body starts at once, so this
    // reaches it; a POST, PUT or PATCH starts from a queued call, and a size
    // set before it is dropped: the body would then arrive unbounded, in one
    // read, however much the server sends. So the size is set again after the
    // start (the queued call below runs after Qt's own) and once the request
    // is out (for a body Qt buffers first).
    limitReadBuffer();
    QMetaObject::invokeMethod(this, &CappedBody::limitReadBuffer, Qt::QueuedConnection);
    connect(reply, &QNetworkReply::requestSent, this, &CappedBody::limitReadBuffer);
    connect(reply, &QNetworkReply::metaDataChanged, this, &CappedBody::checkAnnouncedLength);
    connect(reply, &QNetworkReply::readyRead, this, &CappedBody::readAvailable);
}

void CappedBody::limitReadBuffer()
{
    if (!m_overLimit && m_reply->isRunning())
        m_reply->setReadBufferSize(std::min(kReadBuffer, m_limit + 1));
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
