#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace orvanta {

class ApiClient;
class ImportExchange;

using ImportHeaders = QList<QPair<QByteArray, QByteArray>>;

// A slot for a proxy the importer could reach outside sites through; it
// carries nothing, so requests go straight from the device.
struct ImportProxySession
{
    static const ImportProxySession& empty();
    friend bool operator==(const ImportProxySession&, const ImportProxySession&) = default;
};

// An outside site's answer, whatever its status.
struct ImportHttpResponse
{
    int status = 0;
    ImportHeaders headers;
    QByteArray body;
};

// A request to an outside site that brought no answer.
class ImportHttpError final : public std::runtime_error
{
public:
    enum class Kind {
        // No connection, a TLS failure, a broken answer.
        transport,
        // The time limit ran out.
        timeout,
        // The body passed the importer's answer limit.
        tooLarge,
        // Not an http or https address: nothing was sent.
        refused,
    };

    ImportHttpError(Kind kind, const std::string& what)
        : std::runtime_error(what)
        , m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The one HTTP client through which the product importer reads outside
// marketplaces, shop sites and their pictures. Its connections are its own:
// no token, store header or cookie of the backend's client reaches an outside
// host, and none it receives is kept. Every request is limited in time as a
// whole and its body in size.
//
// Made through create(): every request keeps the client alive until it ends,
// so a page may drop its client while a request is on its way.
class ImportHttpClient final : public QObject, public std::enable_shared_from_this<ImportHttpClient>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportHttpClient)

public:
    static std::shared_ptr<ImportHttpClient> create();
    ~ImportHttpClient() override;

    // A GET of the address with exactly these headers, ended by the client's
    // limit (AppTimings::importRequestLimit) or the caller's shorter one.
    // Throws ImportHttpError; statuses are not judged.
    QCoro::Task<ImportHttpResponse> get(QUrl url, ImportHeaders headers = {},
                                        std::optional<std::chrono::milliseconds> limit = std::nullopt);

    // Installs the proxy session (the empty one) and returns it; never fails.
    QCoro::Task<ImportProxySession> ensureSession(ApiClient& api);
    const ImportProxySession& proxySession() const { return m_session; }

    // Requests sent and not yet ended (tests wait for none).
    int requestsInFlight() const;

    // Only http and https addresses with a host are ever fetched.
    static bool isFetchable(const QUrl& url);

private:
    ImportHttpClient();

    std::unique_ptr<QNetworkAccessManager> m_network;
    QList<QPointer<ImportExchange>> m_exchanges;
    ImportProxySession m_session;
};

} // namespace orvanta
