#pragma once

#include "core/api/api_exception.h"
#include "core/json.h"

#include <QCoroTask>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace orvanta {

class OneShotBody;
class Prefs;
class SecretStore;
struct HttpAnswer;

// Query parameters in the order they are sent.
using Query = QList<std::pair<QString, QString>>;

struct GetOptions
{
    std::optional<Query> query;
    bool withStore = true;
    // Sent as "X-Store-Id" in place of the held store id (with withStore), so a
    // store can be loaded before it is selected.
    std::optional<qint64> storeIdOverride;
};

struct MultipartOptions
{
    std::optional<QByteArray> bytes;
    QString filePath;
    QString filename; // for bytes; "upload.jpg" when empty
    QList<std::pair<QString, QString>> fields;
};

// The one client of the backend API: bearer token and store header, hedged
// failover between the configured bases, the answer decoded or thrown as
// ApiException.
class ApiClient final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApiClient)

public:
    ApiClient(Prefs& prefs, SecretStore& secrets, QObject* parent = nullptr);
    ~ApiClient() override;

    const std::optional<QString>& token() const { return m_token; }
    // The backend rejected the held token (a 401): nothing sent with it can
    // succeed until a sign-in sets a new one. A retry is no way on then.
    bool isSessionRejected() const { return m_sessionRejected; }
    const std::optional<qint64>& storeId() const { return m_storeId; }

    QCoro::Task<Json> get(QString path, GetOptions options = {});
    QCoro::Task<Json> post(QString path, std::optional<Json> body = std::nullopt, bool withStore = true);
    QCoro::Task<Json> patch(QString path, Json body, bool withStore = true);
    QCoro::Task<Json> put(QString path, Json body);
    QCoro::Task<Json> del(QString path, std::optional<Query> query = std::nullopt);
    // Throws std::invalid_argument before any request when neither bytes nor a file path is given.
    QCoro::Task<Json> postMultipart(QString path, QString fieldName, MultipartOptions options);
    QCoro::Task<QByteArray> postBytes(QString path, Json body);
    QCoro::Task<QByteArray> getBytes(QString path, std::optional<Query> query = std::nullopt);

    QCoro::Task<> setToken(std::optional<QString> token);
    QCoro::Task<> setStoreId(std::optional<qint64> storeId);
    QCoro::Task<> clear();
    // Token (secret store), store id and active base (preferences) from the last run.
    QCoro::Task<> loadSession();

    QNetworkAccessManager& network();
    // Requests sent and not yet answered (tests wait for none before checking
    // that nothing was sent).
    int requestsInFlight() const;

    // The unreachable error's message: nothing reached the backend.
    static QString unreachableMessage();
    // The message of a write whose answer was lost after it may have reached
    // the backend (ApiException::outcomeUnknown()), in the app's language.
    static QString unknownOutcomeMessage();
    // What a request answered with 401 while a token was held throws, in the
    // app's language, in place of the server's text.
    static QString sessionEndedMessage();

signals:
    // A request sent with a token was answered with 401: the session has
    // ended on the backend (token expired or revoked).
    void unauthorized();
    // The current store changed (chosen, or none any more).
    void storeIdChanged();

private:
    struct Outgoing;
    struct Impl;

    // The answer of the first base that answers, by the request's failover rules.
    QCoro::Task<HttpAnswer> exchange(Outgoing out);
    QNetworkReply* sendAttempt(const Outgoing& out, const QString& base);
    // A write goes out with a body the HTTP layer cannot send a second time.
    QNetworkReply* sendOnce(QNetworkRequest request, const QByteArray& verb, std::unique_ptr<OneShotBody> body);
    static std::unique_ptr<OneShotBody> buildMultipart(const QByteArray& boundary, const QString& fieldName,
                                                       const MultipartOptions& options);
    void rememberBase(const QString& base);

    std::unique_ptr<Impl> d;
    Prefs& m_prefs;
    SecretStore& m_secrets;
    std::optional<QString> m_token;
    bool m_sessionRejected = false;
    std::optional<qint64> m_storeId;
};

} // namespace orvanta
