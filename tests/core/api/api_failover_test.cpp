// Hedged failover between the two bases, against two real local backends.
#include "support/backend.h"
#include "support/coro.h"

#include <QPointer>

using namespace orvanta;
using namespace orvanta::test;
using devserver::DevServer;
using devserver::Reply;

namespace {

using namespace std::chrono_literals;

Reply from(const std::string& who, int status = 200)
{
    return Reply::json(Json{{"data", who}}, status);
}

Reply delayed(Reply reply, std::chrono::milliseconds delay)
{
    reply.delay = delay;
    return reply;
}

Reply dropped()
{
    Reply reply;
    reply.drop = true;
    return reply;
}

Reply emptyBody(int status)
{
    Reply reply;
    reply.status = status;
    reply.contentType.clear();
    return reply;
}

QString deadBase()
{
    return QStringLiteral("http://127.0.0.1:%1/api").arg(DevServer::deadPort());
}

// What a call ended with: the payload's "data", or the error.
struct Result
{
    std::string data;
    std::optional<int> status;
    QString message;
};

Result outcome(QCoro::Task<Json>&& task)
{
    try {
        return Result{.data = run(std::move(task)).value("data", std::string())};
    } catch (const ApiException& e) {
        return Result{.status = e.statusCode(), .message = e.message()};
    }
}

} // namespace

class ApiFailoverTest : public BackendTest
{
protected:
    void script(DevServer& server, Reply reply) { server.script("*", "/ping", std::move(reply)); }
    size_t seen(const DevServer& server) const { return server.requestsTo("/ping").size(); }
};

TEST_F(ApiFailoverTest, HedgedRequestsPickTheFirstRealAnswer)
{
    enum class Active { Primary, Fallback };
    struct Case
    {
        const char* name;
        std::optional<Reply> primary, fallback;
        Result expected;
        size_t fallbackRequests;
        Active active;
    };
    const QString unavailable = QStringLiteral("سرویس در دسترس نیست");
    const Case cases[] = {
        {"primary answers", from("primary"), from("fallback"), {.data = "primary"}, 0, Active::Primary},
        {"primary slower than the hedge", delayed(from("primary"), 900ms), from("fallback"), {.data = "fallback"}, 1,
         Active::Fallback},
        {"primary 404 is final", Reply::error(404, "یافت نشد"), from("fallback"),
         {.status = 404, .message = QStringLiteral("یافت نشد")}, 0, Active::Primary},
        {"primary 500 is final", Reply::error(500, "خراب"), from("fallback"),
         {.status = 500, .message = QStringLiteral("خراب")}, 0, Active::Primary},
        {"primary 503, fallback 200", Reply::error(503, "busy"), from("fallback"), {.data = "fallback"}, 1,
         Active::Fallback},
        {"primary 502, fallback 404", emptyBody(502), Reply::error(404, "nope"),
         {.status = 404, .message = QStringLiteral("nope")}, 1, Active::Fallback},
        {"both 503: the last body's message", Reply::error(503, "first"),
         Reply::error(503, unavailable.toStdString()), {.status = 503, .message = unavailable}, 1, Active::Primary},
        {"both 504 without bodies", emptyBody(504), emptyBody(504),
         {.status = 504, .message = QStringLiteral("خطای سرور (504)")}, 1, Active::Primary},
        {"primary drops the connection", dropped(), from("fallback"), {.data = "fallback"}, 1, Active::Fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppConfig::overrideForTesting({base(*primary), base(*fallback)});
        primary->clearScripts();
        fallback->clearScripts();
        primary->clearRequests();
        fallback->clearRequests();
        prefs.remove(QStringLiteral("api_base_url"));
        script(*primary, *c.primary);
        script(*fallback, *c.fallback);

        const Result result = outcome(api->get(QStringLiteral("/ping")));
        EXPECT_EQ(result.data, c.expected.data);
        EXPECT_EQ(result.status, c.expected.status);
        EXPECT_EQ(result.message, c.expected.message);
        if (c.fallbackRequests == 0)
            spin(AppTimings::current().apiHedge + 100ms); // a hedge still armed would fire now
        EXPECT_EQ(seen(*primary), 1u);
        EXPECT_EQ(seen(*fallback), c.fallbackRequests);
        const QString active = c.active == Active::Primary ? base(*primary) : base(*fallback);
        EXPECT_EQ(AppConfig::apiBaseUrl(), active);
        if (c.active == Active::Fallback)
            EXPECT_EQ(prefs.string(QStringLiteral("api_base_url")), active);
    }
}

TEST_F(ApiFailoverTest, WinningFallbackIsRememberedForTheNextRequest)
{
    script(*primary, Reply::error(503, "busy"));
    script(*fallback, from("fallback"));
    EXPECT_EQ(run(api->get(QStringLiteral("ping")))["data"], "fallback");
    EXPECT_EQ(prefs.string(QStringLiteral("api_base_url")), base(*fallback));
    EXPECT_EQ(AppConfig::hubBaseUrl() + QStringLiteral("/api"), base(*fallback));

    primary->clearRequests();
    fallback->clearRequests();
    primary->clearScripts();
    script(*primary, from("primary"));
    EXPECT_EQ(run(api->get(QStringLiteral("ping")))["data"], "fallback");
    spin(AppTimings::current().apiHedge + 100ms);
    EXPECT_EQ(seen(*primary), 0u);
    EXPECT_EQ(seen(*fallback), 1u);
}

TEST_F(ApiFailoverTest, DeadPrimaryGoesToTheFallbackAtOnce)
{
    ScopedTimings longHedge(AppTimings{.apiHedge = 10s, .apiAttemptLimit = 20s});
    AppConfig::overrideForTesting({deadBase(), base(*fallback)});
    script(*fallback, from("fallback"));
    // With a 10 s hedge, only an immediate move on can answer before the wait below ends.
    auto task = api->get(QStringLiteral("/ping"));
    ASSERT_TRUE(waitUntil([&] { return task.isReady(); }, 5s));
    EXPECT_EQ(run(std::move(task))["data"], "fallback");
    EXPECT_EQ(AppConfig::apiBaseUrl(), base(*fallback));
}

TEST_F(ApiFailoverTest, BothSilentIsUnreachable)
{
    ScopedTimings quick(AppTimings{.apiHedge = 100ms, .apiAttemptLimit = 400ms});
    script(*primary, delayed(from("primary"), 3s));
    script(*fallback, delayed(from("fallback"), 3s));
    const Result result = outcome(api->get(QStringLiteral("/ping")));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.message, ApiClient::unreachableMessage());
    EXPECT_EQ(seen(*primary), 1u);
    EXPECT_EQ(seen(*fallback), 1u);
    EXPECT_EQ(AppConfig::apiBaseUrl(), base(*primary));
}

TEST_F(ApiFailoverTest, SilentSingleBaseRunsIntoTheAttemptLimit)
{
    ScopedTimings quick(AppTimings{.apiHedge = 100ms, .apiAttemptLimit = 400ms});
    AppConfig::overrideForTesting({base(*primary)});
    script(*primary, delayed(from("primary"), 2s));
    EXPECT_EQ(outcome(api->get(QStringLiteral("/ping"))).status, 0);
}

TEST_F(ApiFailoverTest, LateAnswerOfThePrimaryIsDropped)
{
    script(*primary, delayed(from("primary"), 700ms));
    script(*fallback, from("fallback"));
    EXPECT_EQ(run(api->get(QStringLiteral("/ping")))["data"], "fallback");
    spin(900ms);
    EXPECT_EQ(AppConfig::apiBaseUrl(), base(*fallback));
    EXPECT_EQ(prefs.string(QStringLiteral("api_base_url")), base(*fallback));
}

TEST_F(ApiFailoverTest, SingleBaseMakesAnyAnswerActive)
{
    AppConfig::overrideForTesting({base(*fallback) + QStringLiteral("/")});
    script(*fallback, Reply::error(503, "busy"));
    EXPECT_EQ(outcome(api->get(QStringLiteral("/ping"))).status, 503);
    EXPECT_EQ(prefs.string(QStringLiteral("api_base_url")), base(*fallback));
}

TEST_F(ApiFailoverTest, NoBaseIsUnreachable)
{
    AppConfig::overrideForTesting({});
    EXPECT_EQ(outcome(api->get(QStringLiteral("/ping"))).status, 0);
}

TEST_F(ApiFailoverTest, PutAndDeleteAreHedged)
{
    script(*primary, delayed(from("primary"), 900ms));
    script(*fallback, from("fallback"));
    EXPECT_EQ(run(api->put(QStringLiteral("/ping"), Json{{"a", 1}}))["data"], "fallback");
    AppConfig::overrideForTesting({base(*primary), base(*fallback)});
    EXPECT_EQ(run(api->del(QStringLiteral("/ping")))["data"], "fallback");
    EXPECT_EQ(seen(*fallback), 2u);
}

// POST and PATCH must never reach two servers: they move on only when the
// first attempt provably never connected.
TEST_F(ApiFailoverTest, NonIdempotentRequestsAreNeverDuplicated)
{
    ScopedTimings quick(AppTimings{.apiHedge = 50ms, .apiAttemptLimit = 600ms});
    using Call = std::function<QString(ApiClient&)>;
    const std::pair<const char*, Call> operations[] = {
        {"post", [](ApiClient& api) { return QString::fromStdString(run(api.post("/ping", Json{{"n", 1}})).dump()); }},
        {"patch", [](ApiClient& api) { return QString::fromStdString(run(api.patch("/ping", Json{{"n", 1}})).dump()); }},
        {"postMultipart",
         [](ApiClient& api) {
             return QString::fromStdString(
                 run(api.postMultipart("/ping", "file", MultipartOptions{.bytes = QByteArray("img")})).dump());
         }},
        {"postBytes", [](ApiClient& api) { return QString::fromUtf8(run(api.postBytes("/ping", Json{{"n", 1}}))); }},
    };
    struct Scenario
    {
        const char* name;
        bool deadPrimary;
        std::optional<Reply> primary;
        std::optional<int> status; // none: the answer of the base that got the request
        size_t primaryRequests, fallbackRequests;
    };
    Reply pdf = from("primary");
    pdf.contentType = "application/pdf";
    const Scenario scenarios[] = {
        {"slow primary", false, delayed(pdf, 150ms), std::nullopt, 1, 0},
        {"primary 503", false, Reply::error(503, "busy"), 503, 1, 0},
        {"primary 504 without body", false, emptyBody(504), 504, 1, 0},
        {"connection dropped after the request", false, dropped(), 0, 1, 0},
        {"primary times out", false, delayed(pdf, 1500ms), 0, 1, 0},
        {"dead primary", true, std::nullopt, std::nullopt, 0, 1},
    };
    Reply fallbackPdf = from("fallback");
    fallbackPdf.contentType = "application/pdf";

    for (const auto& [opName, call] : operations) {
        for (const auto& s : scenarios) {
            SCOPED_TRACE(std::string(opName) + ": " + s.name);
            AppConfig::overrideForTesting({s.deadPrimary ? deadBase() : base(*primary), base(*fallback)});
            for (DevServer* server : {primary.get(), fallback.get()}) {
                server->clearScripts();
                server->clearRequests();
            }
            if (s.primary)
                script(*primary, *s.primary);
            script(*fallback, fallbackPdf);

            std::optional<int> status;
            QString answer;
            try {
                answer = call(*api);
            } catch (const ApiException& e) {
                status = e.statusCode();
            }
            EXPECT_EQ(status, s.status);
            if (!s.status)
                EXPECT_TRUE(answer.contains(s.deadPrimary ? QStringLiteral("fallback") : QStringLiteral("primary")))
                    << answer.toStdString();
            EXPECT_EQ(seen(*primary), s.primaryRequests);
            EXPECT_EQ(seen(*fallback), s.fallbackRequests);
        }
    }
}

TEST_F(ApiFailoverTest, DestroyingTheClientMidRequestIsQuiet)
{
    script(*primary, delayed(from("primary"), 400ms));
    script(*fallback, delayed(from("fallback"), 400ms));
    auto task = api->get(QStringLiteral("/ping"));
    spin(350ms); // both attempts in flight
    api.reset();
    spin(300ms);
    EXPECT_FALSE(task.isReady());
    EXPECT_FALSE(prefs.contains(QStringLiteral("api_base_url")));
}
