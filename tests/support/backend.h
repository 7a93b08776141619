#pragma once

#include "config/app_config.h"
#include "core/api/api_client.h"
#include "core/prefs/prefs.h"
#include "core/prefs/secret_store.h"
#include "core/timings.h"
#include "dev_server.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvanta::test {

// A base on which nothing listens: requests to it fail at once.
inline QString deadApiBase()
{
    return QStringLiteral("http://127.0.0.1:%1/api").arg(devserver::DevServer::deadPort());
}

// The message the client shows for an answer of a server-error status.
inline QString serverErrorMessage(int status)
{
    return QStringLiteral("خطای سرور (%1)").arg(status);
}

// The local backend on two free loopback ports as the client's primary and
// fallback bases (one data set: a hedged request reads what the primary
// would answer), with in-memory preferences and secrets, and short timings.
class BackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SharedServers& shared = sharedServers();
        if (m_shareBackend && shared.primary) {
            primary = shared.primary;
            fallback = shared.fallback;
            primary->clearScripts();
            fallback->clearScripts();
            primary->clearReshapes();
            fallback->clearReshapes();
            clearSent();
        } else {
            primary = std::make_unique<devserver::DevServer>();
            fallback = devserver::DevServer::fallbackFor(*primary);
            ASSERT_GT(primary->start(), 0);
            ASSERT_GT(fallback->start(), 0);
            if (m_shareBackend)
                shared = {primary, fallback};
        }
        AppConfig::overrideForTesting({QString::fromStdString(primary->baseUrl()),
                                       QString::fromStdString(fallback->baseUrl())});
        api = std::make_unique<ApiClient>(prefs, secrets);
    }

    void TearDown() override
    {
        // Requests still running finish while their client lives, so the
        // coroutines awaiting them end instead of waiting forever.
        EXPECT_TRUE(waitForIdle());
        api.reset();
        primary.reset();
        fallback.reset();
        AppConfig::resetForTesting();
    }

    static void TearDownTestSuite() { sharedServers() = {}; }

    // Seeding the sample data is most of a test's setup under the
    // sanitizers. A suite whose tests change no data, or put back what they
    // change in their SetUp, calls this in its constructor: its tests then
    // share one backend, each with no scripts and nothing recorded at start.
    void shareBackendWithinSuite() { m_shareBackend = true; }

    static QString base(const devserver::DevServer& server) { return QString::fromStdString(server.baseUrl()); }

    // Requests the test's clients have sent and not yet seen answered.
    virtual int requestsInFlight() const { return api ? api->requestsInFlight() : 0; }

    // Waits until the client is idle: no request in flight, every coroutine
    // an answer resumed has run on to its next wait (queued resumes included)
    // and nothing more is posted. Whatever the code under test was going to
    // send has then reached the backend and been answered, so what the
    // servers recorded is complete ("nothing was sent" is checked after this).
    bool waitForIdle(std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        return waitUntilIdle([this] { return requestsInFlight(); }, limit);
    }

    // What reached either server, in the order it arrived: a loaded machine
    // may have a read answered by the fallback. A hedged copy that a server
    // refused because the other answers it is left out, so each request the
    // client made counts once. Only tests of the failover itself read one
    // server's log.
    std::vector<devserver::RecordedRequest> allSentToEither() const
    {
        std::vector<devserver::RecordedRequest> out = primary->requests();
        const std::vector<devserver::RecordedRequest> other = fallback->requests();
        out.insert(out.end(), other.begin(), other.end());
        std::erase_if(out, [](const devserver::RecordedRequest& r) { return r.refused; });
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.arrival < b.arrival; });
        return out;
    }
    // ... to one path (under the API base, without the query), any method.
    std::vector<devserver::RecordedRequest> sentToEither(const std::string& path) const
    {
        std::vector<devserver::RecordedRequest> out = allSentToEither();
        std::erase_if(out, [&](const devserver::RecordedRequest& r) { return r.path != path; });
        return out;
    }
    // ... with one method to one path.
    std::vector<devserver::RecordedRequest> sentToEither(const std::string& method, const std::string& path) const
    {
        std::vector<devserver::RecordedRequest> out = sentToEither(path);
        std::erase_if(out, [&](const devserver::RecordedRequest& r) { return r.method != method; });
        return out;
    }
    // Scripts the answer on both servers: whichever the client reaches
    // answers it (a loaded machine may have moved the client to the fallback).
    void scriptEither(const std::string& method, const std::string& path, const devserver::Reply& reply, int times = -1)
    {
        for (devserver::DevServer* server : {primary.get(), fallback.get()})
            server->script(method, path, reply, times);
    }
    // Has either server answer method + path through `change` (DevServer::reshape).
    void reshapeEither(const std::string& method, const std::string& path, const std::function<void(devserver::Json&)>& change)
    {
        for (devserver::DevServer* server : {primary.get(), fallback.get()})
            server->reshape(method, path, change);
    }
    // Forgets what either server recorded.
    void clearSent()
    {
        primary->clearRequests();
        fallback->clearRequests();
    }

    // Both are far above what a loaded machine takes to answer: a hedged read
    // that the fallback won would move every later request there, away from
    // what a test scripted or holds on the primary. Tests of the hedge and
    // of the limit set their own.
    ScopedTimings timings{AppTimings{.apiHedge = std::chrono::seconds(30),
                                     .apiAttemptLimit = std::chrono::seconds(30)}};
    MemoryPrefs prefs;
    MemorySecretStore secrets;
    std::shared_ptr<devserver::DevServer> primary;
    std::shared_ptr<devserver::DevServer> fallback;
    std::unique_ptr<ApiClient> api;

private:
    struct SharedServers
    {
        std::shared_ptr<devserver::DevServer> primary;
        std::shared_ptr<devserver::DevServer> fallback;
    };
    static SharedServers& sharedServers()
    {
        static SharedServers servers;
        return servers;
    }
    bool m_shareBackend = false;
};

} // namespace orvanta::test
