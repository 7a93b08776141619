// Answers are read as they arrive and cut at their limit: a body that never
// ends, or one that announces more than the limit, is an error, not memory.
#include "core/api/answer_limits.h"
#include "core/api/api_decode.h"
#include "core/api/capped_body.h"
#include "support/backend.h"
#include "support/coro.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace orvanta;
using namespace orvanta::test;
using devserver::DevServer;
using devserver::Reply;

namespace {

using namespace std::chrono_literals;

constexpr qint64 kLimit = 1024 * 1024;

// A JSON body of exactly `size` bytes.
std::string jsonOfSize(std::size_t size)
{
    const std::string open = R"({"data":")";
    const std::string close = R"("})";
    return open + std::string(size - open.size() - close.size(), 'x') + close;
}

Reply sized(std::size_t size, const std::string& contentType = "application/json")
{
    Reply reply;
    reply.body = jsonOfSize(size);
    reply.contentType = contentType;
    return reply;
}

} // namespace

class ApiAnswerLimitTest : public BackendTest
{
protected:
    // One base: a slow read must not be overtaken by the hedge to the other.
    void onlyPrimary() { AppConfig::overrideForTesting({base(*primary)}); }

    ScopedAnswerLimits limits{AnswerLimits{.json = kLimit, .file = 2 * kLimit}};
};

TEST_F(ApiAnswerLimitTest, EndlessBodiesEndAsAnErrorOfTheirStatus)
{
    using Call = std::function<void(ApiClient&)>;
    const std::pair<const char*, Call> calls[] = {
        {"get", [](ApiClient& a) { run(a.get("/feed")); }},
        {"post", [](ApiClient& a) { run(a.post("/feed", Json::object())); }},
        {"getBytes", [](ApiClient& a) { run(a.getBytes("/feed")); }},
        {"postBytes", [](ApiClient& a) { run(a.postBytes("/feed", Json::object())); }},
    };
    onlyPrimary();
    Reply endless = Reply::endless();
    endless.contentType = "application/pdf";
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        clearSent();
        primary->script("*", "/feed", endless);
        try {
            call(*api);
            ADD_FAILURE() << "an endless body gave an answer";
        } catch (const ApiException& e) {
            // The server's status, not the unreachable error of the attempt limit.
            EXPECT_EQ(e.statusCode(), 200);
            EXPECT_EQ(e.message(), tooLargeMessage());
            EXPECT_FALSE(e.outcomeUnknown());
        }
        EXPECT_EQ(sentToEither("/feed").size(), 1u);
        // The server stops being read soon after the limit: what it got onto
        // the wire is the limit plus what the sockets between buffer.
        EXPECT_LT(primary->bodyBytesSent(), quint64(2 * kLimit + 32 * 1024 * 1024));
    }
}

TEST_F(ApiAnswerLimitTest, EachKindOfAnswerHasItsOwnLimit)
{
    struct Case
    {
        const char* name;
        std::function<void(ApiClient&)> call;
        std::size_t size;
        bool fits;
    };
    const Case cases[] = {
        {"JSON at the limit", [](ApiClient& a) { run(a.get("/a")); }, kLimit, true},
        {"JSON a byte over", [](ApiClient& a) { run(a.get("/a")); }, kLimit + 1, false},
        {"file over the JSON limit", [](ApiClient& a) { run(a.getBytes("/a")); }, kLimit + 1, true},
        {"file at its limit", [](ApiClient& a) { run(a.postBytes("/a", Json::object())); }, 2 * kLimit, true},
        {"file a byte over", [](ApiClient& a) { run(a.getBytes("/a")); }, 2 * kLimit + 1, false},
    };
    onlyPrimary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        primary->script("*", "/a", sized(c.size, "application/pdf"));
        try {
            c.call(*api);
            EXPECT_TRUE(c.fits);
        } catch (const ApiException& e) {
            EXPECT_FALSE(c.fits);
            EXPECT_EQ(e.statusCode(), 200);
            EXPECT_EQ(e.message(), tooLargeMessage());
        }
    }
}

TEST_F(ApiAnswerLimitTest, AnAnnouncedLengthOverTheLimitIsRefusedBeforeTheBody)
{
    // A slow body announcing ten times the limit: refused on its headers, so
    // the server gets at most its first chunks out.
    onlyPrimary();
    primary->script("GET", "/big", Reply::slow(std::size_t(10 * kLimit), 16 * 1024, 50ms));
    try {
        run(api->get(QStringLiteral("/big")));
        ADD_FAILURE();
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 200);
        EXPECT_EQ(e.message(), tooLargeMessage());
    }
    EXPECT_LE(primary->bodyBytesSent(), 2u * 16 * 1024);
}

TEST_F(ApiAnswerLimitTest, GatewayErrorOverTheLimitStillMovesOnToTheFallback)
{
    Reply endless = Reply::endless();
    endless.status = 502;
    primary->script("GET", "/ping", endless);
    fallback->script("GET", "/ping", Reply::json(Json{{"data", "fallback"}}));
    EXPECT_EQ(run(api->get(QStringLiteral("/ping")))["data"], "fallback");
}

// The reader itself, on a plain reply: bytes taken, never more than the limit.
class CappedBodyTest : public BackendTest
{
protected:
    void TearDown() override
    {
        // A kept-alive connection would hold the server's stop until it times out.
        network.clearConnectionCache();
        drainEvents();
        BackendTest::TearDown();
    }

    struct Read
    {
        QByteArray body;
        qint64 bytesRead = 0;
        bool overLimit = false;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
    };

    QNetworkRequest request(const std::string& path) const
    {
        return QNetworkRequest(QUrl(base(*primary) + QString::fromStdString(path)));
    }

    // Each read on a connection of its own: Qt 6.4 now and then never sends a
    // request it queued on the connection of a reply aborted just before (the
    // server sees nothing, the reply waits for ever). The client's own requests
    // have attempt limits for that; this reader has none.
    Read read(const std::string& path, qint64 limit)
    {
        network.clearConnectionCache();
        return read(network.get(request(path)), limit);
    }

    Read read(QNetworkReply* reply, qint64 limit)
    {
        CappedBody* body = CappedBody::attach(reply, limit);
        bool finished = false;
        QObject::connect(reply, &QNetworkReply::finished, reply, [&] { finished = true; });
        EXPECT_TRUE(waitUntil([&] { return finished; }));
        Read result{.bytesRead = body->bytesRead(), .overLimit = body->overLimit(), .error = reply->error()};
        result.body = body->take();
        reply->deleteLater();
        return result;
    }

    QNetworkAccessManager network;
};

TEST_F(CappedBodyTest, TakesTheWholeBodyWithinTheLimitAndStopsPastIt)
{
    primary->script("GET", "/fits", sized(4096));
    const Read fits = read("/fits", 4096);
    EXPECT_FALSE(fits.overLimit);
    EXPECT_EQ(fits.error, QNetworkReply::NoError);
    EXPECT_EQ(fits.body.toStdString(), jsonOfSize(4096));

    primary->script("GET", "/endless", Reply::endless(8 * 1024));
    const Read endless = read("/endless", 100 * 1000);
    EXPECT_TRUE(endless.overLimit);
    EXPECT_EQ(endless.error, QNetworkReply::OperationCanceledError);
    EXPECT_LE(endless.bytesRead, 100 * 1000);
    EXPECT_TRUE(endless.body.isEmpty());

    primary->script("GET", "/announced", sized(4097));
    const Read announced = read("/announced", 4096);
    EXPECT_TRUE(announced.overLimit);
    EXPECT_EQ(announced.bytesRead, 0); // refused on the headers alone
}

TEST_F(CappedBodyTest, EveryVerbTakesTheBodyInPiecesOfTheReadBuffer)
{
    // Qt starts a request with a body from a queued call and forgets a read
    // buffer size set before it: such a body came in unbounded, megabytes in
    // one read, and the server kept sending long after the limit.
    const auto send = [this](const QByteArray& verb) -> QNetworkReply* {
        network.clearConnectionCache(); // as read(): the verb before was aborted
        QNetworkRequest r = request("/endless");
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        const QByteArray body = QByteArrayLiteral("{}");
        if (verb == "GET")
            return network.get(r);
        if (verb == "POST")
            return network.post(r, body);
        if (verb == "PUT")
            return network.put(r, body);
        if (verb == "DELETE")
            return network.deleteResource(r);
        return network.sendCustomRequest(r, verb, body);
    };
    constexpr qint64 limit = 8 * 1024 * 1024;
    for (const QByteArray verb : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
        SCOPED_TRACE(verb.toStdString());
        primary->script("*", "/endless", Reply::endless());
        QNetworkReply* reply = send(verb);
        // Connected before the reader: sees what each of its reads finds.
        qint64 largest = 0;
        QObject::connect(reply, &QNetworkReply::readyRead, reply,
                         [&largest, reply] { largest = std::max(largest, reply->bytesAvailable()); });
        const Read endless = read(reply, limit);
        EXPECT_TRUE(endless.overLimit);
        EXPECT_GT(largest, 0);
        // The network thread stops at the buffer's size, but what it sent
        // before the reader caught up may wait beside it: on a loaded machine
        // one read found 1.75 buffers. Unbounded, one read held megabytes.
        EXPECT_LE(largest, 4 * CappedBody::kReadBuffer);
    }
}
