/*
 * Checks how a stored media reference becomes an address the app can load. A test first sets the
 * configured API bases, optionally makes one of them active, then compares pairs of reference and
 * result. Links to a configured host move to the origin of the active base, without its "/api"
 * path, and bare paths are placed under that origin. Loopback links move only under certain
 * conditions, foreign hosts stay as they are, and text that does not parse gives an empty string.
 * The configuration is static, so the fixture resets it after each test.
 */
#include "core/media/media_url.h"

#include "config/app_config.h"

#include <gtest/gtest.h>

using orvanta::AppConfig;
using orvanta::resolveMediaUrl;

namespace {

struct Case
{
    const char* reference;
    const char* expected;
};

// Reads the configuration in force at the call, so the bases must be set beforehand. The reference
// is printed on failure to tell the cases apart.
void expectResolves(std::initializer_list<Case> cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(resolveMediaUrl(QString::fromUtf8(c.reference)), QString::fromUtf8(c.expected)) << c.reference;
}

class MediaUrlTest : public ::testing::Test
{
protected:
    // Both the overridden bases and the active choice would otherwise carry over into the next
    // test.
    void TearDown() override { AppConfig::resetForTesting(); }
};

TEST_F(MediaUrlTest, NothingOrBlankGivesEmptyText)
{
    // Bases are set although nothing is resolved against them: a blank reference must not turn
    // into the bare origin.
    AppConfig::overrideForTesting({QStringLiteral("https://api.example.ir/api"), QStringLiteral("https://api2.example.ir/api")});
    EXPECT_EQ(resolveMediaUrl(std::nullopt), QString());
    expectResolves({{"", ""}, {"   ", ""}, {"\t\n", ""}});
}

TEST_F(MediaUrlTest, HostedBasesWithTheFallbackActive)
{
    AppConfig::overrideForTesting({QStringLiteral("https://api.example.ir/api"), QStringLiteral("https://api2.example.ir/api")});
    // Makes the second base active, so that results on its host show the active base being used
    // and not simply the first.
    AppConfig::setActiveApiBaseUrl(QStringLiteral("https://api2.example.ir/api"));
    expectResolves({
        // Either API host moves to the active one, keeping path, query and fragment.
        {"https://api.example.ir/storage/products/1.jpg?w=200#top", "https://api2.example.ir/storage/products/1.jpg?w=200#top"},
        {"https://api2.example.ir/storage/1.jpg", "https://api2.example.ir/storage/1.jpg"},
        {"HTTPS://API.Example.IR/storage/1.jpg", "https://api2.example.ir/storage/1.jpg"},
        {"http://api.example.ir:8443/storage/1.jpg", "https://api2.example.ir/storage/1.jpg"},
        {"https://api.example.ir/storage/%D8%B9.jpg", "https://api2.example.ir/storage/%D8%B9.jpg"},
        {"https://api.example.ir", "https://api2.example.ir"},
        // Other hosts are left alone.
        {"https://cdn.other.com/a.jpg?x=1", "https://cdn.other.com/a.jpg?x=1"},
        {"http://cdn.other.com:8080/a.jpg", "http://cdn.other.com:8080/a.jpg"},
        // Paths on the origin, with or without the leading "/".
        {"/storage/products/1.jpg", "https://api2.example.ir/storage/products/1.jpg"},
        {"products/1.jpg", "https://api2.example.ir/products/1.jpg"},
        {"/storage/a.jpg?v=3#x", "https://api2.example.ir/storage/a.jpg?v=3#x"},
        {"  /storage/1.jpg  ", "https://api2.example.ir/storage/1.jpg"},
        // A network-path reference takes the origin's scheme and keeps its host.
        {"//cdn.other.com/a.jpg", "https://cdn.other.com/a.jpg"},
        // No scheme but a dotted first segment: a host name.
        {"cdn.other.com/img/1.jpg", "https://cdn.other.com/img/1.jpg"},
        {"photo.jpg", "https://photo.jpg"},
        {"api.example.ir/storage/1.jpg", "https://api2.example.ir/storage/1.jpg"},
        // Other schemes without a host, and "host:port/path" whose host reads as a scheme.
        {"data:image/png;base64,iVBORw0KGgo=", "data:image/png;base64,iVBORw0KGgo="},
        {"localhost:8000/storage/1.jpg", "localhost:8000/storage/1.jpg"},
    });
}

TEST_F(MediaUrlTest, LinksRecordedOnALocalBackend)
{
    // No base is made active here, and the results land on the first one. A loopback link under
    // /storage/ moves whatever its port. One under /media/ moves only if it names no port or its
    // port equals that of the base, so localhost:8000/media stays while localhost:8000/storage
    // moves.
    AppConfig::overrideForTesting({QStringLiteral("https://api.example.ir/api"), QStringLiteral("https://api2.example.ir/api")});
    expectResolves({
        {"http://localhost/storage/1.jpg", "https://api.example.ir/storage/1.jpg"},
        {"http://127.0.0.1/media/1.jpg", "https://api.example.ir/media/1.jpg"},
        {"http://localhost:8000/storage/1.jpg?v=2", "https://api.example.ir/storage/1.jpg?v=2"},
        {"http://[::1]/media/1.jpg", "https://api.example.ir/media/1.jpg"},
        {"localhost/storage/1.jpg", "https://api.example.ir/storage/1.jpg"},
        // The port compared is the effective one: 443 for the https base.
        {"https://localhost:443/media/1.jpg", "https://api.example.ir/media/1.jpg"},
        // Another local service on its own port stays where it is.
        {"http://localhost:8000/media/1.jpg", "http://localhost:8000/media/1.jpg"},
        {"http://localhost:80/media/1.jpg", "http://localhost:80/media/1.jpg"},
        {"http://[::1]:9000/media/1.jpg", "http://[::1]:9000/media/1.jpg"},
    });
}

TEST_F(MediaUrlTest, LocalBasesKeepTheirSchemeAndPort)
{
    // The second base ends in a slash, which must make no difference to recognising its host and
    // port.
    AppConfig::overrideForTesting({QStringLiteral("http://127.0.0.1:8000/api"), QStringLiteral("http://127.0.0.1:8001/api/")});
    expectResolves({
        {"/storage/x.jpg", "http://127.0.0.1:8000/storage/x.jpg"},
        {"//cdn.other.com/a.jpg", "http://cdn.other.com/a.jpg"},
        {"http://localhost:8000/media/1.jpg", "http://127.0.0.1:8000/media/1.jpg"},
        {"http://localhost/media/1.jpg", "http://127.0.0.1:8000/media/1.jpg"},
        {"http://localhost:9000/media/1.jpg", "http://localhost:9000/media/1.jpg"},
        {"http://localhost:9000/storage/1.jpg", "http://127.0.0.1:8000/storage/1.jpg"},
        // A configured host moves whatever its port.
        {"http://127.0.0.1:8001/media/1.jpg", "http://127.0.0.1:8000/media/1.jpg"},
        {"https://user@127.0.0.1:8001/media/1.jpg", "http://user@127.0.0.1:8000/media/1.jpg"},
    });

    // After the switch port 8001 is the matching one, so localhost:8000/media, which moved before,
    // now stays.
    AppConfig::setActiveApiBaseUrl(QStringLiteral("http://127.0.0.1:8001/api"));
    expectResolves({
        {"http://localhost:8001/media/1.jpg", "http://127.0.0.1:8001/media/1.jpg"},
        {"http://localhost:8000/media/1.jpg", "http://localhost:8000/media/1.jpg"},
        {"products/1.jpg", "http://127.0.0.1:8001/products/1.jpg"},
    });
}

// A percent sign must be followed by two hex digits, so "%zz", "100%.jpg" and a trailing "%2" are
// refused, as is a space in a host. The last case fails because a scheme cannot begin with a
// digit; "localhost:8000/..." parses only since "localhost" can be read as a scheme.
TEST_F(MediaUrlTest, UnparsableTextGivesEmptyText)
{
    AppConfig::overrideForTesting({QStringLiteral("https://api.example.ir/api"), QStringLiteral("https://api2.example.ir/api")});
    expectResolves({
        {"https://api.example.ir/storage/a%zz.jpg", ""},
        {"/storage/100%.jpg", ""},
        {"https://cdn.other.com/a.jpg%2", ""},
        {"http://bad host.com/a.jpg", ""},
        {"127.0.0.1:8000/storage/1.jpg", ""},
    });
}

} // namespace
