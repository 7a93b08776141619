#include "core/api/api_client.h"

#include "config/app_config.h"
#include "core/api/api_decode.h"
#include "core/api/failover.h"
#include "core/prefs/prefs.h"
#include "core/prefs/secret_store.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <coroutine>
#include <stdexcept>

namespace orvanta {

namespace {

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
    void await_resume() const noexcept {}
};

const QString kTokenKey = QStringLiteral("token");
const QString kStoreIdKey = QStringLiteral("store_id");
const QString kApiBaseKey = QStringLiteral("api_base_url");

constexpr char kAcceptJson[] = "application/json";
constexpr char kAcceptPdf[] = "application/pdf, application/json";
constexpr char kAcceptSheet[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet, "
                                "application/octet-stream, application/pdf, application/json";

QString withoutTrailingSlashes(QString s)
{
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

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
    Idempotence idempotence = Idempotence::Idempotent;
};

struct ApiClient::Impl
{
    QNetworkAccessManager network;
    QList<QPointer<Failover>> exchanges;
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
    // Callers still awaiting are never resumed: their client is gone.
    for (const QPointer<Failover>& exchange : std::as_const(d->exchanges)) {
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

QNetworkReply* ApiClient::sendAttempt(const Outgoing& out, const QString& base)
{
    QNetworkRequest request(attemptUrl(base, out.path, out.query));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    request.setRawHeader("Accept", out.accept);
    if (out.jsonContentType)
        request.setRawHeader("Content-Type", "application/json");
    if (m_token)
        request.setRawHeader("Authorization", "Bearer " + m_token->toUtf8());
    if (out.storeScoped) {
        const std::optional<qint64> store = out.storeIdOverride ? out.storeIdOverride : m_storeId;
        if (store)
            request.setRawHeader("X-Store-Id", QByteArray::number(*store));
    }

    if (out.multipart) {
        QHttpMultiPart* form = buildMultipart(out.multipartField, *out.multipart);
        QNetworkReply* reply = d->network.sendCustomRequest(request, out.verb, form);
        form->setParent(reply);
        return reply;
    }
    if (out.jsonBody)
        return d->network.sendCustomRequest(request, out.verb, *out.jsonBody);
    if (out.verb == "POST")
        return d->network.sendCustomRequest(request, out.verb, QByteArray());
    return d->network.sendCustomRequest(request, out.verb);
}

QHttpMultiPart* ApiClient::buildMultipart(const QString& fieldName, const MultipartOptions& options)
{
    auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const auto& [name, value] : options.fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=" + dispositionValue(name));
        part.setBody(value.toUtf8());
        form->append(part);
    }

    QHttpPart file;
    file.setRawHeader("Content-Type", "application/octet-stream");
    QString filename;
    if (options.bytes) {
        filename = options.filename.isEmpty() ? QStringLiteral("upload.jpg") : options.filename;
        file.setBody(*options.bytes);
    } else {
        // Read again for every attempt, so a retry sends the whole file.
        auto* device = new QFile(options.filePath, form.get());
        if (!device->open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the file to upload: " + options.filePath.toStdString());
        filename = QFileInfo(options.filePath).fileName();
        file.setBodyDevice(device);
    }
    file.setRawHeader("Content-Disposition",
                      "form-data; name=" + dispositionValue(fieldName) + "; filename=" + dispositionValue(filename));
    form->append(file);
    return form.release();
}

QCoro::Task<HttpAnswer> ApiClient::exchange(Outgoing out)
{
    const QStringList bases = failoverOrder();
    if (bases.isEmpty())
        throw ApiException(unreachableMessage(), 0);

    QPointer<Failover> failover = new Failover(bases, out.idempotence,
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
    if (!outcome.answer)
        throw ApiException(unreachableMessage(), 0);
    if (!outcome.winner.isEmpty())
        rememberBase(outcome.winner);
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
                 .storeScoped = withStore,
                 .idempotence = Idempotence::NonIdempotent};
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
                 .storeScoped = withStore,
                 .idempotence = Idempotence::NonIdempotent};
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
    Outgoing out{.verb = "DELETE", .path = std::move(path), .query = std::move(query), .accept = kAcceptJson};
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
                 .multipartField = std::move(fieldName),
                 .idempotence = Idempotence::NonIdempotent};
    co_return decodeJsonAnswer(co_await exchange(std::move(out)));
}

QCoro::Task<QByteArray> ApiClient::postBytes(QString path, Json body)
{
    Outgoing out{.verb = "POST",
                 .path = std::move(path),
                 .accept = kAcceptPdf,
                 .jsonBody = QByteArray::fromStdString(body.dump()),
                 .jsonContentType = true,
                 .idempotence = Idempotence::NonIdempotent};
    co_return decodeFileAnswer(co_await exchange(std::move(out)));
}

QCoro::Task<QByteArray> ApiClient::getBytes(QString path, std::optional<Query> query)
{
    Outgoing out{.verb = "GET", .path = std::move(path), .query = std::move(query), .accept = kAcceptSheet};
    co_return decodeFileAnswer(co_await exchange(std::move(out)));
}

QCoro::Task<> ApiClient::setToken(std::optional<QString> token)
{
    m_token = token;
    if (token)
        co_await m_secrets.write(kTokenKey, *token);
    else
        co_await m_secrets.remove(kTokenKey);
}

QCoro::Task<> ApiClient::setStoreId(std::optional<qint64> storeId)
{
    m_storeId = storeId;
    if (storeId)
        m_prefs.setInteger(kStoreIdKey, *storeId);
    else
        m_prefs.remove(kStoreIdKey);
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
