#include "core/api/api_client.h"

#include "config/app_config.h"
#include "core/api/answer_limits.h"
#include "core/api/api_decode.h"
#include "core/api/failover.h"
#include "core/l10n/app_localizations.h"
#include "core/api/one_shot_body.h"
#include "core/prefs/prefs.h"
#include "core/prefs/secret_store.h"

#include <QFile>
#include <QLoggingCategory>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <coroutine>
#include <stdexcept>

namespace orvanta {

namespace {

Q_LOGGING_CATEGORY(lcSession, "orvanta.session")

// Resumes the caller inside the failover's own "settled" emission. A queued
// resume (as a signal awaiter does) would leave a turn of the event loop in
// which the client could be destroyed under the waiting coroutine; this way
// a client destroyed first has abandoned the failover, which then never
// emits, and its callers are never resumed.
struct SettledAwaiter
{
    Failover* failover;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller)
    {
        QObject::connect(
            failover, &Failover::settled, failover, [caller] { caller.resume(); },
            static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    }
    void await_resume() const
    {
        // The client went away with the request on its way: the caller
        // unwinds (a page that is gone never runs another line).
        if (failover->isAbandoned())
            throw ApiException(ApiClient::unreachableMessage(), 0, true);
    }
};

const QString kTokenKey = QStringLiteral("token");
const QString kStoreIdKey = QStringLiteral("store_id");
const QString kApiBaseKey = QStringLiteral("api_base_url");

constexpr int kWriteConnectionIdleSeconds = 2;

constexpr char kAcceptJson[] = "application/json";
constexpr char kAcceptPdf[] = "application/pdf, application/json";
constexpr char kAcceptSheet[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet, "
                                "application/octet-stream, application/pdf, application/json";

// The configured bases, starting at the active one.
QStringList failoverOrder()
{
    QStringList bases;
    for (const QString& base : AppConfig::apiBaseUrls())
        bases << withoutTrailingSlashes(base);
    if (bases.size() < 2)
        return bases;
    const qsizetype active = bases.indexOf(withoutTrailingSlashes(AppConfig::apiBaseUrl()));
    if (active <= 0)
        return bases;
    return bases.mid(active) + bases.mid(0, active);
}

// Percent-encodes every key and value itself: QUrlQuery would leave "+" and
// "&" in a value as they are, and a server reads "+" as a space.
QString encodedQuery(const Query& query)
{
    QByteArray out;
    for (const auto& [key, value] : query) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return QString::fromLatin1(out);
}

QUrl attemptUrl(const QString& base, const QString& path, const std::optional<Query>& query)
{
    QUrl url(base + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path));
    if (query) {
        if (query->isEmpty())
            url.setQuery(QString());
        else
            url.setQuery(encodedQuery(*query), QUrl::StrictMode);
    }
    return url;
}

// A quoted-string of a Content-Disposition parameter, as browsers write it.
QByteArray dispositionValue(const QString& value)
{
    QByteArray out = value.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + out + '"';
}

// 128 random bits: no part's content will hold it by chance.
QByteArray multipartBoundary()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return "orvanta-" + QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

// Only a read may be sent twice: every other verb changes data, whatever
// HTTP says of PUT and DELETE (a repeated DELETE answers 404 for what the
// first one removed).
Idempotence idempotenceOf(const QByteArray& verb)
{
    return verb == "GET" ? Idempotence::Idempotent : Idempotence::NonIdempotent;
}

QByteArray partHead(const QByteArray& boundary, const QByteArray& headers)
{
    return "--" + boundary + "\r\n" + headers + "\r\n";
}

} // namespace

// What an operation sends; turned into a complete new request for each attempt.
struct ApiClient::Outgoing
{
    QByteArray verb;
    QString path;
    std::optional<Query> query;
    QByteArray accept;
    std::optional<QByteArray> jsonBody; // sent with "Content-Type: application/json"
    bool jsonContentType = false;
    bool storeScoped = true;
    std::optional<qint64> storeIdOverride;
    std::optional<MultipartOptions> multipart;
    QString multipartField;
    bool fileAnswer = false; // capped at the file limit rather than the JSON one
};

struct ApiClient::Impl
{
    QNetworkAccessManager network;
    // Writes only, on connections of their own that are dropped soon after
    // use: a write must never meet a kept-alive connection the server has
    // meanwhile closed, since it cannot be sent again on a new one.
    QNetworkAccessManager writes;
    QList<QPointer<Failover>> exchanges;
    // Set while the client is destroyed: nothing new goes out.
    bool closing = false;
};

ApiClient::ApiClient(Prefs& prefs, SecretStore& secrets, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>())
    , m_prefs(prefs)
    , m_secrets(secrets)
{
}

ApiClient::~ApiClient()
{
    // Callers still awaiting get a failure now, so no coroutine waits for
    // an answer that cannot come; a request they start meanwhile fails at once.
    d->closing = true;
    const QList<QPointer<Failover>> exchanges = d->exchanges;
    for (const QPointer<Failover>& exchange : exchanges) {
        if (exchange) {
            exchange->abandon();
            exchange->deleteLater();
        }
    }
}

QNetworkAccessManager& ApiClient::network()
{
    return d->network;
}

int ApiClient::requestsInFlight() const
{
    return int(std::count_if(d->exchanges.cbegin(), d->exchanges.cend(),
                             [](const QPointer<Failover>& f) { return f && !f->isSettled(); }));
}

QString ApiClient::unreachableMessage()
{
    return QStringLiteral("اتصال به سرور برقرار نشد. لطفاً اینترنت را بررسی کنید.");
}

QString ApiClient::unknownOutcomeMessage()
{
    return AppLocalizations::current().pick(QStringLiteral("معلوم نیست رسید یا نه؛ پاسخ سرور نیامد."),
                                            QStringLiteral("Not known whether it arrived; the server's answer was lost."));
}

QString ApiClient::sessionEndedMessage()
{
    return AppLocalizations::current().pick(QStringLiteral("نشست شما به پایان رسیده است. دوباره وارد شوید."),
                                            QStringLiteral("Your session has ended. Please sign in again."));
}

QNetworkReply* ApiClient::sendAttempt(const Outgoing& out, const QString& base)
{
    QNetworkRequest request(attemptUrl(base, out.path, out.query));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    const QByteArray boundary = out.multipart ? multipartBoundary() : QByteArray();
    request.setRawHeader("Accept", out.accept);
    if (out.jsonContentType)
        request.setRawHeader("Content-Type", "application/json");
    else if (out.multipart)
        request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    if (m_token)
        request.setRawHeader("Authorization", "Bearer " + m_token->toUtf8());
    if (out.storeScoped) {
        const std::optional<qint64> store = out.storeIdOverride ? out.storeIdOverride : m_storeId;
        if (store)
            request.setRawHeader("X-Store-Id", QByteArray::number(*store));
    }

    if (idempotenceOf(out.verb) == Idempotence::NonIdempotent) {
        std::unique_ptr<OneShotBody> body;
        if (out.multipart) {
            body = buildMultipart(boundary, out.multipartField, *out.multipart);
        } else {
            // Also when there is nothing to send (a DELETE, a POST without a
            // body): a request without a body device is one the layer resends.
            body = std::make_unique<OneShotBody>();
            body->append(out.jsonBody.value_or(QByteArray()));
        }
        return sendOnce(request, out.verb, std::move(body));
    }
    if (out.jsonBody)
        return d->network.sendCustomRequest(request, out.verb, *out.jsonBody);
    return d->network.sendCustomRequest(request, out.verb);
}

QNetworkReply* ApiClient::sendOnce(QNetworkRequest request, const QByteArray& verb, std::unique_ptr<OneShotBody> body)
{
    // Streamed from the body as it stands, so the layer has nothing to send again.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body->length());
    // Idle this long at most before it is closed: far below any server's keep-alive.
    request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, kWriteConnectionIdleSeconds);
    body->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QNetworkReply* reply = d->writes.sendCustomRequest(request, verb, body.get());
    body.release()->setParent(reply);
    return reply;
}

// The text fields of a form in their order, then the one file part.
std::unique_ptr<OneShotBody> ApiClient::buildMultipart(const QByteArray& boundary, const QString& fieldName,
                                                       const MultipartOptions& options)
{
    auto body = std::make_unique<OneShotBody>();
    for (const auto& [name, value] : options.fields) {
        body->append(partHead(boundary, "Content-Disposition: form-data; name=" + dispositionValue(name) + "\r\n")
                     + value.toUtf8() + "\r\n");
    }

    QString filename;
    QFile* file = nullptr;
    if (options.bytes) {
        filename = options.filename.isEmpty() ? QStringLiteral("upload.jpg") : options.filename;
    } else {
        // Read again for every attempt, so a request to the next base sends the whole file.
        file = new QFile(options.filePath, body.get());
        if (!file->open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the file to upload: " + options.filePath.toStdString());
        filename = QFileInfo(options.filePath).fileName();
    }
    body->append(partHead(boundary, "Content-Type: application/octet-stream\r\n"
                                    "Content-Disposition: form-data; name="
                                        + dispositionValue(fieldName) + "; filename=" + dispositionValue(filename)
                                        + "\r\n"));
    if (file)
        body->append(file);
    else
        body->append(*options.bytes);
    body->append("\r\n--" + boundary + "--\r\n");
    return body;
}

QCoro::Task<HttpAnswer> ApiClient::exchange(Outgoing out)
{
    const QStringList bases = failoverOrder();
    if (bases.isEmpty() || d->closing)
        throw ApiException(unreachableMessage(), 0);

    const AnswerLimits& limits = AnswerLimits::current();
    QPointer<Failover> failover = new Failover(bases, idempotenceOf(out.verb), out.fileAnswer ? limits.file : limits.json,
                                               [this, out](const QString& base) { return sendAttempt(out, base); });
    d->exchanges.removeIf([](const QPointer<Failover>& f) { return f.isNull(); });
    d->exchanges.append(failover);
    failover->start();
    co_await SettledAwaiter{failover.get()};

    // Only reached while this client lives: its destructor abandons the failover.
    const Failover::Outcome outcome = failover->outcome();
    failover->deleteLater();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    // "Could not connect" only when nothing reached the backend.
    if (!outcome.answer)
        throw ApiException(outcome.outcomeUnknown ? unknownOutcomeMessage() : unreachableMessage(), 0, outcome.outcomeUnknown);
    if (!outcome.winner.isEmpty())
        rememberBase(outcome.winner);
    if (outcome.answer->status == 401 && m_token) {
        // Said once on stderr with what was asked (never the token): why the session ended.
        if (!m_sessionRejected)
            qCWarning(lcSession).noquote() << "session rejected by the backend: 401 on" << out.verb << out.path;
        m_sessionRejected = true;
        emit unauthorized();
        throw ApiException(sessionEndedMessage(), 401);
    }
    co_return *outcome.answer;
}

void ApiClient::rememberBase(const QString& base)
{
    AppConfig::setActiveApiBaseUrl(base);
    // Saving is a convenience for the next start; it never fails the request.
    try {
        m_prefs.setString(kApiBaseKey, AppConfig::apiBaseUrl());
    } catch (const std::exception& e) {
        qWarning("api: could not save the active base: %s", e.what());
    }
}

QCoro::Task<Json> ApiClient::get(QString path, GetOptions options)
{
    Outgoing out{.verb = "GET",
                 .path = std::move(path),
                 .query = std::move(options.query),
                 .accept = kAcceptJson,
                 .storeScoped = options.withStore,
                 .storeIdOverride = options.storeIdOverride};
    co_return decodeJsonAnswer(co_await exchange(std::move(out)));
}

QCoro::Task<Json> ApiClient::post(QString path, std::optional<Json> body, bool withStore)
{
    Outgoing out{.verb = "POST",
                 .path = std::move(path),
                 .accept = kAcceptJson,
                 .jsonContentType = true,
                 .storeScoped = withStore};
    if (body)
        out.jsonBody = QByteArray::fromStdString(body->dump());
    co_return decodeJsonAnswer(co_await exchange(std::move(out)));
}

QCoro::Task<Json> ApiClient::patch(QString path, Json body, bool withStore)
{
    Outgoing out{.verb = "PATCH",
                 .path = std::move(path),
                 .accept = kAcceptJson,
                 .jsonBody = QByteArray::fromStdString(body.dump()),
                 .jsonContentType = true,
                 .storeScoped = withStore};
    co_return decodeJsonAnswer(co_await exchange(std::move(out)));
}

QCoro::Task<Json> ApiClient::put(QString path, Json body)
{
    Outgoing out{.verb = "PUT",
                 .path = std::move(path),
                 .accept = kAcceptJson,
                 .jsonBody = QByteArray::fromStdString(body.dump()),
                 .jsonContentType = true};
    co_return decodeJsonAnswer(co_await exchange(std::move(out)));
}

QCoro::Task<Json> ApiClient::del(QString path, std::optional<Query> query)
{
    Outgoing out{.verb = "DELETE",
                 .path = std::move(path),
                 .query = std::move(query),
                 .accept = kAcceptJson};
    co_return decodeJsonAnswer(co_await exchange(std::move(out)));
}

QCoro::Task<Json> ApiClient::postMultipart(QString path, QString fieldName, MultipartOptions options)
{
    if (!options.bytes && options.filePath.isEmpty())
        throw std::invalid_argument("filePath یا bytes الزامی است.");
    Outgoing out{.verb = "POST",
                 .path = std::move(path),
                 .accept = kAcceptJson,
                 .multipart = std::move(options),
                 .multipartField = std::move(fieldName)};
    co_return decodeJsonAnswer(co_await exchange(std::move(out)));
}

QCoro::Task<QByteArray> ApiClient::postBytes(QString path, Json body)
{
    Outgoing out{.verb = "POST",
                 .path = std::move(path),
                 .accept = kAcceptPdf,
                 .jsonBody = QByteArray::fromStdString(body.dump()),
                 .jsonContentType = true,
                 .fileAnswer = true};
    co_return decodeFileAnswer(co_await exchange(std::move(out)));
}

QCoro::Task<QByteArray> ApiClient::getBytes(QString path, std::optional<Query> query)
{
    Outgoing out{.verb = "GET",
                 .path = std::move(path),
                 .query = std::move(query),
                 .accept = kAcceptSheet,
                 .fileAnswer = true};
    co_return decodeFileAnswer(co_await exchange(std::move(out)));
}

QCoro::Task<> ApiClient::setToken(std::optional<QString> token)
{
    m_token = token;
    m_sessionRejected = false;
    if (token)
        co_await m_secrets.write(kTokenKey, *token);
    else
        co_await m_secrets.remove(kTokenKey);
}

QCoro::Task<> ApiClient::setStoreId(std::optional<qint64> storeId)
{
    const bool changed = m_storeId != storeId;
    m_storeId = storeId;
    if (storeId)
        m_prefs.setInteger(kStoreIdKey, *storeId);
    else
        m_prefs.remove(kStoreIdKey);
    if (changed)
        emit storeIdChanged();
    co_return;
}

QCoro::Task<> ApiClient::clear()
{
    co_await setToken(std::nullopt);
    co_await setStoreId(std::nullopt);
}

QCoro::Task<> ApiClient::loadSession()
{
    m_token = co_await m_secrets.read(kTokenKey);
    m_storeId = m_prefs.integer(kStoreIdKey);
    const QString savedBase = m_prefs.string(kApiBaseKey).value_or(QString()).trimmed();
    if (!savedBase.isEmpty())
        AppConfig::setActiveApiBaseUrl(savedBase);
}

} // namespace orvanta
