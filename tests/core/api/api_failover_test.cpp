// Hedged failover between the two bases, against two real local backends.
#include "support/backend.h"
#include "support/coro.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

using namespace orvanta;
using namespace orvanta::test;
using devserver::DevServer;
using devserver::Reply;

namespace {

using namespace std::chrono_literals;

// The payload names the server that answered, which is how the tests tell the primary's answer
// from the fallback's.
Reply from(const std::string& who, int status = 200)
{
    return Reply::json(Json{{"data", who}}, status);
}

Reply dropped()
{
    Reply reply;
    reply.drop = true;
    return reply;
}

// With neither content type nor body there is no text to show, so the client has to build its
// message from the status.
Reply emptyBody(int status)
{
    Reply reply;
    reply.status = status;
    reply.contentType.clear();
    return reply;
}

// What a call ended with: the payload's "data", or the error.
struct Result
{
    // Stays empty after an error, and also when the payload has no "data" member.
    std::string data;
    // Without a value the call succeeded; 0 means that it ended without an HTTP answer.
    std::optional<int> status;
    QString message;
};

// Turns both endings of a call into one value, so a table can hold the expected result of either.
// It consumes the task. Only ApiException is converted; another exception passes through and fails
// the test.
Result outcome(QCoro::Task<Json>&& task)
{
    try {
        return Result{.data = run(std::move(task)).value("data", std::string())};
    } catch (const ApiException& e) {
        return Result{.status = e.statusCode(), .message = e.message()};
    }
}

} // namespace

// Counts the requests a network manager starts: each reply is made its child.
class StartedRequests final : public QObject
{
public:
    // Counting begins here: replies already running are not included, so the object has to exist
    // before the wait it serves. Qt removes the filter when this object is destroyed.
    explicit StartedRequests(QNetworkAccessManager& network) { network.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded)
            ++count;
        // False lets the event go on to the manager; the filter only watches.
        return false;
    }
};

// Works with BackendTest's two local servers and its client. A GET that the primary leaves
// unanswered for 300 ms goes to the fallback as well, long before the 10 s attempt limit. Tests
// that need other timings set their own ScopedTimings on top.
class ApiFailoverTest : public BackendTest
{
protected:
    // These tests are about the hedge: the short one of a quiet machine.
    ScopedTimings hedge{AppTimings{.apiHedge = 300ms, .apiAttemptLimit = 10s}};

    void script(DevServer& server, Reply reply) { server.script("*", "/ping", std::move(reply)); }
    size_t seen(const DevServer& server) const { return server.requestsTo("/ping").size(); }
    // Requests to /ping wait on either server until the hold's release.
    std::shared_ptr<devserver::Hold> silence() { return primary->hold("*", "/ping", -1); }

    // Whether the client starts another request before the hedge interval,
    // started before this call, has surely run out: Qt fires timers in the
    // order they are due, so a hedge still armed fires within this wait.
    bool startsAnotherWithinTheHedge()
    {
        // With the 300 ms hedge this waits up to 400 ms. It returns true as soon as a request
        // starts and uses the full time only when none does.
        StartedRequests started(api->network());
        return waitUntil([&] { return started.count > 0; }, AppTimings::current().apiHedge + 100ms);
    }

    // Every reply of the client has finished: a late answer can reach none.
    bool allRepliesFinished()
    {
        // Replies are looked up as children of the manager, so deleted ones are simply absent and
        // an empty list counts as finished.
        const auto replies = api->network().findChildren<QNetworkReply*>();
        return std::all_of(replies.begin(), replies.end(), [](const QNetworkReply* r) { return r->isFinished(); });
    }
};

TEST_F(ApiFailoverTest, HedgedRequestsPickTheFirstRealAnswer)
{
    enum class Active { Primary, Fallback };
    struct Case
    {
        const char* name;
        // Both must be set in each row, as the loop dereferences them without a check.
        std::optional<Reply> primary, fallback;
        Result expected;
        size_t fallbackRequests;
        Active active;
        bool primaryHeld = false; // answers only after the call has returned
    };
    const QString unavailable = QStringLiteral("سرویس در دسترس نیست");
    // The rows draw the line for a GET: 404 and 500 are final, while 502, 503, 504 and a dropped
    // connection send it on to the fallback. A final answer from the fallback, even a 404, makes
    // it the active base. When both answer 503 or 504 neither wins and the primary stays active.
    const Case cases[] = {
        {"primary answers", from("primary"), from("fallback"), {.data = "primary"}, 0, Active::Primary},
        {"primary slower than the hedge", from("primary"), from("fallback"), {.data = "fallback"}, 1, Active::Fallback,
         true},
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
        // The rows share servers, configuration and preferences, so each starts clean. Otherwise
        // the base saved by a winning fallback, or the request counts of the row before, would
        // carry over.
        AppConfig::overrideForTesting({base(*primary), base(*fallback)});
        primary->clearScripts();
        fallback->clearScripts();
        primary->clearRequests();
        fallback->clearRequests();
        prefs.remove(QStringLiteral("api_base_url"));
        script(*primary, *c.primary);
        script(*fallback, *c.fallback);
        const auto held = c.primaryHeld ? primary->holdHere("*", "/ping") : nullptr;

        const Result result = outcome(api->get(QStringLiteral("/ping")));
        EXPECT_EQ(result.data, c.expected.data);
        EXPECT_EQ(result.status, c.expected.status);
        EXPECT_EQ(result.message, c.expected.message);
        // Let go only after the call has returned, so the primary's answer cannot be the one that
        // decided it.
        if (held)
            held->release();
        // A count of 0 read right after the call could just be early. Waiting past the hedge shows
        // that the finished call left no timer armed.
        if (c.fallbackRequests == 0)
            EXPECT_FALSE(startsAnotherWithinTheHedge());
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
    // The hub address moves along with the API: it is the same base without /api.
    EXPECT_EQ(AppConfig::hubBaseUrl() + QStringLiteral("/api"), base(*fallback));

    primary->clearRequests();
    fallback->clearRequests();
    primary->clearScripts();
    // The primary is healthy again, so its count of 0 below shows that the remembered base is
    // asked first, not that the primary failed.
    script(*primary, from("primary"));
    EXPECT_EQ(run(api->get(QStringLiteral("ping")))["data"], "fallback");
    EXPECT_FALSE(startsAnotherWithinTheHedge());
    EXPECT_EQ(seen(*primary), 0u);
    EXPECT_EQ(seen(*fallback), 1u);
}

TEST_F(ApiFailoverTest, DeadPrimaryGoesToTheFallbackAtOnce)
{
    // Takes the place of the fixture's 300 ms, under which an ordinary hedge could reach the
    // fallback in time and hide a missing immediate move.
    ScopedTimings longHedge(AppTimings{.apiHedge = 10s, .apiAttemptLimit = 20s});
    AppConfig::overrideForTesting({deadApiBase(), base(*fallback)});
    script(*fallback, from("fallback"));
    // With a 10 s hedge, only an immediate move on can answer before the wait below ends.
    auto task = api->get(QStringLiteral("/ping"));
    ASSERT_TRUE(waitUntil([&] { return task.isReady(); }, 5s));
    EXPECT_EQ(run(std::move(task))["data"], "fallback");
    EXPECT_EQ(AppConfig::apiBaseUrl(), base(*fallback));
}

TEST_F(ApiFailoverTest, BothSilentIsUnreachable)
{
    // The hedge is due at 100 ms, before the 400 ms limit, so both servers are asked before the
    // call gives up.
    ScopedTimings quick(AppTimings{.apiHedge = 100ms, .apiAttemptLimit = 400ms});
    script(*primary, from("primary"));
    script(*fallback, from("fallback"));
    const auto silent = silence();
    const Result result = outcome(api->get(QStringLiteral("/ping")));
    silent->release();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.message, ApiClient::unreachableMessage());
    EXPECT_EQ(seen(*primary), 1u);
    EXPECT_EQ(seen(*fallback), 1u);
    // Nobody won, so the active base must not move to the server asked last.
    EXPECT_EQ(AppConfig::apiBaseUrl(), base(*primary));
}

TEST_F(ApiFailoverTest, SilentSingleBaseRunsIntoTheAttemptLimit)
{
    ScopedTimings quick(AppTimings{.apiHedge = 100ms, .apiAttemptLimit = 400ms});
    // With one base there is no second server to hedge to, so only the 400 ms limit can end the
    // call.
    AppConfig::overrideForTesting({base(*primary)});
    script(*primary, from("primary"));
    const auto silent = silence();
    EXPECT_EQ(outcome(api->get(QStringLiteral("/ping"))).status, 0);
    silent->release();
}

TEST_F(ApiFailoverTest, LateAnswerOfThePrimaryIsDropped)
{
    script(*primary, from("primary"));
    script(*fallback, from("fallback"));
    // Holds the primary alone; the fallback is free to answer the hedge.
    const auto late = primary->holdHere("*", "/ping");
    EXPECT_EQ(run(api->get(QStringLiteral("/ping")))["data"], "fallback");
    // The primary's attempt is over, so its answer, sent now, reaches nothing.
    EXPECT_TRUE(allRepliesFinished());
    late->release();
    // Gives a late answer the chance to be handled before the checks, which could otherwise pass
    // only because nothing had run yet.
    ASSERT_TRUE(drainEvents());
    EXPECT_EQ(AppConfig::apiBaseUrl(), base(*fallback));
    EXPECT_EQ(prefs.string(QStringLiteral("api_base_url")), base(*fallback));
}

TEST_F(ApiFailoverTest, SingleBaseMakesAnyAnswerActive)
{
    // The trailing slash must be dropped: the saved base is compared without it.
    AppConfig::overrideForTesting({base(*fallback) + QStringLiteral("/")});
    script(*fallback, Reply::error(503, "busy"));
    // A 503 moves on while another base is left, but with a single base it is the final answer and
    // makes that base the saved one.
    EXPECT_EQ(outcome(api->get(QStringLiteral("/ping"))).status, 503);
    EXPECT_EQ(prefs.string(QStringLiteral("api_base_url")), base(*fallback));
}

TEST_F(ApiFailoverTest, NoBaseIsUnreachable)
{
    // An empty list has to end as an ordinary ApiException with status 0, not as a crash or an
    // endless wait.
    AppConfig::overrideForTesting({});
    EXPECT_EQ(outcome(api->get(QStringLiteral("/ping"))).status, 0);
}

// No write (PUT and DELETE too: a repeated DELETE answers 404 for what the
// first removed) may reach two servers: they move on only when the first
// attempt provably never connected.
TEST_F(ApiFailoverTest, NonIdempotentRequestsAreNeverDuplicated)
{
    // Hedge, release and limit must keep their order: 50 ms, then 3 * 50 = 150 ms, then 1200 ms.
    ScopedTimings quick(AppTimings{.apiHedge = 50ms, .apiAttemptLimit = 1200ms});
    using Call = std::function<QString(ApiClient&)>;
    // Each entry runs one write to its end and returns the answer as text, so a single check fits
    // the JSON results and the raw bytes of postBytes. Errors leave as exceptions.
    const std::pair<const char*, Call> operations[] = {
        {"post", [](ApiClient& api) { return QString::fromStdString(run(api.post("/ping", Json{{"n", 1}})).dump()); }},
        {"patch", [](ApiClient& api) { return QString::fromStdString(run(api.patch("/ping", Json{{"n", 1}})).dump()); }},
        {"postMultipart",
         [](ApiClient& api) {
             return QString::fromStdString(
                 run(api.postMultipart("/ping", "file", MultipartOptions{.bytes = QByteArray("img")})).dump());
         }},
        {"postBytes", [](ApiClient& api) { return QString::fromUtf8(run(api.postBytes("/ping", Json{{"n", 1}}))); }},
        {"put", [](ApiClient& api) { return QString::fromStdString(run(api.put("/ping", Json{{"n", 1}})).dump()); }},
        {"delete", [](ApiClient& api) { return QString::fromStdString(run(api.del("/ping")).dump()); }},
    };
    // When the primary's answer is let go.
    enum class Answer { AtOnce, AfterTheHedge, Never };
    struct Scenario
    {
        const char* name;
        bool deadPrimary;
        std::optional<Reply> primary;
        std::optional<int> status; // none: the answer of the base that got the request
        size_t primaryRequests, fallbackRequests;
        Answer answer = Answer::AtOnce;
    };
    // The body is JSON under a PDF label, so one reply suits all operations: the JSON calls parse
    // it regardless of the label, and postBytes gets a document type.
    Reply pdf = from("primary");
    pdf.contentType = "application/pdf";
    // Where a GET would move on, a write stays: after a 503, a 504, a drop or a timeout the server
    // may already have carried it out. Only the dead primary, which never accepted a connection,
    // lets the request go to the fallback.
    const Scenario scenarios[] = {
        {"slow primary", false, pdf, std::nullopt, 1, 0, Answer::AfterTheHedge},
        {"primary 503", false, Reply::error(503, "busy"), 503, 1, 0},
        {"primary 504 without body", false, emptyBody(504), 504, 1, 0},
        {"connection dropped after the request", false, dropped(), 0, 1, 0},
        {"primary times out", false, pdf, 0, 1, 0, Answer::Never},
        {"dead primary", true, std::nullopt, std::nullopt, 0, 1},
    };
    Reply fallbackPdf = from("fallback");
    fallbackPdf.contentType = "application/pdf";

    for (const auto& [opName, call] : operations) {
        for (const auto& s : scenarios) {
            SCOPED_TRACE(std::string(opName) + ": " + s.name);
            AppConfig::overrideForTesting({s.deadPrimary ? deadApiBase() : base(*primary), base(*fallback)});
            for (DevServer* server : {primary.get(), fallback.get()}) {
                server->clearScripts();
                server->clearRequests();
            }
            if (s.primary)
                script(*primary, *s.primary);
            script(*fallback, fallbackPdf);
            // Without a hold the primary answers at once. With one it takes the request but keeps
            // its answer back.
            const auto held = s.answer == Answer::AtOnce ? nullptr : primary->hold("*", "/ping");
            // Timers fire in the order they are due: the hedge, had it been
            // armed, has gone out before this lets the primary answer.
            QTimer release;
            release.setSingleShot(true);
            // The lambda dereferences held without a check. That works because the timer is
            // started only for AfterTheHedge, where a hold exists.
            QObject::connect(&release, &QTimer::timeout, [held] { held->release(); });
            if (s.answer == Answer::AfterTheHedge)
                release.start(3 * AppTimings::current().apiHedge);

            std::optional<int> status;
            QString answer;
            try {
                answer = call(*api);
            } catch (const ApiException& e) {
                status = e.statusCode();
            }
            // Needed for Never, where the call has timed out with the request still held. For
            // AfterTheHedge it is a second release, which must do no harm.
            if (held)
                held->release();
            EXPECT_EQ(status, s.status);
            if (!s.status)
                EXPECT_TRUE(answer.contains(s.deadPrimary ? QStringLiteral("fallback") : QStringLiteral("primary")))
                    << answer.toStdString();
            // The two expected counts add up to 1 in each scenario: a write reaches exactly one
            // server.
            EXPECT_EQ(seen(*primary), s.primaryRequests);
            EXPECT_EQ(seen(*fallback), s.fallbackRequests);
        }
    }
}

TEST_F(ApiFailoverTest, DestroyingTheClientMidRequestFailsItsCallerAndSavesNothing)
{
    script(*primary, from("primary"));
    script(*fallback, from("fallback"));
    const auto held = silence();
    auto task = api->get(QStringLiteral("/ping"));
    // The second arrival is the hedge, due after the fixture's 300 ms. Destroying the client
    // earlier would cover a single attempt only.
    ASSERT_TRUE(waitUntil([&] { return held->arrived() == 2; })); // both attempts in flight
    // Destruction itself has to finish the suspended task, as no events are run before the next
    // check.
    api.reset();
    // The caller is not left waiting for an answer that cannot come.
    ASSERT_TRUE(task.isReady());
    // Answers sent now find no client. Draining the events gives a leftover handler the chance to
    // run before the preference is checked.
    held->release();
    ASSERT_TRUE(drainEvents());
    // The task outlives the client and still delivers its error.
    EXPECT_THROW(run(std::move(task)), ApiException);
    EXPECT_FALSE(prefs.contains(QStringLiteral("api_base_url")));
}
