/*
 * Fetches outside addresses and turns each request into an answer or a typed error. The coroutine
 * get builds the request, hands the reply to an ImportExchange and suspends. The exchange watches
 * the timer, the redirects and the end of the reply, settles on a response or an error, and
 * resumes the coroutine through a queued call. Only then does get schedule the exchange for
 * deletion and return or throw what it holds. The client keeps weak pointers to its exchanges to
 * count those still running.
 */
#include "core/catalog/import_http_client.h"

#include "core/api/answer_limits.h"
#include "core/api/capped_body.h"
#include "core/timings.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <utility>

namespace orvanta {

namespace {

constexpr int kMaxImportRedirects = 5;

// An answer's status with its body is an answer; a failure below HTTP (no
// connection, a reset mid-body, a broken TLS) is not, whatever status came.
bool isHttpAnswer(QNetworkReply::NetworkError error)
{
    // These are QNetworkReply's own codes, not HTTP statuses: 201 to 299 are content errors, such
    // as 203 for a 404 answer, and 401 to 499 are server errors, such as 401 for a 500 answer.
    // Connection and proxy errors lie below both ranges.
    const int code = int(error);
    return error == QNetworkReply::NoError || (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

} // namespace

// One request on its way: the reply, its capped body and its time limit.
// Settles once; the request's coroutine resumes from the event loop after it.
class ImportExchange final : public QObject
{
public:
    // The client becomes the parent, so an exchange cannot outlive it. The timer is started once
    // and never restarted, so the limit covers redirects and body together.
    ImportExchange(QNetworkReply* reply, std::chrono::milliseconds limit, qint64 bodyLimit, QObject* client)
        : QObject(client)
        , m_reply(reply)
        , m_body(CappedBody::attach(reply, bodyLimit))
    {
        m_limit.setSingleShot(true);
        connect(&m_limit, &QTimer::timeout, this, [this] {
            // Must be set before abort(): finish() runs inside that call and reads the flag to
            // pick the error kind.
            m_timedOut = true;
            if (m_reply)
                m_reply->abort(); // finishes the reply at once
        });
        // A redirect is followed only to another http or https address.
        connect(reply, &QNetworkReply::redirected, this, [this](const QUrl& url) {
            if (!m_reply)
                return;
            // Under the user-verified policy set in get, Qt follows a redirect only after
            // redirectAllowed is emitted.
            if (ImportHttpClient::isFetchable(url))
                emit m_reply->redirectAllowed();
            else
                m_reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this] { finish(); });
        m_limit.start(limit);
    }

    bool isSettled() const { return m_settled; }
    // Settled and its coroutine resumed: nothing of the request is left to run.
    bool isDone() const { return m_done; }
    const std::optional<ImportHttpResponse>& response() const { return m_response; }
    const std::optional<ImportHttpError>& error() const { return m_error; }

    struct Awaiter
    {
        ImportExchange* exchange;
        // Asks for m_done, not m_settled: a settled exchange still has its queued call ahead, and
        // that call is what resumes the coroutine.
        bool await_ready() const noexcept { return exchange->m_done; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { exchange->m_waiting = waiting; }
        void await_resume() const noexcept {}
    };

private:
    void finish()
    {
        m_limit.stop();
        // Emptying m_reply first makes a second call return early and keeps the timer and redirect
        // handlers away from a reply about to be deleted.
        QNetworkReply* reply = std::exchange(m_reply, nullptr);
        if (!reply || m_settled)
            return;
        reply->disconnect(this);
        // Deletion waits for the event loop, so the reply and its body can still be read below.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The order decides the error kind: an aborted reply reports an error of its own, so the
        // time and size limits are asked before the general failure branch.
        if (m_timedOut) {
            m_error.emplace(ImportHttpError::Kind::timeout, "the request ran out of time");
        } else if (m_body->overLimit()) {
            m_error.emplace(ImportHttpError::Kind::tooLarge, "the answer passed the size limit");
        } else if (status > 0 && isHttpAnswer(reply->error())) {
            ImportHttpResponse response;
            response.status = status;
            for (const auto& [name, value] : reply->rawHeaderPairs())
                response.headers.append({name, value});
            response.body = m_body->take();
            m_response = std::move(response);
        } else {
            m_error.emplace(ImportHttpError::Kind::transport, reply->errorString().toStdString());
        }
        m_settled = true;
        // Resumed from the event loop, never inside the reply's own signal,
        // and outside this object: the request may end its client, and so
        // this exchange, before resume() returns.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = QPointer<ImportExchange>(this)] {
                if (!self)
                    return;
                // Set before resuming, so requestsInFlight already leaves this request out while
                // the coroutine goes on. The handle is moved to a local, so nothing of self is
                // read after resume().
                self->m_done = true;
                if (const std::coroutine_handle<> waiting = std::exchange(self->m_waiting, {}))
                    waiting.resume();
            },
            Qt::QueuedConnection);
    }

    // Goes null by itself if the reply is destroyed, hence the checks before each use.
    QPointer<QNetworkReply> m_reply;
    CappedBody* m_body; // owned by the reply
    QTimer m_limit;
    bool m_timedOut = false;
    bool m_settled = false;
    bool m_done = false;
    // Once m_settled is true, exactly one of m_response and m_error holds a value.
    std::optional<ImportHttpResponse> m_response;
    std::optional<ImportHttpError> m_error;
    std::coroutine_handle<> m_waiting;
};

const ImportProxySession& ImportProxySession::empty()
{
    static const ImportProxySession session;
    return session;
}

std::shared_ptr<ImportHttpClient> ImportHttpClient::create()
{
    // The constructor is private, so std::make_shared could not call it. A shared owner must
    // exist, as get calls shared_from_this.
    return std::shared_ptr<ImportHttpClient>(new ImportHttpClient);
}

ImportHttpClient::ImportHttpClient()
    : m_network(std::make_unique<QNetworkAccessManager>())
{
}

// Defaulted here because the header only declares QNetworkAccessManager, and unique_ptr needs the
// full type to delete it.
ImportHttpClient::~ImportHttpClient() = default;

bool ImportHttpClient::isFetchable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

int ImportHttpClient::requestsInFlight() const
{
    return int(std::count_if(m_exchanges.cbegin(), m_exchanges.cend(),
                             [](const QPointer<ImportExchange>& e) { return e && !e->isDone(); }));
}

QCoro::Task<ImportProxySession> ImportHttpClient::ensureSession(ApiClient&)
{
    m_session = ImportProxySession::empty();
    co_return m_session;
}

QCoro::Task<ImportHttpResponse> ImportHttpClient::get(QUrl url, ImportHeaders headers,
                                                      std::optional<std::chrono::milliseconds> limit)
{
    // Thrown inside a coroutine, so the caller meets it when awaiting the task, not at the call
    // itself.
    if (!isFetchable(url))
        throw ImportHttpError(ImportHttpError::Kind::refused, "only http and https addresses are fetched");
    // Lives until this request ends, whoever drops it meanwhile.
    const std::shared_ptr<ImportHttpClient> self = shared_from_this();

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxImportRedirects);
    for (const auto& [name, value] : std::as_const(headers))
        request.setRawHeader(name, value);

    // The caller can shorten this limit but not stretch it: with 30 s configured, asking for 60 s
    // still gives 30 s.
    std::chrono::milliseconds whole = AppTimings::current().importRequestLimit;
    if (limit)
        whole = std::min(whole, *limit);
    auto* exchange = new ImportExchange(m_network->get(request), whole, AnswerLimits::current().importAnswer, this);
    // Finished exchanges leave null pointers behind; sweeping them at each new request keeps the
    // list from growing.
    m_exchanges.removeIf([](const QPointer<ImportExchange>& e) { return e.isNull(); });
    m_exchanges.append(exchange);
    co_await ImportExchange::Awaiter{exchange};

    // Deferred deletion keeps the error or response valid for the lines below, which copy it out.
    exchange->deleteLater();
    if (exchange->error())
        throw *exchange->error();
    co_return *exchange->response();
}

} // namespace orvanta
