/*
 * Covers the update check from manifest parsing to the remembered "not now". The table tests hand
 * JSON straight to readRelease(), while the fixture tests run the service's coroutines to
 * completion against local servers with scripted answers to /downloads. fetchRemote() walks the
 * API bases from the active one, returns the first usable release and makes its base active;
 * check() also compares that release with the installed version. The list of bases and the active
 * one live in AppConfig, outside the service, so a test that needs particular bases sets them
 * before it calls.
 */
#include "core/update/app_update_service.h"

#include "support/backend.h"
#include "support/coro.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using devserver::Reply;
using test::run;

Json windowsEntry(const char* version, bool force = false, const char* url = "https://dl.example.com/orvanta.exe")
{
    Json entry{{"available", true}, {"version", version}, {"force_update", force}};
    // A null url leaves the field out altogether, which is a different case from a download_url
    // that is present but null; the table has both.
    if (url)
        entry["download_url"] = url;
    return entry;
}

// The android entry is a decoy. If the wrong platform were read, 9.9.9 would turn up as the
// offered version.
Json manifestWith(Json windows)
{
    return Json{{"client", Json{{"android", windowsEntry("9.9.9")}, {"windows", std::move(windows)}}}};
}

// Manifest shapes, read without the network.
struct ShapeCase
{
    const char* name;
    Json manifest;
    std::optional<QString> version; // nullopt: nothing on offer
    bool force = false;
    std::optional<QString> url = std::nullopt;
};

class ManifestShape : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(ManifestShape, ReadsTheWindowsEntryOnly)
{
    const ShapeCase& c = GetParam();
    const auto release = AppUpdateService::readRelease(c.manifest, AppUpdateChannel::windows);
    // Presence is settled first and fatally, because the lines below dereference both optionals.
    // For a case with nothing on offer the test ends at the return.
    ASSERT_EQ(release.has_value(), c.version.has_value());
    if (!release)
        return;
    EXPECT_EQ(release->version, *c.version);
    EXPECT_EQ(release->forceUpdate, c.force);
    EXPECT_EQ(release->downloadUrl, c.url);
}

const QString kUrl = QStringLiteral("https://dl.example.com/orvanta.exe");

// The version is read leniently, the flags strictly: the number 2 becomes "2" and outer spaces are
// trimmed, but "true" as text neither makes a release available nor forces it. Each case name
// becomes part of a test name, so it must be unique and contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ManifestShape,
    ::testing::Values(
        ShapeCase{"Complete", manifestWith(windowsEntry("1.5.0")), QStringLiteral("1.5.0"), false, kUrl},
        ShapeCase{"Forced", manifestWith(windowsEntry("1.5.0", true)), QStringLiteral("1.5.0"), true, kUrl},
        ShapeCase{"VersionTrimmed", manifestWith(windowsEntry("  1.5.0 ")), QStringLiteral("1.5.0"), false, kUrl},
        ShapeCase{"VersionAsNumber", manifestWith(Json{{"available", true}, {"version", 2}}), QStringLiteral("2"),
                  false, std::nullopt},
        ShapeCase{"NoDownloadUrl", manifestWith(windowsEntry("1.5.0", true, nullptr)), QStringLiteral("1.5.0"), true,
                  std::nullopt},
        ShapeCase{"NullDownloadUrl",
                  manifestWith(Json{{"available", true}, {"version", "1.5.0"}, {"download_url", nullptr}}),
                  QStringLiteral("1.5.0"), false, std::nullopt},
        // Only a JSON true forces.
        ShapeCase{"ForceAsText",
                  manifestWith(Json{{"available", true}, {"version", "1.5.0"}, {"force_update", "true"}}),
                  QStringLiteral("1.5.0"), false, std::nullopt},
        ShapeCase{"ForceAsOne", manifestWith(Json{{"available", true}, {"version", "1.5.0"}, {"force_update", 1}}),
                  QStringLiteral("1.5.0"), false, std::nullopt},
        ShapeCase{"AvailableFalse", manifestWith(Json{{"available", false}, {"version", "1.5.0"}}), std::nullopt},
        ShapeCase{"AvailableAsText", manifestWith(Json{{"available", "true"}, {"version", "1.5.0"}}), std::nullopt},
        ShapeCase{"AvailableMissing", manifestWith(Json{{"version", "1.5.0"}}), std::nullopt},
        ShapeCase{"VersionMissing", manifestWith(Json{{"available", true}}), std::nullopt},
        ShapeCase{"VersionBlank", manifestWith(Json{{"available", true}, {"version", "  "}}), std::nullopt},
        ShapeCase{"VersionNull", manifestWith(Json{{"available", true}, {"version", nullptr}}), std::nullopt},
        ShapeCase{"WindowsMissing", Json{{"client", Json{{"android", windowsEntry("1.5.0")}}}}, std::nullopt},
        ShapeCase{"WindowsNotObject", Json{{"client", Json{{"windows", "1.5.0"}}}}, std::nullopt},
        ShapeCase{"ClientMissing", Json{{"windows", windowsEntry("1.5.0")}}, std::nullopt},
        ShapeCase{"ClientList", Json{{"client", Json::array({windowsEntry("1.5.0")})}}, std::nullopt},
        ShapeCase{"NotObject", Json::array({1, 2}), std::nullopt},
        // The envelope's "data" is not where the manifest lives.
        ShapeCase{"Enveloped", Json{{"data", manifestWith(windowsEntry("1.5.0"))}}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class AppUpdateServiceTest : public test::BackendTest
{
protected:
    void TearDown() override
    {
        // Its idle connections would hold the servers' shutdown.
        owned.reset();
        test::BackendTest::TearDown();
    }

    // Has to stay above the reference below, since members are initialised in the order they are
    // declared. After TearDown() resets it, that reference dangles and must not be used. Version
    // 1.4.9 with build 149 is the installed version that most tests here compare against.
    std::unique_ptr<AppUpdateService> owned =
        std::make_unique<AppUpdateService>(prefs, QStringLiteral("1.4.9"), QStringLiteral("149"));
    AppUpdateService& service = *owned;
};

TEST_F(AppUpdateServiceTest, OffersANewerReleaseFromThePrimary)
{
    primary->script("GET", "/downloads", Reply::json(manifestWith(windowsEntry("1.5.0", true))));
    const auto info = run(service.check());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->channel, AppUpdateChannel::windows);
    EXPECT_EQ(info->currentVersion, QStringLiteral("1.4.9+149"));
    EXPECT_EQ(info->latestVersion, QStringLiteral("1.5.0"));
    EXPECT_TRUE(info->forceUpdate);
    EXPECT_EQ(info->downloadUrl, kUrl);

    const auto requests = primary->requestsTo("/downloads");
    ASSERT_EQ(requests.size(), 1u);
    // A plain GET: the backend client's headers never go with it.
    EXPECT_EQ(requests.front().method, "GET");
    EXPECT_FALSE(requests.front().header("authorization"));
    EXPECT_FALSE(requests.front().header("x-store-id"));
    // Once the primary has given a usable answer the search ends, so the fallback sees no request.
    EXPECT_TRUE(fallback->requestsTo("/downloads").empty());
}

TEST_F(AppUpdateServiceTest, NothingWhenTheReleaseIsNotNewer)
{
    // Against the installed 1.4.9+149, none of these is newer. A missing build number doesn't
    // count as an update, and in 1.4.8+999 the high build can't make up for the lower version.
    for (const char* version : {"1.4.9", "1.4.9+149", "1.4.8+999", "1.4"}) {
        primary->script("GET", "/downloads", Reply::json(manifestWith(windowsEntry(version))));
        EXPECT_FALSE(run(service.check())) << version;
    }
    for (const char* version : {"1.4.9+150", "1.4.10", "1.4.9.1"}) {
        primary->script("GET", "/downloads", Reply::json(manifestWith(windowsEntry(version))));
        EXPECT_TRUE(run(service.check())) << version;
    }
}

TEST_F(AppUpdateServiceTest, InstalledVersionWithoutBuildHasNoPlus)
{
    AppUpdateService bare(prefs, QStringLiteral("1.4.9"), QString());
    // With an empty build the label must be the bare version, without a trailing plus.
    EXPECT_EQ(bare.localVersionLabel(), QStringLiteral("1.4.9"));
    EXPECT_EQ(service.localVersionLabel(), QStringLiteral("1.4.9+149"));
}

// The version this build reports, against the local backend's manifest as it
// is and as the demo's "--offer-update" makes it.
TEST_F(AppUpdateServiceTest, TheBuildsOwnVersionAgainstTheLocalBackend)
{
    // Declared first: the service's idle connections go before the server stops.
    devserver::DevServer offering(devserver::DevServer::Options{.offeredVersion = "1.5.0"});
    ASSERT_GT(offering.start(), 0);
    AppUpdateService installed(prefs);
    // The literal has to be changed together with kAppVersion when the app's version moves, and
    // the 1.5.0 offered above must stay the newer of the two.
    EXPECT_EQ(installed.localVersionLabel(), QStringLiteral("1.4.9+149"));
    EXPECT_EQ(installed.localVersionLabel(), QString::fromLatin1(kAppVersion));
    // The seeded manifest names the running version: nothing on offer.
    EXPECT_FALSE(run(installed.check()));

    // The same service object picks up the replaced list on its next call, so the bases are looked
    // up for each check and not fixed at construction.
    AppConfig::overrideForTesting({base(offering)});
    const auto info = run(installed.check());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->currentVersion, QStringLiteral("1.4.9+149"));
    EXPECT_EQ(info->latestVersion, QStringLiteral("1.5.0"));
    EXPECT_FALSE(info->forceUpdate);
    // The expected address is built from the base that answered, so the download comes from the
    // same server as the manifest.
    EXPECT_EQ(info->downloadUrl, base(offering) + QStringLiteral("/downloads/windows"));
}

TEST_F(AppUpdateServiceTest, DeadPrimaryThenFallbackServesAndBecomesActive)
{
    const QString dead = QStringLiteral("http://127.0.0.1:%1/api").arg(devserver::DevServer::deadPort());
    AppConfig::overrideForTesting({dead, base(*fallback)});
    fallback->script("GET", "/downloads", Reply::json(manifestWith(windowsEntry("1.5.0"))));

    const auto release = run(service.fetchRemote(AppUpdateChannel::windows));
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, QStringLiteral("1.5.0"));
    // Switching the active base is a side effect of a successful fetch, even though the caller
    // only asked for a release.
    EXPECT_EQ(AppConfig::apiBaseUrl(), base(*fallback));
    // Derived addresses follow at once; the choice is not saved.
    EXPECT_EQ(AppConfig::windowsDownloadUrl(), base(*fallback) + QStringLiteral("/downloads/windows"));
    EXPECT_FALSE(prefs.contains(QStringLiteral("api_base_url")));
}

TEST_F(AppUpdateServiceTest, EveryUnusableAnswerMovesOnToTheNextBase)
{
    Reply html;
    html.body = "<html>Bad gateway</html>";
    html.contentType = "text/html";
    Reply dropped;
    dropped.drop = true;
    Reply slow = Reply::json(manifestWith(windowsEntry("1.6.0"))); // held past the limit below
    Reply hugeManifest = Reply::json(manifestWith(windowsEntry("1.6.0")));
    // Inserted right after the opening brace, the padding gives {"padding":"...","client":...},
    // which is still valid JSON. Size is then the only reason to refuse this answer.
    hugeManifest.body.insert(1, R"("padding":")" + std::string(2 * 1024 * 1024, ' ') + R"(",)");
    // Where one of these answers carries a readable Windows version it is 1.6.0, while the
    // fallback offers 1.5.0. Accepting a bad answer would therefore show up as the wrong version.
    const std::vector<std::pair<const char*, Reply>> failures{
        {"endless body", Reply::endless()},
        {"past the manifest's limit", hugeManifest},
        {"status 500", Reply::error(500, "boom")},
        {"status 404", Reply::error(404, "not found")},
        {"not JSON", html},
        {"no windows entry", Reply::json(Json{{"client", Json{{"android", windowsEntry("1.5.0")}}}})},
        {"not available", Reply::json(manifestWith(Json{{"available", false}, {"version", "1.6.0"}}))},
        {"connection dropped", dropped},
        {"over the time limit", slow},
    };
    // Copies the current timings and shortens just the attempt limit, so the held request fails
    // after 300 ms. The object is named because a temporary would be destroyed before the loop
    // starts.
    ScopedTimings shortLimit([] {
        AppTimings t = AppTimings::current();
        t.apiAttemptLimit = std::chrono::milliseconds(300);
        return t;
    }());
    fallback->script("GET", "/downloads", Reply::json(manifestWith(windowsEntry("1.5.0"))));
    for (const auto& [what, reply] : failures) {
        // The previous pass left the fallback active. Without this reset the next search would
        // start there and never send the primary the answer under test.
        AppConfig::overrideForTesting({base(*primary), base(*fallback)});
        primary->script("GET", "/downloads", reply);
        // Cleared on each pass so that the counts below cover one fetch only.
        primary->clearRequests();
        fallback->clearRequests();
        // Only the time limit case holds its answer back; the other passes get a null pointer. The
        // hold is released after the fetch has returned, so the primary can't answer within the
        // limit.
        const auto held = std::string(what) == "over the time limit" ? primary->hold("GET", "/downloads") : nullptr;

        const auto release = run(service.fetchRemote(AppUpdateChannel::windows));
        if (held)
            held->release();
        ASSERT_TRUE(release) << what;
        EXPECT_EQ(release->version, QStringLiteral("1.5.0")) << what;
        // Exactly one request each: a failed base is not tried again before the search moves on,
        // not even after a dropped connection.
        EXPECT_EQ(primary->requestsTo("/downloads").size(), 1u) << what;
        EXPECT_EQ(fallback->requestsTo("/downloads").size(), 1u) << what;
        EXPECT_EQ(AppConfig::apiBaseUrl(), base(*fallback)) << what;
    }
}

TEST_F(AppUpdateServiceTest, StartsAtTheActiveBase)
{
    // The trailing slashes must not survive: the last check expects the plain base. The primary
    // offers the higher 1.7.0, which shows that the first usable answer wins, not the newest
    // release.
    AppConfig::setActiveApiBaseUrl(base(*fallback) + QStringLiteral("//"));
    primary->script("GET", "/downloads", Reply::json(manifestWith(windowsEntry("1.7.0"))));
    fallback->script("GET", "/downloads", Reply::json(manifestWith(windowsEntry("1.5.0"))));

    const auto release = run(service.fetchRemote(AppUpdateChannel::windows));
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, QStringLiteral("1.5.0"));
    EXPECT_TRUE(primary->requestsTo("/downloads").empty());
    EXPECT_EQ(AppConfig::apiBaseUrl(), base(*fallback));
}

TEST_F(AppUpdateServiceTest, NoBaseServesGivesNothingAndKeepsTheActiveBase)
{
    primary->script("GET", "/downloads", Reply::error(503, "down"));
    // This answer arrives as valid JSON, but its version is blank, so it counts as unusable just
    // like the 503. Both bases are asked once and neither becomes active.
    fallback->script("GET", "/downloads", Reply::json(manifestWith(windowsEntry(""))));
    EXPECT_FALSE(run(service.check()));
    EXPECT_EQ(AppConfig::apiBaseUrl(), base(*primary));
    EXPECT_EQ(primary->requestsTo("/downloads").size(), 1u);
    EXPECT_EQ(fallback->requestsTo("/downloads").size(), 1u);
}

TEST_F(AppUpdateServiceTest, DecodesTheCharsetTheAnswerNames)
{
    // The byte E9 is é in ISO-8859-1 but is not valid UTF-8 when a full stop follows it, so the
    // body has to be decoded by its declared charset before it is parsed. The hex escape ends at
    // that full stop; a hex digit straight after it would be read as part of the escape.
    const std::string body = "{\"client\":{\"windows\":{\"available\":true,\"version\":\"1.5.0\","
                             "\"download_url\":\"https://dl.example.com/caf\xE9.exe\"}}}";
    Reply latin1;
    latin1.body = body;
    latin1.contentType = "application/json; charset=ISO-8859-1";
    primary->script("GET", "/downloads", latin1);

    const auto release = run(service.fetchRemote(AppUpdateChannel::windows));
    ASSERT_TRUE(release);
    EXPECT_EQ(release->downloadUrl, QStringLiteral("https://dl.example.com/caf\u00E9.exe"));
}

TEST_F(AppUpdateServiceTest, PutOffVersionIsRememberedUnlessForced)
{
    AppUpdateInfo optional{.currentVersion = QStringLiteral("1.4.9+149"), .latestVersion = QStringLiteral("1.5.0")};
    EXPECT_FALSE(service.wasDismissed(optional));

    service.dismiss(optional);
    EXPECT_EQ(prefs.string(AppUpdateService::kDismissedVersionKey), QStringLiteral("1.5.0"));
    EXPECT_TRUE(service.wasDismissed(optional));
    // Survives a restart: a new service reads the same preference.
    AppUpdateService restarted(prefs, QStringLiteral("1.4.9"), QStringLiteral("149"));
    EXPECT_TRUE(restarted.wasDismissed(optional));

    // Same version as the one just put off, so only the flag differs: a forced update overrides
    // the stored choice.
    AppUpdateInfo forced = optional;
    forced.forceUpdate = true;
    EXPECT_FALSE(service.wasDismissed(forced));

    // An exact comparison: another version, however close, is offered again.
    AppUpdateInfo next = optional;
    next.latestVersion = QStringLiteral("1.5.0+1");
    EXPECT_FALSE(service.wasDismissed(next));
    // The space counts as a difference because wasDismissed() doesn't trim. Versions from a
    // manifest have already been trimmed by readRelease().
    next.latestVersion = QStringLiteral(" 1.5.0");
    EXPECT_FALSE(service.wasDismissed(next));
}

} // namespace
} // namespace orvanta
