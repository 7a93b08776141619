/*
 * Runs the importers' HTTP client against the local backend and checks how a GET ends: with a
 * response of whatever status, or with an error of kind refused, timeout or transport. The tests
 * script or hold a route on the primary, run the call to its end and then read the request log.
 * Where no request may have been sent, the test waits for idle first, so that a late one would
 * still be counted. The rest covers the client's lifetime during a pending request and its proxy
 * session.
 */
#include "core/catalog/import_http_client.h"
#include "import_fixture.h"

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;
using devserver::Reply;

namespace {

class ImportHttpClientTest : public ImportTest
{
protected:
    QUrl local(const std::string& path) const
    {
        return QUrl(QString::fromStdString("http://127.0.0.1:" + std::to_string(primary->port()) + path));
    }

    // The kind of failure a GET ended with; none when it answered.
    std::optional<ImportHttpError::Kind> failureKind(const QUrl& url)
    {
        // Only ImportHttpError becomes a value. An exception of another type leaves the helper and
        // fails the test instead of passing for a kind.
        try {
            (void)run(http->get(url));
        } catch (const ImportHttpError& e) {
            return e.kind();
        }
        return std::nullopt;
    }
};

TEST_F(ImportHttpClientTest, OnlyHttpAndHttpsAreEverFetched)
{
    // The last two have no foreign scheme: one is http without a host, the other an empty address.
    // Both must be refused as well.
    const QString cases[] = {
        QStringLiteral("file:///etc/passwd"),
        QStringLiteral("qrc:/icons/app.svg"),
        QStringLiteral("data:image/png;base64,iVBORw0KGgo="),
        QStringLiteral("ftp://127.0.0.1/x"),
        QStringLiteral("javascript:alert(1)"),
        QStringLiteral("http:///no-host"),
        QString(),
    };
    for (const QString& address : cases) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_EQ(failureKind(QUrl(address)), ImportHttpError::Kind::refused);
    }
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(allSentToEither().empty());
    // The scheme is matched without regard to case.
    EXPECT_TRUE(ImportHttpClient::isFetchable(QUrl(QStringLiteral("HTTPS://Example.com/a.png"))));
}

TEST_F(ImportHttpClientTest, StatusesComeBackUnjudgedWithTheirBodies)
{
    primary->script("GET", "/market/x", Reply::json(Json{{"detail", "gone"}}, 404), 1);
    const ImportHttpResponse response = run(http->get(local("/market/x"), {{"Accept", "application/json"}}));
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(Json::parse(response.body.toStdString()), (Json{{"detail", "gone"}}));
    const auto sent = primary->requestsTo("/market/x");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("accept"), "application/json");
}

TEST_F(ImportHttpClientTest, ASilentServerEndsInTheTimeLimitAndABrokenOneInTransport)
{
    {
        AppTimings timings = AppTimings::current();
        timings.importRequestLimit = std::chrono::milliseconds(250);
        const ScopedTimings shorter(timings);
        // The reply is held back for longer than the 250 ms limit, so the call can end only by the
        // client giving up.
        const auto held = primary->hold("GET", "/market/slow");
        EXPECT_EQ(failureKind(local("/market/slow")), ImportHttpError::Kind::timeout);
        held->release();
    }

    // Every time: the network layer sends a GET again once on a new connection.
    // Under the usual limit: both tries may take longer than the short one on a
    // loaded machine, and would then end as a time-out.
    primary->script("GET", "/market/broken", Reply::closeSilently());
    EXPECT_EQ(failureKind(local("/market/broken")), ImportHttpError::Kind::transport);
    primary->clearScripts();
    const QUrl dead(QStringLiteral("http://127.0.0.1:%1/x").arg(devserver::DevServer::deadPort()));
    EXPECT_EQ(failureKind(dead), ImportHttpError::Kind::transport);
}

TEST_F(ImportHttpClientTest, ARequestKeepsItsClientAliveWhenThePageDropsIt)
{
    const auto held = primary->hold("GET", "/market/late");
    // A weak pointer adds no owner, so after the reset below only the pending request can be
    // keeping the client alive.
    const std::weak_ptr<ImportHttpClient> watch = http;
    std::optional<QCoro::Task<ImportHttpResponse>> pending;
    pending.emplace(http->get(local("/market/late")));
    ASSERT_TRUE(held->waitArrived(1));
    http.reset();
    EXPECT_FALSE(watch.expired());
    held->release();
    // No route there: the local backend's own 404 comes back.
    EXPECT_EQ(run(std::move(*pending)).status, 404);
    // The optional still holds the moved-from task; once it is cleared, no owner of the client may
    // remain.
    pending.reset();
    EXPECT_TRUE(watch.expired());
}

TEST_F(ImportHttpClientTest, EnsureSessionGivesTheOneEmptySession)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(run(http->ensureSession(*api)), ImportProxySession::empty());
    EXPECT_EQ(http->proxySession(), ImportProxySession::empty());
    ASSERT_TRUE(waitForIdle());
    // Nor did it ask the backend for one.
    EXPECT_TRUE(allSentToEither().empty());
}

} // namespace
