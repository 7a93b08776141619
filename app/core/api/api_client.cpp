#include "core/api/api_client.h"

#include "core/prefs/prefs.h"
#include "core/prefs/secret_store.h"

#include <QNetworkAccessManager>

#include <stdexcept>

namespace orvanta {

struct ApiClient::Impl
{
    QNetworkAccessManager network;
};

ApiClient::ApiClient(Prefs& prefs, SecretStore& secrets, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>())
    , m_prefs(prefs)
    , m_secrets(secrets)
{
}

ApiClient::~ApiClient() = default;

QNetworkAccessManager& ApiClient::network()
{
    return d->network;
}

QString ApiClient::unreachableMessage()
{
    return QStringLiteral("اتصال به سرور برقرار نشد. لطفاً اینترنت را بررسی کنید.");
}

QCoro::Task<Json> ApiClient::get(QString, GetOptions) { throw ApiException(unreachableMessage(), 0); co_return Json(); }
QCoro::Task<Json> ApiClient::post(QString, std::optional<Json>, bool) { throw ApiException(unreachableMessage(), 0); co_return Json(); }
QCoro::Task<Json> ApiClient::patch(QString, Json, bool) { throw ApiException(unreachableMessage(), 0); co_return Json(); }
QCoro::Task<Json> ApiClient::put(QString, Json) { throw ApiException(unreachableMessage(), 0); co_return Json(); }
QCoro::Task<Json> ApiClient::del(QString, std::optional<Query>) { throw ApiException(unreachableMessage(), 0); co_return Json(); }
QCoro::Task<Json> ApiClient::postMultipart(QString, QString, MultipartOptions) { throw ApiException(unreachableMessage(), 0); co_return Json(); }
QCoro::Task<QByteArray> ApiClient::postBytes(QString, Json) { throw ApiException(unreachableMessage(), 0); co_return QByteArray(); }
QCoro::Task<QByteArray> ApiClient::getBytes(QString, std::optional<Query>) { throw ApiException(unreachableMessage(), 0); co_return QByteArray(); }

QCoro::Task<> ApiClient::setToken(std::optional<QString> token)
{
    m_token = token;
    if (token)
        co_await m_secrets.write(QStringLiteral("token"), *token);
    else
        co_await m_secrets.remove(QStringLiteral("token"));
}

QCoro::Task<> ApiClient::setStoreId(std::optional<qint64> storeId)
{
    m_storeId = storeId;
    if (storeId)
        m_prefs.setInteger(QStringLiteral("store_id"), *storeId);
    else
        m_prefs.remove(QStringLiteral("store_id"));
    co_return;
}

QCoro::Task<> ApiClient::clear()
{
    co_await setToken(std::nullopt);
    co_await setStoreId(std::nullopt);
}

QCoro::Task<> ApiClient::loadSession()
{
    m_token = co_await m_secrets.read(QStringLiteral("token"));
    m_storeId = m_prefs.integer(QStringLiteral("store_id"));
    co_return;
}

} // namespace orvanta
