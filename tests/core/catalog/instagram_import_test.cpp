/*
 * Tests the Instagram import on its two ways: through the shop's backend for the connected
 * account's own page, and through Instagram's public pages for everything else. A second local
 * server plays the public pages while the primary answers scripted backend routes, so the two
 * request logs show which way a call took. The coordinator asks the backend for the connected
 * account, then decides; the native client reads profiles and posts from the public server. Tests
 * without a fixture feed JSON and HTML straight to the native client's static readers.
 */
#include "core/api/api_client.h"
#include "core/catalog/instagram_import_coordinator.h"
#include "core/catalog/instagram_url_parser.h"
#include "core/media/sha256.h"
#include "site_fixture.h"

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;
using devserver::Reply;

namespace {

const QString kRestricted = QStringLiteral("اینستاگرام دسترسی را محدود کرده — بعداً دوباره امتحان کنید.");

// Instagram's public pages on a server of their own; the backend's routes scripted per test.
class InstagramImportTest : public ImportTest
{
protected:
    // The base class sets all origins first; only Instagram's web origin is then replaced, so the
    // other marketplaces stay on the primary. The client is created after the override, as in the
    // base class.
    void SetUp() override
    {
        ImportTest::SetUp();
        web = startSite(devserver::sites::registerInstagramWeb);
        AppConfig::ImportOrigins origins = AppConfig::importOrigins();
        origins.instagramWeb = siteAddress(*web);
        AppConfig::overrideImportOriginsForTesting(origins);
        publicHttp = ImportHttpClient::create();
    }

    void TearDown() override
    {
        // Idle is awaited while publicHttp still exists, so its open requests are counted. It is
        // dropped before the base class tears down the rest.
        EXPECT_TRUE(waitForIdle());
        publicHttp.reset();
        ImportTest::TearDown();
    }

    // The null check is needed because the base class waits for idle once more after TearDown has
    // dropped publicHttp.
    int requestsInFlight() const override { return ImportTest::requestsInFlight() + (publicHttp ? publicHttp->requestsInFlight() : 0); }

    // The backend half works through the shop's API client, the public half through publicHttp,
    // which is not the fixture's http. Each call gives a new coordinator that knows no connected
    // account yet.
    InstagramImportCoordinator coordinator()
    {
        return InstagramImportCoordinator(InstagramImportClient(*api), InstagramNativeImportClient(publicHttp));
    }

    // The reply has no count and so serves repeated calls; tests tell from the log how often it
    // was asked for. The username is Json so that it can also be null.
    void scriptContext(bool active, const Json& username)
    {
        primary->script("GET", "/product-import/instagram/context",
                        Reply::json(Json{{"data", Json{{"instagram_active", active}, {"connected_username", username}}}}));
    }

    // A reel link with a query, deliberately not the canonical form: the code under test has to
    // reduce it to the /p/ address.
    QString postLink(const char* code) const { return QStringLiteral("https://www.instagram.com/reel/%1/?igsh=1").arg(QLatin1String(code)); }

    std::unique_ptr<devserver::DevServer> web;
    std::shared_ptr<ImportHttpClient> publicHttp;
};

TEST_F(InstagramImportTest, APublicPageListsItsPostsWithoutAnyOfTheShopsCredentials)
{
    InstagramNativeImportClient client(publicHttp);
    // The spaces and capitals are part of the test: the server must be asked for sample_shop, as
    // checked below.
    const InstagramPostsPage page = run(client.listProfilePosts(QStringLiteral(" Sample_Shop ")));
    // 14 posts, one without a shortcode left out.
    ASSERT_EQ(page.posts.size(), 13);
    EXPECT_TRUE(page.hasMore);
    EXPECT_EQ(page.cursor, QStringLiteral("QVFCx1"));
    // The album of 8 gives its first 6 pictures.
    EXPECT_EQ(page.posts.at(1).imageUrls.size(), 6);
    // The pictures are numbered from 0, so the sixth and last one kept ends in -5.
    EXPECT_TRUE(page.posts.at(1).imageUrls.at(5).endsWith(QStringLiteral("-5.jpg")));
    // The name holds a zero-width non-joiner, which must survive the reading.
    EXPECT_EQ(page.posts.at(0).suggestedName, QStringLiteral("گلدان دست\u200cساز مدل 1"));
    EXPECT_EQ(page.posts.at(0).suggestedPrice, 150000);
    // A picture named by its path is on Instagram's web origin.
    ASSERT_EQ(page.posts.at(0).imageUrls.size(), 1);
    EXPECT_TRUE(page.posts.at(0).imageUrls.at(0).startsWith(siteAddress(*web) + QStringLiteral("/media/")))
        << page.posts.at(0).imageUrls.at(0).toStdString();

    const auto sent = web->requestsTo("/v1/users/web_profile_info/");
    // One request has to be enough for the whole page, pictures and cursor included.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.at(0).queryValue("username"), "sample_shop");
    EXPECT_EQ(sent.at(0).header("x-ig-app-id"), "936619743392459");
    EXPECT_EQ(sent.at(0).header("x-requested-with"), "XMLHttpRequest");
    EXPECT_EQ(sent.at(0).header("accept"), "*/*");
    EXPECT_EQ(sent.at(0).header("referer"), siteAddress(*web).toStdString() + "/");
    // The shop's token, store id and cookies must not reach a foreign server. This would break if
    // the public half were ever given the API client's headers.
    EXPECT_FALSE(sent.at(0).header("authorization"));
    EXPECT_FALSE(sent.at(0).header("x-store-id"));
    EXPECT_FALSE(sent.at(0).header("cookie"));

    // An account that is private and one that the server refuses give different messages, so the
    // user can tell them apart.
    EXPECT_EQ(importFailure(client.listProfilePosts(QStringLiteral("private_page"))), QStringLiteral("پیج اینستاگرام پیدا نشد یا خصوصی است."));
    EXPECT_EQ(importFailure(client.listProfilePosts(QStringLiteral("nobody"))), kRestricted);
    // The body is valid JSON but an array where an object is expected: it is the shape that is
    // rejected, not the syntax.
    web->script("GET", "/v1/users/web_profile_info/", Reply::json(Json::array()));
    EXPECT_EQ(importFailure(client.listProfilePosts(QStringLiteral("sample_shop"))), QStringLiteral("پاسخ اینستاگرام نامعتبر است."));
}

TEST(InstagramProfileReadingTest, NodesAndPageInformation)
{
    // Six entries, of which three survive. C3 has a code but no picture, and the last two hold no
    // node at all. B2 has no display_url, so its picture comes from display_resources.
    const Json nodes = Json::parse(R"([
        {"node": {"shortcode": "A1", "display_url": " https://i/a1.jpg "}},
        {"node": {"id": "9", "shortcode": "B2", "display_resources": [{"src": "https://i/small"}, {"src": "https://i/big"}]}},
        {"node": {"shortcode": "C3"}},
        {"node": {"__typename": "GraphSidecar", "shortcode": "D4", "thumbnail_src": "https://i/d4",
                  "edge_sidecar_to_children": {"edges": [{"node": {}}, {"node": {"display_url": ""}}]}}},
        {"other": 1}, 5])");
    const InstagramPostsPage page = InstagramNativeImportClient::readProfile(
        Json{{"data", Json{{"user", Json{{"edge_owner_to_timeline_media",
                                          Json{{"edges", nodes}, {"page_info", Json{{"has_next_page", true}, {"end_cursor", ""}}}}}}}}}});
    ASSERT_EQ(page.posts.size(), 3);
    EXPECT_EQ(page.posts.at(0).id, QStringLiteral("A1")); // no id: its code
    EXPECT_EQ(page.posts.at(0).imageUrls, QStringList{"https://i/a1.jpg"});
    // Of several sizes the last one listed is taken.
    EXPECT_EQ(page.posts.at(1).imageUrls, QStringList{"https://i/big"});
    EXPECT_EQ(page.posts.at(2).imageUrls, QStringList{"https://i/d4"}); // children without a picture: the album's own
    // The server claims a next page but gives an empty cursor. Without a cursor it could not be
    // asked for, so the page counts as the last.
    EXPECT_FALSE(page.hasMore);
    EXPECT_FALSE(page.cursor);
    // A user without a timeline is an empty page, not an error.
    EXPECT_TRUE(InstagramNativeImportClient::readProfile(Json{{"data", Json{{"user", Json::object()}}}}).posts.isEmpty());
}

TEST(InstagramPostPageTest, MetaTagsInEitherOrder)
{
    // The first tag has content before property and single quotes, the second upper-case names and
    // double quotes. The caption's quotation marks are escaped twice and its angle brackets once;
    // both must come out as plain characters.
    const QString page = QStringLiteral(
        "<meta content='https://i/p.jpg' property='og:image'>"
        "<META NAME=\"description\" CONTENT=\"کیف &amp;quot;چرم&amp;quot; &lt;دستدوز&gt; 120 تومان\">");
    const InstagramImportPost post = InstagramNativeImportClient::readPostPage(page, QStringLiteral("https://www.instagram.com/p/X/"));
    EXPECT_EQ(post.imageUrls, QStringList{"https://i/p.jpg"});
    EXPECT_EQ(post.caption, QStringLiteral("کیف \"چرم\" <دستدوز> 120 تومان"));
    // The price is taken from the decoded caption, where the currency word follows 120.
    EXPECT_EQ(post.suggestedPrice, 120);
    // The id depends on the page's address alone, not on caption or picture. The first 16 hex
    // digits of the hash are 64 bits, read as an unsigned number and written in decimal.
    EXPECT_EQ(post.id, InstagramNativeImportClient::postIdOf(QStringLiteral("https://www.instagram.com/p/X/")));
    EXPECT_NE(post.id, InstagramNativeImportClient::postIdOf(QStringLiteral("https://www.instagram.com/p/Y/")));
    // A decimal text of the address's SHA-256: the same in every run.
    EXPECT_EQ(post.id, QString::number(sha256Hex(QByteArrayLiteral("https://www.instagram.com/p/X/")).left(16).toULongLong(nullptr, 16)));

    // A path is on the post's own page; a picture that is no web address is none.
    EXPECT_EQ(InstagramNativeImportClient::readPostPage(QStringLiteral("<meta property=\"og:image\" content=\"/media/p.jpg\">"),
                                                        QStringLiteral("https://www.instagram.com/p/X/"))
                  .imageUrls,
              QStringList{"https://www.instagram.com/media/p.jpg"});
    // The unusable picture counts as none, and a post without a picture is a failure.
    EXPECT_THROW((void)InstagramNativeImportClient::readPostPage(QStringLiteral("<meta property=\"og:image\" content=\"data:x\">"),
                                                                 QStringLiteral("https://www.instagram.com/p/X/")),
                 ProductImportException);

    // With no og:image, twitter:image is used. The page address "u" is no real address, which does
    // not matter here because the picture's own is absolute.
    const InstagramImportPost twitter = InstagramNativeImportClient::readPostPage(
        QStringLiteral("<meta name=\"twitter:image\" content=\"https://i/t.jpg\">"), QStringLiteral("u"));
    EXPECT_EQ(twitter.imageUrls, QStringList{"https://i/t.jpg"});
    EXPECT_EQ(twitter.caption, QString());
    // Without a caption there is no first line to name the product after, so the fixed name is
    // used and the price stays empty.
    EXPECT_EQ(twitter.suggestedName, QStringLiteral("محصول اینستاگرام"));
    EXPECT_FALSE(twitter.suggestedPrice);
    // A title alone is not enough. The try block is used in place of EXPECT_THROW because the
    // message is checked as well; FAIL() catches the case that nothing is thrown.
    try {
        (void)InstagramNativeImportClient::readPostPage(QStringLiteral("<meta property=\"og:title\" content=\"x\">"), QStringLiteral("u"));
        FAIL();
    } catch (const ProductImportException& e) {
        EXPECT_EQ(e.message(), kRestricted);
    }
}

TEST_F(InstagramImportTest, APublicPostIsReadFromItsCanonicalPage)
{
    InstagramNativeImportClient client(publicHttp);
    // The link says /reel/ and carries a query, yet the page asked for is /p/SpPost3xY/, and the
    // id is made from the canonical address. Different links to one post thus give the same id.
    const InstagramImportPost post = run(client.fetchPost(postLink("SpPost3xY")));
    EXPECT_EQ(post.imageUrls, QStringList{siteAddress(*web) + QStringLiteral("/media/SpPost3xY.jpg")});
    EXPECT_EQ(post.id, InstagramNativeImportClient::postIdOf(InstagramUrlParser::canonicalPostUrl(QStringLiteral("SpPost3xY"))));
    EXPECT_EQ(post.suggestedPrice, 225000);
    ASSERT_EQ(web->requestsTo("/p/SpPost3xY/").size(), 1u);
    EXPECT_EQ(web->requestsTo("/p/SpPost3xY/").at(0).header("accept"), "text/html,application/xhtml+xml");

    // A username is valid input elsewhere, but here only a post will do.
    EXPECT_EQ(importFailure(client.fetchPost(QStringLiteral("@sample_shop"))), QStringLiteral("لینک پست اینستاگرام معتبر نیست."));
    EXPECT_EQ(importFailure(client.fetchPost(postLink("GoneX1"))), kRestricted);
}

TEST_F(InstagramImportTest, TheStoresOwnPageGoesThroughTheBackendAnyOtherThroughThePublicPages)
{
    scriptContext(true, "Termeh.Wear");
    InstagramImportCoordinator c = coordinator();
    // False although the account matches: the coordinator learns the connected name from the
    // context, which is first asked for by resolve().
    EXPECT_FALSE(c.isOwnUsername(QStringLiteral("termeh.wear")));
    // Both sides are brought to lower case before they are compared: Termeh.Wear from the backend
    // and TERMEH.wear from the user.
    const InstagramResolveResult own = run(c.resolve(QStringLiteral("@TERMEH.wear")));
    EXPECT_TRUE(own.isProfile());
    EXPECT_EQ(own.username, QStringLiteral("termeh.wear"));
    EXPECT_TRUE(own.ownPage);
    EXPECT_EQ(c.connectedUsername(), QStringLiteral("termeh.wear"));
    const InstagramResolveResult other = run(c.resolve(QStringLiteral("sample_shop")));
    EXPECT_FALSE(other.ownPage);
    // The context was asked once; a profile needs nothing more.
    EXPECT_EQ(sentToEither("/product-import/instagram/context").size(), 1u);
    EXPECT_EQ(allSentToEither().size(), 1u);

    // The backend sends the cursor as text here; it is handed back unchanged for the next page.
    primary->script("GET", "/product-import/instagram/profile",
                    Reply::json(Json{{"data", Json::array({Json{{"id", "1"}}})}, {"meta", Json{{"has_more", true}, {"cursor", "12"}}}}));
    // The last argument says that this is the shop's own page and selects the backend's route. The
    // empty cursor asks for the first page and must be left out of the query, not sent as an empty
    // value.
    const InstagramPostsPage first = run(c.listProfilePosts(QStringLiteral("termeh.wear"), QString(), true));
    EXPECT_EQ(first.cursor, QStringLiteral("12"));
    (void)run(c.listProfilePosts(QStringLiteral("termeh.wear"), QStringLiteral("12"), true));
    const auto listed = sentToEither("/product-import/instagram/profile");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_FALSE(listed.at(0).queryValue("cursor"));
    EXPECT_EQ(listed.at(1).queryValue("cursor"), "12");
    EXPECT_EQ(listed.at(1).queryValue("username"), "termeh.wear");

    // Another page: the public profile, which takes no cursor.
    (void)run(c.listProfilePosts(QStringLiteral("sample_shop"), QStringLiteral("QVFCx1"), false));
    // One request also shows that resolving sample_shop further up loaded nothing from the public
    // server.
    ASSERT_EQ(web->requestsTo("/v1/users/web_profile_info/").size(), 1u);
    EXPECT_FALSE(web->requestsTo("/v1/users/web_profile_info/").at(0).queryValue("cursor"));
}

TEST_F(InstagramImportTest, APostTheBackendCannotClaimIsReadFromThePublicPageSilently)
{
    scriptContext(true, "termeh.wear");
    InstagramImportCoordinator c = coordinator();
    const Json preview{{"id", "own-1"}, {"caption", "x"}, {"image_urls", Json::array({"https://i/1.jpg"})}};
    // The count of 1 uses the reply up with this call, so each case below meets its own scripted
    // reply.
    primary->script("POST", "/product-import/instagram/resolve",
                    Reply::json(Json{{"data", Json{{"type", "post"}, {"url", "u"}, {"preview", preview}, {"is_own_page", true}}}}), 1);
    const InstagramResolveResult own = run(c.resolve(postLink("TwPost1xY")));
    EXPECT_TRUE(own.ownPage);
    EXPECT_EQ(own.preview->id, QStringLiteral("own-1"));
    // The backend's preview is enough for an own post; the public page is not read as well.
    EXPECT_TRUE(web->requests().empty());

    struct Case
    {
        const char* label;
        Reply reply;
    };
    // Three ways in which the backend does not vouch for the post. In the last one it claims the
    // post as its own but has nothing to show, which must count as not claimed.
    const Case cases[] = {
        {"an error", Reply::error(500, "boom")},
        {"another account's post", Reply::json(Json{{"data", Json{{"type", "post"}, {"preview", preview}, {"is_own_page", false}}}})},
        {"no preview", Reply::json(Json{{"data", Json{{"type", "post"}, {"is_own_page", true}}}})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        // The log is emptied for each case, so that the single page request expected below belongs
        // to this case.
        web->clearRequests();
        primary->script("POST", "/product-import/instagram/resolve", k.reply, 1);
        const InstagramResolveResult result = run(c.resolve(postLink("SpPost2xY")));
        EXPECT_FALSE(result.ownPage);
        EXPECT_EQ(result.url, InstagramUrlParser::canonicalPostUrl(QStringLiteral("SpPost2xY")));
        ASSERT_TRUE(result.preview);
        EXPECT_EQ(web->requestsTo("/p/SpPost2xY/").size(), 1u);
    }
}

TEST_F(InstagramImportTest, WithoutAnActiveConnectionThePostIsNeverResolvedByTheBackend)
{
    // The account is inactive and its name null, so neither a post nor a profile can be the shop's
    // own.
    scriptContext(false, Json());
    InstagramImportCoordinator c = coordinator();
    (void)run(c.resolve(postLink("SpPost2xY")));
    (void)run(c.resolve(QStringLiteral("@shop")));
    EXPECT_TRUE(waitForIdle());
    EXPECT_TRUE(sentToEither("/product-import/instagram/resolve").empty());
    // No connected account: each resolution asks for the context again.
    EXPECT_EQ(sentToEither("/product-import/instagram/context").size(), 2u);
    primary->script("GET", "/product-import/instagram/context", Reply::error(500, "down"));
    // An error of the context reaches the caller, unlike an error of the resolve route, which is
    // passed over in favour of the public page.
    EXPECT_THROW((void)run(c.resolve(QStringLiteral("@shop"))), ApiException);
}

} // namespace
