#include "core/api/failover.h"

#include "core/api/capped_body.h"
#include "core/timings.h"

#include <QNetworkReply>

namespace orvanta {

namespace {

bool isGateway(int status)
{
    return status >= 502 && status <= 504;
}

// Errors that QNetworkReply derives from an HTTP status: the server answered.
bool isStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 201 && code <= 299) || error == QNetworkReply::ProtocolInvalidOperationError
        || (code >= 401 && code <= 499);
}

// The request cannot have reached a server, so sending it elsewhere is safe
// even when it is not idempotent.
bool neverReachedServer(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

// Whether the body stopped short of the length the headers announced. Qt
// ends a reply whose connection closed while its body was read as if the body
// were whole when it sees the socket already closed (a race), so a write
// whose answer was cut would count as done. (For a body Qt decompresses it
// drops the announced length: that one is not checked; nor is an answer that
// never has a body.)
bool cutShort(const QNetworkReply& reply, int status, qsizetype received)
{
    if (status == 204 || status == 304)
        return false;
    bool ok = false;
    const qint64 announced = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    return ok && received < announced;
}

// The answer of a finished reply, or none for a transport failure (a
// connection that broke after the status line included). A body cut at the
// limit is an answer without its body.
std::optional<HttpAnswer> answerOf(QNetworkReply& reply, CappedBody& body)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    if (body.overLimit())
        return HttpAnswer{.status = status.toInt(), .contentType = reply.rawHeader("Content-Type"), .overLimit = true};
    if (reply.error() != QNetworkReply::NoError && !isStatusError(reply.error()))
        return std::nullopt;
    QByteArray bytes = body.take();
    if (cutShort(reply, status.toInt(), bytes.size()))
        return std::nullopt;
    return HttpAnswer{.status = status.toInt(), .contentType = reply.rawHeader("Content-Type"), .body = std::move(bytes)};
}

} // namespace

Failover::Failover(QStringList bases, Idempotence idempotence, qint64 answerLimit, AttemptSender send)
    : m_bases(std::move(bases))
    , m_idempotence(idempotence)
    , m_answerLimit(answerLimit)
    , m_send(std::move(send))
{
    m_hedge.setSingleShot(true);
    connect(&m_hedge, &QTimer::timeout, this, &Failover::startNext);
}

Failover::~Failover()
{
    stopAttempts();
}

void Failover::start()
{
    startNext();
}

void Failover::abandon()
{
    m_abandoned = true;
    m_settled = true;
    m_hedge.stop();
    stopAttempts();
    emitSettled();
}

void Failover::emitSettled()
{
    if (m_emitted)
        return;
    m_emitted = true;
    Q_EMIT settled();
}

void Failover::startNext()
{
    if (m_settled)
        return;
    if (m_next < m_bases.size()) {
        const QString base = m_bases.at(m_next++);
        m_hedge.stop();
        launch(base);
        if (!m_settled && m_idempotence == Idempotence::Idempotent && m_next < m_bases.size()) {
            m_hedge.start(AppTimings::current().apiHedge);
        }
        return;
    }
    if (m_inFlight == 0)
        finishFailure();
}

void Failover::launch(const QString& base)
{
    auto owned = std::make_unique<Attempt>();
    Attempt* attempt = owned.get();
    attempt->base = base;
    m_attempts.push_back(std::move(owned));

    QNetworkReply* reply = nullptr;
    try {
        reply = m_send(base);
    } catch (...) {
        settle(Outcome{.error = std::current_exception()});
        return;
    }
    ++m_inFlight;
    attempt->reply = reply;
    attempt->body = CappedBody::attach(reply, m_answerLimit);
    attempt->limit = std::make_unique<QTimer>();
    attempt->limit->setSingleShot(true);
    connect(attempt->limit.get(), &QTimer::timeout, this, [attempt] {
        attempt->timedOut = true;
        if (attempt->reply)
            attempt->reply->abort(); // finishes the reply at once
    });
    connect(reply, &QNetworkReply::finished, this, [this, attempt] { onAttemptFinished(attempt); });
    attempt->limit->start(AppTimings::current().apiAttemptLimit);
}

void Failover::onAttemptFinished(Attempt* attempt)
{
    attempt->limit->stop();
    QNetworkReply* reply = attempt->reply;
    attempt->reply = nullptr;
    if (!reply)
        return;
    reply->disconnect(this);
    reply->deleteLater();
    if (m_settled)
        return;
    --m_inFlight;

    std::optional<HttpAnswer> answer = attempt->timedOut ? std::nullopt : answerOf(*reply, *attempt->body);
    if (answer && !isGateway(answer->status)) {
        settle(Outcome{.answer = std::move(answer), .winner = attempt->base});
        return;
    }
    if (m_idempotence == Idempotence::NonIdempotent) {
        if (answer) {
            settle(Outcome{.answer = std::move(answer)});
            return;
        }
        if (attempt->timedOut || !neverReachedServer(reply->error())) {
            // A broken connection or a time-out may come after the server took
            // the request (Qt tells of no request without a body going out).
            settle(Outcome{.outcomeUnknown = true});
            return;
        }
    } else if (answer) {
        m_lastGateway = std::move(answer);
        m_lastGatewayBase = attempt->base;
    }
    startNext();
    if (!m_settled && m_next >= m_bases.size() && m_inFlight == 0)
        finishFailure();
}

void Failover::finishFailure()
{
    if (m_settled)
        return;
    Outcome outcome;
    if (m_lastGateway) {
        outcome.answer = m_lastGateway;
        // With a single base any answer counts as that base answering.
        if (m_bases.size() == 1)
            outcome.winner = m_lastGatewayBase;
    }
    settle(std::move(outcome));
}

void Failover::settle(Outcome outcome)
{
    m_settled = true;
    m_hedge.stop();
    m_outcome = std::move(outcome);
    // Late attempts can no longer change the result; free their sockets.
    stopAttempts();
    QMetaObject::invokeMethod(this, [this] { emitSettled(); }, Qt::QueuedConnection);
}

void Failover::stopAttempts()
{
    for (const auto& attempt : m_attempts) {
        if (attempt->limit)
            attempt->limit->stop();
        QNetworkReply* reply = attempt->reply;
        attempt->reply = nullptr;
        if (!reply)
            continue;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

} // namespace orvanta
