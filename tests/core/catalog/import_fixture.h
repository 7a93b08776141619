#pragma once

#include "config/app_config.h"
#include "core/catalog/import_http_client.h"
#include "core/catalog/product_import_exception.h"
#include "marketplaces.h"
#include "support/backend.h"

#include <QFile>

#include <functional>
#include <memory>

namespace orvanta::test {

// The marketplaces' bases on a local backend, as the demo build has them on its own.
inline AppConfig::ImportOrigins marketOrigins(const devserver::DevServer& server)
{
    namespace market = devserver::market;
    const auto origin = [&](const char* prefix) { return QString::fromStdString(market::originOf(server, prefix)); };
    return {origin(market::digikalaApi), origin(market::torobApi), origin(market::torobWeb), origin(market::basalamApi),
            origin(market::basalamWeb), QStringLiteral("instagram.com"), QStringLiteral("https://www.instagram.com"),
            QStringLiteral("936619743392459")};
}

// A product of the sample marketplaces (devserver/data/marketplaces.json),
// its pictures on "http://img.test".
inline Json sampleProduct(const char* market, const char* key, const Json& value)
{
    QFile file(QStringLiteral(ORVANTA_SOURCE_DIR "/devserver/data/marketplaces.json"));
    if (!file.open(QIODevice::ReadOnly))
        return Json();
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("{origin}"), QStringLiteral("http://img.test"));
    const Json all = Json::parse(text.toStdString(), nullptr, false);
    for (const Json& product : all[market]["products"]) {
        if (product.value(key, Json()) == value)
            return product;
    }
    return Json();
}

// What an importer's call failed with: the message of its ProductImportException,
// or a note that it failed otherwise or not at all.
template<typename T>
QString importFailure(QCoro::Task<T>&& task)
{
    try {
        (void)run(std::move(task));
    } catch (const ProductImportException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("other failure: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("no failure");
}

// The local backend plays the marketplaces; the importer reads them through
// a client of its own, straight from their origins on the primary's port with
// no fallback: the primary's log is the one place their requests can reach.
class ImportTest : public BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        AppConfig::overrideImportOriginsForTesting(marketOrigins(*primary));
        http = ImportHttpClient::create();
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitForIdle());
        http.reset();
        BackendTest::TearDown();
    }

    int requestsInFlight() const override { return BackendTest::requestsInFlight() + (http ? http->requestsInFlight() : 0); }

    std::shared_ptr<ImportHttpClient> http;
};

} // namespace orvanta::test
