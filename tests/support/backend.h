#pragma once

#include "config/app_config.h"
#include "core/api/api_client.h"
#include "core/prefs/prefs.h"
#include "core/prefs/secret_store.h"
#include "core/timings.h"
#include "dev_server.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvanta::test {

// Two local backends on free loopback ports as the client's primary and
// fallback bases, with in-memory preferences and secrets, and short timings.
class BackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        primary = std::make_unique<devserver::DevServer>();
        fallback = std::make_unique<devserver::DevServer>();
        ASSERT_GT(primary->start(), 0);
        ASSERT_GT(fallback->start(), 0);
        AppConfig::overrideForTesting({QString::fromStdString(primary->baseUrl()),
                                       QString::fromStdString(fallback->baseUrl())});
        api = std::make_unique<ApiClient>(prefs, secrets);
    }

    void TearDown() override
    {
        api.reset();
        primary.reset();
        fallback.reset();
        AppConfig::resetForTesting();
    }

    static QString base(const devserver::DevServer& server) { return QString::fromStdString(server.baseUrl()); }

    ScopedTimings timings{AppTimings{.apiHedge = std::chrono::milliseconds(300),
                                     .apiAttemptLimit = std::chrono::milliseconds(1500)}};
    MemoryPrefs prefs;
    MemorySecretStore secrets;
    std::unique_ptr<devserver::DevServer> primary;
    std::unique_ptr<devserver::DevServer> fallback;
    std::unique_ptr<ApiClient> api;
};

} // namespace orvanta::test
