/*
 * Checks how AppConfig picks the active API base from a configured list and derives other
 * addresses from it. That state is static, so the fixture installs a list of two bases before a
 * test and resets it afterwards. Tests that need another list or a phone number override it again
 * in their body.
 */
#include "config/app_config.h"

#include <gtest/gtest.h>

using orvanta::AppConfig;

namespace {

const QString kPrimary = QStringLiteral("https://api.example.ir/api");
const QString kFallback = QStringLiteral("https://api2.example.ir/api");

class AppConfigTest : public ::testing::Test
{
protected:
    void SetUp() override { AppConfig::overrideForTesting({kPrimary, kFallback}); }
    // Runs after a failed assertion too, so an override made inside a test does not reach the next
    // one.
    void TearDown() override { AppConfig::resetForTesting(); }
};

} // namespace

TEST_F(AppConfigTest, ActiveBaseStartsAtThePrimary)
{
    EXPECT_EQ(AppConfig::apiBaseUrls(), (QStringList{kPrimary, kFallback}));
    EXPECT_EQ(AppConfig::apiBaseUrl(), kPrimary);
}

// An address is accepted when it equals a list entry once trailing slashes are dropped; scheme,
// letter case and path all count. Anything else is ignored without an error.
TEST_F(AppConfigTest, OnlyAConfiguredBaseBecomesActive)
{
    struct Case { const char* name; QString url; QString active; };
    const Case cases[] = {
        {"fallback", kFallback, kFallback},
        {"one trailing slash", kFallback + "/", kFallback},
        {"several trailing slashes", kFallback + "///", kFallback},
        {"another host", QStringLiteral("https://evil.example/api"), kPrimary},
        {"plain HTTP", QStringLiteral("http://api2.example.ir/api"), kPrimary},
        {"different case", QStringLiteral("https://API2.example.ir/api"), kPrimary},
        {"a longer path", kFallback + "/v2", kPrimary},
        {"empty", QString(), kPrimary},
        {"only slashes", QStringLiteral("///"), kPrimary},
    };
    for (const auto& c : cases) {
        // Puts the active base back to the primary; otherwise a fallback accepted by an earlier
        // case would still be active and the rejected cases would fail.
        AppConfig::overrideForTesting({kPrimary, kFallback});
        AppConfig::setActiveApiBaseUrl(c.url);
        EXPECT_EQ(AppConfig::apiBaseUrl(), c.active) << c.name;
    }

    // A rejected address leaves an accepted one in place; the primary can win again.
    AppConfig::setActiveApiBaseUrl(kFallback);
    AppConfig::setActiveApiBaseUrl(QStringLiteral("https://evil.example/api"));
    EXPECT_EQ(AppConfig::apiBaseUrl(), kFallback);
    AppConfig::setActiveApiBaseUrl(kPrimary + "/");
    EXPECT_EQ(AppConfig::apiBaseUrl(), kPrimary);
}

TEST_F(AppConfigTest, ConfiguredBaseWithTrailingSlashStillMatches)
{
    // Here the slash is on the configured side, and the active base must read back without it.
    AppConfig::overrideForTesting({kPrimary, kFallback + "/"});
    AppConfig::setActiveApiBaseUrl(kFallback);
    EXPECT_EQ(AppConfig::apiBaseUrl(), kFallback);
}

TEST_F(AppConfigTest, HubIsTheBaseWithoutApi)
{
    // Trailing slashes go first, then a last segment that is api in any letter case: /Api//
    // becomes /Api and then nothing. /rapi stays, since the whole segment has to match.
    struct Case { QString base; QString hub; };
    const Case cases[] = {
        {QStringLiteral("https://api.example.ir/api"), QStringLiteral("https://api.example.ir")},
        {QStringLiteral("https://api.example.ir/API"), QStringLiteral("https://api.example.ir")},
        {QStringLiteral("https://api.example.ir/Api//"), QStringLiteral("https://api.example.ir")},
        {QStringLiteral("https://api.example.ir/v1"), QStringLiteral("https://api.example.ir/v1")},
        {QStringLiteral("https://api.example.ir/v1//"), QStringLiteral("https://api.example.ir/v1")},
        {QStringLiteral("https://example.ir/rapi"), QStringLiteral("https://example.ir/rapi")},
        {QStringLiteral("https://example.ir/app/api"), QStringLiteral("https://example.ir/app")},
    };
    for (const auto& c : cases) {
        AppConfig::overrideForTesting({c.base});
        EXPECT_EQ(AppConfig::hubBaseUrl(), c.hub) << c.base.toStdString();
    }
}

TEST_F(AppConfigTest, DerivedAddressesFollowTheActiveBase)
{
    EXPECT_EQ(AppConfig::hubBaseUrl(), QStringLiteral("https://api.example.ir"));
    EXPECT_EQ(AppConfig::windowsDownloadUrl(), kPrimary + "/downloads/windows");

    // A slash kept from this call would show below as /api//downloads/windows.
    AppConfig::setActiveApiBaseUrl(kFallback + "/");
    EXPECT_EQ(AppConfig::hubBaseUrl(), QStringLiteral("https://api2.example.ir"));
    EXPECT_EQ(AppConfig::wordpressPluginDownloadUrl(), kFallback + "/downloads/wordpress-plugin");
    EXPECT_EQ(AppConfig::androidDownloadUrl(), kFallback + "/downloads/android");
    EXPECT_EQ(AppConfig::windowsDownloadUrl(), kFallback + "/downloads/windows");
}

TEST_F(AppConfigTest, SupportWhatsAppUri)
{
    // Only digits are kept, then one leading 0 turns into 98: 0912 345-6789 becomes 09123456789
    // and then 989123456789. A number with no leading zero, such as 7123, stays as it is.
    struct Case { QString phone; QString uri; };
    const Case cases[] = {
        {QStringLiteral("09123456789"), QStringLiteral("https://wa.me/989123456789")},
        {QStringLiteral("0912 345-6789"), QStringLiteral("https://wa.me/989123456789")},
        {QStringLiteral("(0912) 345 67 89"), QStringLiteral("https://wa.me/989123456789")},
        {QStringLiteral("989123456789"), QStringLiteral("https://wa.me/989123456789")},
        {QStringLiteral("+98 912 345 6789"), QStringLiteral("https://wa.me/989123456789")},
        {QStringLiteral("7123"), QStringLiteral("https://wa.me/7123")},
        // Only the one leading zero becomes the country code.
        {QStringLiteral("00123"), QStringLiteral("https://wa.me/980123")},
    };
    for (const auto& c : cases) {
        AppConfig::overrideForTesting({kPrimary, kFallback}, c.phone);
        const QUrl uri = AppConfig::supportWhatsAppUri();
        EXPECT_EQ(uri.toString(), c.uri) << c.phone.toStdString();
        EXPECT_FALSE(uri.hasQuery());
    }
}

TEST_F(AppConfigTest, KnowledgeBaseIsAnHttpsAddress)
{
    // Only the form is checked, so the address can change without breaking this test.
    const QUrl uri = AppConfig::knowledgeBaseUri();
    EXPECT_TRUE(uri.isValid());
    EXPECT_EQ(uri.scheme(), QStringLiteral("https"));
}
