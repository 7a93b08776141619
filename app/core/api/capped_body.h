#pragma once

#include <QByteArray>
#include <QObject>

class QNetworkReply;

namespace orvanta {

// Reads a reply's body as it arrives, so the reply never buffers it whole,
// and aborts the reply as soon as the body, or the length its headers
// announce, passes the limit. Memory for an answer stays near the limit
// whatever the server sends.
class CappedBody final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CappedBody)

public:
    // What the reply may hold before the network thread stops reading the
    // socket: a burst the event loop has not drained yet stays small.
    static constexpr qint64 kReadBuffer = 256 * 1024;

    // Owned by the reply; attach before the event loop runs again.
    static CappedBody* attach(QNetworkReply* reply, qint64 limit);

    bool overLimit() const { return m_overLimit; }
    // Bytes taken from the reply so far; never more than the limit.
    qint64 bytesRead() const { return m_read; }
    // The whole body once the reply has finished; empty when it was over the limit.
    QByteArray take();

private:
    CappedBody(QNetworkReply* reply, qint64 limit);

    void limitReadBuffer();
    void checkAnnouncedLength();
    void readAvailable();
    void refuse();

    QNetworkReply* m_reply;
    const qint64 m_limit;
    QByteArray m_body;
    qint64 m_read = 0;
    bool m_overLimit = false;
};

} // namespace orvanta
