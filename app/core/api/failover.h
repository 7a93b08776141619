#pragma once

#include "core/api/api_decode.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkReply;

namespace orvanta {

class CappedBody;

// Whether sending a request twice is harmless.
enum class Idempotence { Idempotent, NonIdempotent };

// Sends one attempt of the request to a base; a complete new request every time.
// May throw (a file to upload that cannot be read): the failover then fails with it.
using AttemptSender = std::function<QNetworkReply*(const QString& base)>;

// One request over the bases in failover order, each attempt limited in time
// over the whole exchange.
// Idempotent: hedged. The next base is asked after a silent interval, or at once
// when an attempt fails in transport or answers 502-504; the first other
// answer wins and the remaining attempts are aborted.
// Non-idempotent: the next base is asked only when the attempt provably never
// reached a server; anything else, a gateway answer included, ends the request.
// Every answer's body is read as it arrives and cut at the answer limit.
class Failover final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Failover)

public:
    struct Outcome
    {
        std::optional<HttpAnswer> answer; // none and no error: no base answered
        QString winner;                   // the base to remember; empty for none
        std::exception_ptr error;
        // No base answered, and a non-idempotent request may have reached one.
        bool outcomeUnknown = false;
    };

    Failover(QStringList bases, Idempotence idempotence, qint64 answerLimit, AttemptSender send);
    ~Failover() override;

    void start();
    bool isSettled() const { return m_settled; }
    const Outcome& outcome() const { return m_outcome; }
    // Aborts every attempt and emits settled() now, unless it was emitted
    // already: whoever awaits it finds isAbandoned() and must not read the
    // outcome (the owner of the exchange is going away).
    void abandon();
    bool isAbandoned() const { return m_abandoned; }

Q_SIGNALS:
    // Once, always from the event loop (never from inside start()), so the
    // awaiting side may tear things down freely.
    void settled();

private:
    struct Attempt
    {
        QString base;
        QPointer<QNetworkReply> reply;
        CappedBody* body = nullptr; // owned by the reply
        std::unique_ptr<QTimer> limit;
        bool timedOut = false;
    };

    void startNext();
    void launch(const QString& base);
    void onAttemptFinished(Attempt* attempt);
    void finishFailure();
    void settle(Outcome outcome);
    void stopAttempts();
    void emitSettled();

    const QStringList m_bases;
    const Idempotence m_idempotence;
    const qint64 m_answerLimit;
    const AttemptSender m_send;
    qsizetype m_next = 0;
    int m_inFlight = 0;
    bool m_settled = false;
    bool m_abandoned = false;
    bool m_emitted = false;
    std::optional<HttpAnswer> m_lastGateway;
    QString m_lastGatewayBase;
    QTimer m_hedge;
    std::vector<std::unique_ptr<Attempt>> m_attempts;
    Outcome m_outcome;
};

} // namespace orvanta
