/*
 * Runs getMarketplaceJson against a loopback server and compares its result with the JSON or the
 * exact Persian message expected. A test scripts a reply for one path, builds a URL onto the
 * server's port and passes a MarketplaceSource, which supplies the request's headers and the shop
 * name in the message. Beside the texts for throttling and robots there are four general ones: a
 * refused status, an unreadable body, JSON that is no object, and no connection, which also covers
 * a request that ran out of time. Time and size limits are swapped through scoped objects that
 * must exist before the request starts.
 */
#include "core/api/answer_limits.h"
#include "core/catalog/marketplace_request.h"
#include "import_fixture.h"

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;
using devserver::Reply;

namespace {

const std::string kPath = "/market/digikala/v2/product/1/";

class MarketplaceRequestTest : public ImportTest
{
protected:
    // The source is a separate argument of the request, so a loopback address still gets Torob's
    // headers or Digikala's texts.
    QUrl url(const std::string& path = kPath) const
    {
        return QUrl(QString::fromStdString("http://127.0.0.1:" + std::to_string(primary->port()) + path));
    }

    QString failureOf(const MarketplaceSource& source, const std::string& path = kPath)
    {
        return importFailure(getMarketplaceJson(http, source, url(path)));
    }

    // Reply::json takes a JSON value, so bodies that are empty, broken or not UTF-8 are given here
    // as plain bytes.
    static Reply raw(int status, std::string body, std::string contentType = "application/json")
    {
        Reply reply;
        reply.status = status;
        reply.body = std::move(body);
        reply.contentType = std::move(contentType);
        return reply;
    }
};

TEST_F(MarketplaceRequestTest, RefusedAndUnreadableAnswersReadAsTheSourcesOwnTexts)
{
    struct Case
    {
        const char* name;
        MarketplaceSource source;
        Reply reply;
        QString expected;
    };
    // The status is judged before the body: a 404 carrying a JSON object and a 503 carrying HTML
    // both end in their number. With a 200 the body decides: bytes that do not parse are
    // unreadable, while 42, null or a list parse well and are invalid for not being an object.
    const Case cases[] = {
        {"429 on Digikala", MarketplaceSource::digikala(), raw(429, "{}"),
         QStringLiteral("دیجی‌کالا موقتاً درخواست را محدود کرده است. کمی بعد دوباره امتحان کنید.")},
        {"490 on Torob is its robot text", MarketplaceSource::torob(), raw(490, "{}"),
         QStringLiteral("ترب درخواست را به‌عنوان ربات تشخیص داد. روی وب پروکسی Cloudflare را در ادمین فعال کنید؛ "
                        "یا از اپ موبایل استفاده کنید.")},
        {"490 elsewhere is a status", MarketplaceSource::basalam(), raw(490, "{}"),
         QStringLiteral("دریافت اطلاعات از باسلام ناموفق بود (490).")},
        {"404 names its status", MarketplaceSource::digikala(), raw(404, "{\"status\":404}"),
         QStringLiteral("دریافت اطلاعات از دیجی‌کالا ناموفق بود (404).")},
        {"503 with an HTML page", MarketplaceSource::torob(), raw(503, "<html>down</html>", "text/html"),
         QStringLiteral("دریافت اطلاعات از ترب ناموفق بود (503).")},
        {"an HTML page as a 200", MarketplaceSource::basalam(), raw(200, "<!doctype html><html></html>", "text/html"),
         QStringLiteral("پاسخ باسلام قابل خواندن نبود.")},
        {"bytes that are no UTF-8, whatever the charset says", MarketplaceSource::digikala(),
         raw(200, "{\"title\": \"\xff\xfe\"}", "application/json; charset=windows-1256"),
         QStringLiteral("پاسخ دیجی‌کالا قابل خواندن نبود.")},
        {"an empty body", MarketplaceSource::torob(), raw(200, ""), QStringLiteral("پاسخ ترب قابل خواندن نبود.")},
        {"a list for an object", MarketplaceSource::digikala(), raw(200, "[1, 2]"),
         QStringLiteral("پاسخ دیجی‌کالا نامعتبر بود.")},
        {"a number for an object", MarketplaceSource::basalam(), raw(200, "42"), QStringLiteral("پاسخ باسلام نامعتبر بود.")},
        {"null for an object", MarketplaceSource::torob(), raw(200, "null"), QStringLiteral("پاسخ ترب نامعتبر بود.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count of 1 uses the reply up, so nothing is left on this path for the next case.
        primary->script("GET", kPath, c.reply, 1);
        EXPECT_EQ(failureOf(c.source), c.expected);
    }
}

TEST_F(MarketplaceRequestTest, AnObjectComesBackAsItIs)
{
    primary->script("GET", kPath, Reply::json(Json{{"data", Json{{"product", Json{{"title_fa", "گلدان"}}}}}}), 1);
    const Json answer = run(getMarketplaceJson(http, MarketplaceSource::digikala(), url()));
    EXPECT_EQ(answer["data"]["product"]["title_fa"], "گلدان");
}

TEST_F(MarketplaceRequestTest, OutsideHostsGetTheSourcesHeadersAndNothingOfTheBackend)
{
    // Signed in with a store chosen: none of it may reach an outside host.
    run(api->setToken(QStringLiteral("secret-token")));
    run(api->setStoreId(7));
    primary->script("GET", "/market/torob/x", Reply::json(Json::object()), 1);
    run(getMarketplaceJson(http, MarketplaceSource::torob(), url("/market/torob/x")));
    const auto requests = primary->requestsTo("/market/torob/x");
    ASSERT_EQ(requests.size(), 1u);
    const auto& headers = requests[0];
    EXPECT_EQ(headers.header("accept"), "application/json, text/plain, */*");
    EXPECT_EQ(headers.header("user-agent"),
              "Mozilla/5.0 (Linux; Android 13) AppleWebKit/537.36 Chrome/120.0.0.0 Mobile Safari/537.36");
    // Origin is the configured address as it stands and referer the same with a slash added, both
    // read from the configuration so that the test follows a changed address.
    EXPECT_EQ(headers.header("origin"), AppConfig::importOrigins().torobWeb.toStdString());
    EXPECT_EQ(headers.header("referer"), AppConfig::importOrigins().torobWeb.toStdString() + "/");
    EXPECT_FALSE(headers.header("authorization"));
    EXPECT_FALSE(headers.header("x-store-id"));
    EXPECT_FALSE(headers.header("cookie"));

    primary->script("GET", kPath, Reply::json(Json::object()), 1);
    run(getMarketplaceJson(http, MarketplaceSource::digikala(), url()));
    const auto digikala = primary->requestsTo(kPath);
    ASSERT_EQ(digikala.size(), 1u);
    // Headers belong to the source: Digikala's accept is shorter than Torob's, and it sends no
    // origin or referer.
    EXPECT_EQ(digikala[0].header("accept"), "application/json");
    EXPECT_FALSE(digikala[0].header("origin"));
    EXPECT_FALSE(digikala[0].header("referer"));
}

TEST_F(MarketplaceRequestTest, NoConnectionIsTheConnectionText)
{
    const QUrl dead(QStringLiteral("http://127.0.0.1:%1/v1/products").arg(devserver::DevServer::deadPort()));
    EXPECT_EQ(importFailure(getMarketplaceJson(http, MarketplaceSource::basalam(), dead)),
              QStringLiteral("اتصال به باسلام برقرار نشد. دوباره تلاش کنید."));
    // Every time: the network layer sends a GET again once on a new connection.
    primary->script("GET", kPath, Reply::reset());
    EXPECT_EQ(failureOf(MarketplaceSource::digikala()), QStringLiteral("اتصال به دیجی‌کالا برقرار نشد. دوباره تلاش کنید."));
    // The reset was scripted without a count, so it would go on answering this path.
    primary->clearScripts();
}

TEST_F(MarketplaceRequestTest, TheMarketplacesLimitEndsASilentServer)
{
    AppTimings timings = AppTimings::current();
    timings.importMarketplaceLimit = std::chrono::milliseconds(300);
    const ScopedTimings shorter(timings);
    const auto held = primary->hold("GET", kPath);
    EXPECT_EQ(failureOf(MarketplaceSource::torob()), QStringLiteral("اتصال به ترب برقرار نشد. دوباره تلاش کنید."));
    // One arrival shows that the request did reach the server, so the limit ended it and not a
    // failed connect, and that it was not sent a second time.
    EXPECT_EQ(held->arrived(), 1);
    held->release();
}

TEST_F(MarketplaceRequestTest, TheClientsOwnLimitEndsItWhenItIsTheShorter)
{
    AppTimings timings = AppTimings::current();
    // Here the marketplace limit keeps its usual value and the client's is cut to 300 ms;
    // whichever is shorter ends the request, with the same text.
    timings.importRequestLimit = std::chrono::milliseconds(300);
    const ScopedTimings shorter(timings);
    const auto held = primary->hold("GET", kPath);
    EXPECT_EQ(failureOf(MarketplaceSource::digikala()), QStringLiteral("اتصال به دیجی‌کالا برقرار نشد. دوباره تلاش کنید."));
    held->release();
}

TEST_F(MarketplaceRequestTest, ABodyPastTheLimitIsUnreadableAndNeverHeldWhole)
{
    AnswerLimits limits = AnswerLimits::current();
    // 64 × 1024 is 65536 bytes. The first body is valid JSON of 102409 bytes, so its size alone
    // makes it unreadable; the endless one can be stopped just by counting what arrives.
    limits.importAnswer = 64 * 1024;
    const ScopedAnswerLimits lower(limits);
    // Announced too long, and of no announced length.
    primary->script("GET", kPath, raw(200, "{\"x\": \"" + std::string(100 * 1024, 'a') + "\"}"), 1);
    EXPECT_EQ(failureOf(MarketplaceSource::basalam()), QStringLiteral("پاسخ باسلام قابل خواندن نبود."));
    primary->script("GET", kPath, Reply::endless(16 * 1024), 1);
    EXPECT_EQ(failureOf(MarketplaceSource::digikala()), QStringLiteral("پاسخ دیجی‌کالا قابل خواندن نبود."));
}

TEST_F(MarketplaceRequestTest, ASearchQueryGoesPercentEncodedKeyByKey)
{
    const QUrl built = marketplaceUrl(QStringLiteral("https://api.example/x"), QStringLiteral("/v1/search/"),
                                      {{QStringLiteral("q"), QStringLiteral("a+b & c")}, {QStringLiteral("page"), QStringLiteral("1")}});
    // A bare "+" in a query is commonly read as a space and a bare "&" starts a new key, so both
    // are escaped inside the value. The base keeps its own path "/x" in front.
    EXPECT_EQ(built.toString(QUrl::FullyEncoded), QStringLiteral("https://api.example/x/v1/search/?q=a%2Bb%20%26%20c&page=1"));
}

} // namespace
