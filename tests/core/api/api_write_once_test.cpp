// A write reaches the backend at most once per call, whatever the server does
// with the connection, and a write whose fate is unknown says so.
#include "support/backend.h"
#include "support/coro.h"

#include "core/api/failover.h"

#include <QFile>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

using namespace orvanta;
using namespace orvanta::test;
using devserver::DevServer;
using devserver::Reply;

namespace {

using namespace std::chrono_literals;

// How a call ended.
struct Ending
{
    bool succeeded = false;
    int status = -1;
    QString message;
    bool outcomeUnknown = false;
};

template<typename Call>
Ending ending(Call&& call)
{
    try {
        call();
        return Ending{.succeeded = true};
    } catch (const ApiException& e) {
        return Ending{.status = e.statusCode(), .message = e.message(), .outcomeUnknown = e.outcomeUnknown()};
    }
}

Reply delayed(Reply reply, std::chrono::milliseconds delay)
{
    reply.delay = delay;
    return reply;
}

} // namespace

class ApiWriteOnceTest : public BackendTest
{
protected:
    using Write = std::function<void(ApiClient&, const QString& path)>;

    void SetUp() override
    {
        BackendTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        upload = dir.filePath(QStringLiteral("receipt.jpg"));
        QFile file(upload);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(300 * 1024, 'r'));
    }

    // Every kind of write the client sends, each able to go to any path.
    std::vector<std::pair<const char*, Write>> writes() const
    {
        const QString file = upload;
        return {
            {"post", [](ApiClient& a, const QString& p) { run(a.post(p, Json{{"phone", "09120000001"}})); }},
            {"post without body", [](ApiClient& a, const QString& p) { run(a.post(p)); }},
            {"patch", [](ApiClient& a, const QString& p) { run(a.patch(p, Json{{"status", "paid"}})); }},
            {"postMultipart bytes",
             [](ApiClient& a, const QString& p) {
                 run(a.postMultipart(p, "image", {.bytes = QByteArray(200 * 1024, 'i'), .fields = {{"kind", "x"}}}));
             }},
            {"postMultipart file",
             [file](ApiClient& a, const QString& p) { run(a.postMultipart(p, "receipt", {.filePath = file})); }},
            {"postBytes", [](ApiClient& a, const QString& p) { run(a.postBytes(p, Json{{"ids", {1, 2}}})); }},
            {"put", [](ApiClient& a, const QString& p) { run(a.put(p, Json{{"enabled", true}})); }},
            {"delete", [](ApiClient& a, const QString& p) { run(a.del(p)); }},
            {"delete with a query", [](ApiClient& a, const QString& p) { run(a.del(p, Query{{"force", "1"}})); }},
        };
    }

    // The same writes as tasks, to send them side by side.
    using Started = std::function<QCoro::Task<>(ApiClient&, QString path)>;
    std::vector<std::pair<const char*, Started>> started() const
    {
        const QString file = upload;
        return {
            {"post", [](ApiClient& a, QString p) -> QCoro::Task<> { co_await a.post(p, Json{{"phone", "0912"}}); }},
            {"post without body", [](ApiClient& a, QString p) -> QCoro::Task<> { co_await a.post(p); }},
            {"patch", [](ApiClient& a, QString p) -> QCoro::Task<> { co_await a.patch(p, Json{{"status", "paid"}}); }},
            {"put", [](ApiClient& a, QString p) -> QCoro::Task<> { co_await a.put(p, Json{{"enabled", true}}); }},
            {"delete", [](ApiClient& a, QString p) -> QCoro::Task<> { co_await a.del(p); }},
            {"postMultipart bytes",
             [](ApiClient& a, QString p) -> QCoro::Task<> {
                 co_await a.postMultipart(p, "image", {.bytes = QByteArray(200 * 1024, 'i'), .fields = {{"kind", "x"}}});
             }},
            {"postMultipart file",
             [file](ApiClient& a, QString p) -> QCoro::Task<> {
                 co_await a.postMultipart(p, "receipt", {.filePath = file});
             }},
            {"postBytes", [](ApiClient& a, QString p) -> QCoro::Task<> { co_await a.postBytes(p, Json{{"ids", {1}}}); }},
        };
    }

    void resetServers()
    {
        for (DevServer* server : {primary.get(), fallback.get()}) {
            server->clearScripts();
            server->clearRequests();
        }
    }

    QTemporaryDir dir;
    QString upload;
};

namespace {

QCoro::Task<> settle(QCoro::Task<> call, Ending* out, bool* done)
{
    try {
        co_await std::move(call);
        *out = Ending{.succeeded = true};
    } catch (const ApiException& e) {
        *out = Ending{.status = e.statusCode(), .message = e.message(), .outcomeUnknown = e.outcomeUnknown()};
    }
    *done = true;
}

} // namespace

// Every kind of write against servers that take it and then misbehave, all
// writes at once, with a short hedge: what reached either server is counted
// there, and it is one request each time. A hedged or resent copy would show
// as a second one (the fallback answers them well).
TEST_F(ApiWriteOnceTest, EveryWriteReachesTheServersOnceWhateverTheServerDoes)
{
    ScopedTimings quick(AppTimings{.apiHedge = 100ms, .apiAttemptLimit = 10s});
    Reply cut;
    cut.drop = true; // a status line and headers announcing a body, then nothing
    const std::pair<const char*, Reply> servers[] = {
        {"reads the request, then closes", Reply::closeSilently()},
        {"resets the connection", Reply::reset()},
        {"drops the connection after 2 s", delayed(Reply::closeSilently(), 2s)},
        {"cuts its answer", cut},
    };
    Reply pdf = Reply::json(Json{{"data", "ok"}});
    pdf.contentType = "application/pdf";

    const auto writes = started();
    for (const auto& [serverName, reply] : servers) {
        SCOPED_TRACE(serverName);
        resetServers();
        std::vector<QString> paths;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            paths.push_back(QStringLiteral("/writes/%1").arg(i));
            primary->script("*", paths.back().toStdString(), reply);
            fallback->script("*", paths.back().toStdString(), pdf);
        }
        std::vector<Ending> endings(writes.size());
        std::unique_ptr<bool[]> done(new bool[writes.size()]());
        // Four at a time: within the six connections Qt opens to one host,
        // so that none waits for another's broken connection.
        constexpr std::size_t kAtOnce = 4;
        for (std::size_t first = 0; first < writes.size(); first += kAtOnce) {
            const std::size_t last = std::min(first + kAtOnce, writes.size());
            // Each write waits at the server until all of the batch have
            // arrived: Qt fails the requests still queued for a host when a
            // connection to it breaks, and those would reach no server at all.
            std::vector<std::shared_ptr<devserver::Hold>> arrivals;
            for (std::size_t i = first; i < last; ++i)
                arrivals.push_back(primary->holdHere("*", paths[i].toStdString()));
            std::vector<QCoro::Task<>> running;
            for (std::size_t i = first; i < last; ++i)
                running.push_back(settle(writes[i].second(*api, paths[i]), &endings[i], &done[i]));
            ASSERT_TRUE(test::waitUntil(
                [&] { return std::all_of(arrivals.begin(), arrivals.end(), [](const auto& h) { return h->arrived() == 1; }); },
                30s));
            for (const auto& arrival : arrivals)
                arrival->release();
            ASSERT_TRUE(test::waitUntil([&] { return std::all_of(done.get() + first, done.get() + last, [](bool d) { return d; }); },
                                        30s));
            ASSERT_TRUE(waitForIdle());
        }

        for (std::size_t i = 0; i < writes.size(); ++i) {
            SCOPED_TRACE(writes[i].first);
            const std::string path = paths[i].toStdString();
            EXPECT_EQ(primary->requestsTo(path).size() + fallback->requestsTo(path).size(), 1u);
            EXPECT_EQ(primary->requestsTo(path).size(), 1u);
            EXPECT_FALSE(endings[i].succeeded);
            EXPECT_EQ(endings[i].status, 0);
            EXPECT_EQ(endings[i].message, ApiClient::unknownOutcomeMessage());
            EXPECT_TRUE(endings[i].outcomeUnknown) << "the page must reload to show what happened";
        }
    }
}

TEST_F(ApiWriteOnceTest, ABrokenConnectionAfterTheRequestSendsItOnceAndLeavesItsFateUnknown)
{
    struct Server
    {
        const char* name;
        Reply reply;
    };
    const Server servers[] = {
        {"closes without a byte", Reply::closeSilently()},
        {"resets", Reply::reset()},
        {"closes without a byte after a while", delayed(Reply::closeSilently(), 200ms)},
    };
    Reply pdf = Reply::json(Json{{"data", "ok"}});
    pdf.contentType = "application/pdf"; // an answer for JSON and file calls alike

    for (const auto& entry : writes()) {
        const char* writeName = entry.first;
        const Write& write = entry.second;
        for (const Server& server : servers) {
            SCOPED_TRACE(std::string(writeName) + ", primary " + server.name);
            resetServers();
            primary->script("*", "/otp/send", server.reply);
            fallback->script("*", "/otp/send", pdf);

            const Ending failed = ending([&] { write(*api, QStringLiteral("/otp/send")); });
            EXPECT_FALSE(failed.succeeded);
            EXPECT_EQ(failed.status, 0);
            EXPECT_EQ(failed.message, ApiClient::unknownOutcomeMessage());
            EXPECT_TRUE(failed.outcomeUnknown);
            EXPECT_EQ(primary->requestsTo("/otp/send").size(), 1u);
            EXPECT_EQ(fallback->requestsTo("/otp/send").size(), 0u);

            // The next write on the same client goes out normally, once.
            primary->script("*", "/next", pdf);
            EXPECT_TRUE(ending([&] { write(*api, QStringLiteral("/next")); }).succeeded);
            EXPECT_EQ(primary->requestsTo("/next").size(), 1u);
            EXPECT_EQ(primary->requestsTo("/otp/send").size(), 1u) << "sent again late";
        }
    }
}

TEST_F(ApiWriteOnceTest, AWriteThatTimedOutAfterGoingOutHasAnUnknownFate)
{
    ScopedTimings quick(AppTimings{.apiHedge = 50ms, .apiAttemptLimit = 300ms});
    Reply late = Reply::json(Json{{"data", "late"}});
    late.delay = 2s;
    for (const auto& entry : writes()) {
        const char* writeName = entry.first;
        const Write& write = entry.second;
        SCOPED_TRACE(writeName);
        resetServers();
        primary->script("*", "/orders", late);
        const Ending failed = ending([&] { write(*api, QStringLiteral("/orders")); });
        EXPECT_EQ(failed.status, 0);
        EXPECT_TRUE(failed.outcomeUnknown);
        EXPECT_EQ(primary->requestsTo("/orders").size(), 1u);
        EXPECT_EQ(fallback->requestsTo("/orders").size(), 0u);
    }
}

TEST_F(ApiWriteOnceTest, AWriteThatReachedNoServerHasAKnownFate)
{
    // Refused at the primary: the fallback gets it, once.
    AppConfig::overrideForTesting({deadApiBase(), base(*fallback)});
    Reply pdf = Reply::json(Json{{"data", "ok"}});
    pdf.contentType = "application/pdf";
    for (const auto& entry : writes()) {
        const char* writeName = entry.first;
        const Write& write = entry.second;
        SCOPED_TRACE(writeName);
        resetServers();
        fallback->script("*", "/orders", pdf);
        EXPECT_TRUE(ending([&] { write(*api, QStringLiteral("/orders")); }).succeeded);
        EXPECT_EQ(fallback->requestsTo("/orders").size(), 1u);
    }

    // Both refused: nothing was sent anywhere.
    AppConfig::overrideForTesting({deadApiBase(), deadApiBase()});
    const Ending failed = ending([&] { run(api->post(QStringLiteral("/orders"), Json::object())); });
    EXPECT_EQ(failed.status, 0);
    EXPECT_FALSE(failed.outcomeUnknown);
}

TEST_F(ApiWriteOnceTest, ReadsThatBreakAreNeverOfUnknownFate)
{
    // A read may be repeated: it goes on to the fallback, and a failure says nothing of a write.
    for (const Reply& broken : {Reply::closeSilently(), Reply::reset()}) {
        resetServers();
        primary->script("*", "/orders", broken);
        fallback->script("*", "/orders", Reply::json(Json{{"data", "fallback"}}));
        EXPECT_EQ(run(api->get(QStringLiteral("/orders")))["data"], "fallback");

        resetServers();
        primary->script("*", "/orders", broken);
        fallback->script("*", "/orders", broken);
        const Ending failed = ending([&] { run(api->get(QStringLiteral("/orders"))); });
        EXPECT_EQ(failed.status, 0);
        EXPECT_FALSE(failed.outcomeUnknown);
    }
}

// A gateway answer to a write is an answer: the write may have been taken
// behind the gateway, so it is not sent to the other base.
TEST_F(ApiWriteOnceTest, AGatewayAnswerToAWriteIsNotSentOnToTheFallback)
{
    Reply pdf = Reply::json(Json{{"data", "ok"}});
    pdf.contentType = "application/pdf";
    for (const auto& entry : writes()) {
        SCOPED_TRACE(entry.first);
        resetServers();
        primary->script("*", "/orders", Reply::error(503, "busy"));
        fallback->script("*", "/orders", pdf);
        const Ending failed = ending([&] { entry.second(*api, QStringLiteral("/orders")); });
        EXPECT_EQ(failed.status, 503);
        EXPECT_EQ(primary->requestsTo("/orders").size(), 1u);
        EXPECT_EQ(fallback->requestsTo("/orders").size(), 0u);
    }
}

// A kept-alive connection may be closed by the server just as a request goes
// out on it; a read is then sent again, a write cannot be. So a write never
// rides on a connection that reads keep alive.
TEST_F(ApiWriteOnceTest, WritesNeverShareTheConnectionsOfReads)
{
    AppConfig::overrideForTesting({base(*primary)});
    primary->script("*", "/orders", Reply::json(Json{{"data", "ok"}}));
    run(api->get(QStringLiteral("/orders")));
    run(api->get(QStringLiteral("/orders")));
    run(api->post(QStringLiteral("/orders"), Json::object()));
    run(api->patch(QStringLiteral("/orders"), Json::object()));
    const auto seen = primary->requestsTo("/orders");
    ASSERT_EQ(seen.size(), 4u);
    const auto port = [&](size_t i) { return seen[i].header("remote_port").value_or(""); };
    EXPECT_EQ(port(0), port(1)); // reads keep their connection alive
    EXPECT_NE(port(2), port(0));
    EXPECT_NE(port(3), port(0));
}

// The scenario is real: a request the HTTP layer may send again (a read, which
// has no body it would have to rewind) does reach a silently closing server
// more than once, so the counts above would see a write sent twice.
TEST_F(ApiWriteOnceTest, TheHttpLayerItselfResendsWhatItCan)
{
    AppConfig::overrideForTesting({base(*primary)});
    primary->script("GET", "/settings", Reply::closeSilently());
    const Ending failed = ending([&] { run(api->get(QStringLiteral("/settings"))); });
    EXPECT_EQ(failed.status, 0);
    EXPECT_GE(primary->requestsTo("/settings").size(), 2u);
}

namespace {

// A reply as Qt ends one whose connection closed while its body was read,
// when it finds the socket already closed: finished without an error, the
// headers' status and length, and only the bytes that came.
class EndedReply final : public QNetworkReply
{
public:
    EndedReply(int status, QByteArray body, std::optional<qint64> announced)
        : m_body(std::move(body))
    {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        setRawHeader("Content-Type", "application/json");
        if (announced)
            setHeader(QNetworkRequest::ContentLengthHeader, *announced);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QTimer::singleShot(0, this, [this] {
            Q_EMIT metaDataChanged();
            Q_EMIT readyRead();
            setFinished(true);
            Q_EMIT finished();
        });
    }

    void abort() override {}
    qint64 bytesAvailable() const override { return m_body.size() - m_at; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_body.size() - m_at);
        std::memcpy(data, m_body.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }

private:
    QByteArray m_body;
    qint64 m_at = 0;
};

} // namespace

// An answer whose body stopped short of its announced length is a broken
// connection: a write's fate is then unknown, never a success, and a read
// has no answer from that base.
TEST(FailoverCutAnswerTest, ABodyShorterThanItsAnnouncedLengthIsNoAnswer)
{
    struct Case
    {
        const char* name;
        int status;
        QByteArray body;
        std::optional<qint64> announced;
        bool answered;
    };
    const Case cases[] = {
        {"headers, then the connection closed", 200, "", 1024, false},
        {"part of the body", 200, R"({"data":)", 15, false},
        {"an error's body cut", 422, "{", 40, false},
        {"the whole body", 200, R"({"data":1})", 10, true},
        {"no length announced", 200, R"({"data":1})", std::nullopt, true},
        {"no body to come", 204, "", 10, true},
    };
    for (const Case& c : cases) {
        for (const Idempotence idempotence : {Idempotence::NonIdempotent, Idempotence::Idempotent}) {
            SCOPED_TRACE(std::string(c.name) + (idempotence == Idempotence::Idempotent ? ", read" : ", write"));
            int sent = 0;
            Failover failover({QStringLiteral("http://127.0.0.1:9/api")}, idempotence, 1 << 20, [&](const QString&) {
                ++sent;
                return new EndedReply(c.status, c.body, c.announced);
            });
            failover.start();
            ASSERT_TRUE(waitUntil([&] { return failover.isSettled(); }));
            const Failover::Outcome& outcome = failover.outcome();
            EXPECT_EQ(sent, 1);
            EXPECT_EQ(outcome.answer.has_value(), c.answered);
            if (c.answered) {
                EXPECT_EQ(outcome.answer->status, c.status);
                EXPECT_EQ(outcome.answer->body, c.body);
            }
            EXPECT_EQ(outcome.outcomeUnknown, !c.answered && idempotence == Idempotence::NonIdempotent);
        }
    }
}
