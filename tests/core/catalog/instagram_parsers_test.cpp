/*
 * Tests the parts of the Instagram import that turn text and JSON into records, without any
 * server. User input becomes a profile name or a canonical post address, captions become a name, a
 * text and a price, and backend replies become posts, contexts and pages. Most tests run a table
 * of inputs against expected results, so a new rule is best added as a new row. The URL tests set
 * the Instagram origins first, since the parser builds its addresses from the configuration.
 */
#include "config/app_config.h"
#include "core/catalog/instagram_caption_parser.h"
#include "core/catalog/instagram_import_client.h"
#include "core/catalog/instagram_url_parser.h"
#include "core/catalog/product_import_exception.h"

#include <gtest/gtest.h>

using namespace orvanta;

namespace {

const QString kBadInput = QStringLiteral("لینک پست یا نام کاربری (@username) معتبر نیست.");
const QString kNoCode = QStringLiteral("کد پست اینستاگرام در لینک یافت نشد.");
const QString kUnsupportedKind = QStringLiteral("این نوع لینک اینستاگرام پشتیبانی نمی‌شود.");

// "profile:NAME", "post:URL" or the failure's message.
QString parsed(const QString& input)
{
    // The two optionals are dereferenced according to kind: the parser has to fill username for a
    // profile and postUrl for a post. Failures come back as text too, so one table can hold
    // successes and errors.
    try {
        const InstagramUrlParseResult result = InstagramUrlParser::parse(input);
        return result.kind == InstagramUrlParseResult::Kind::profile ? QStringLiteral("profile:") + *result.username
                                                                     : QStringLiteral("post:") + *result.postUrl;
    } catch (const ProductImportException& e) {
        return e.message();
    }
}

class InstagramUrlParserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The origins are fixed here so that the expected addresses do not depend on how the build
        // is configured. TearDown resets them, because they are global and would carry over into
        // later tests.
        AppConfig::ImportOrigins origins = AppConfig::importOrigins();
        origins.instagramDomain = QStringLiteral("instagram.com");
        origins.instagramWeb = QStringLiteral("https://www.instagram.com");
        AppConfig::overrideImportOriginsForTesting(origins);
    }
    void TearDown() override { AppConfig::resetForTesting(); }
};

TEST_F(InstagramUrlParserTest, InputsNameAPageOrAPost)
{
    struct Case
    {
        const char* input;
        QString expected;
    };
    // Names are cut free of leading @ signs and spaces and put in lower case; post codes keep
    // their case, as /P/Xy1/ shows, though the kind before them may be written either way. The
    // name of 31 characters is too long. In a link the first segment decides: Shop_Page/p/Abc is a
    // profile, while stories or explore is never taken for a name. The host must be the domain
    // itself or lie under it, so merely starting with instagram.com is not enough. Without a
    // scheme, an address is read as a name and fails.
    const Case cases[] = {
        {"@Termeh.Wear", QStringLiteral("profile:termeh.wear")},
        {"@@ shop_1", QStringLiteral("profile:shop_1")},
        {"@", QStringLiteral("نام کاربری معتبر نیست.")},
        {"@bad-name", QStringLiteral("نام کاربری معتبر نیست.")},
        {"Termeh.Wear", QStringLiteral("profile:termeh.wear")},
        {"abcdefghijabcdefghijabcdefghij1", kBadInput},
        {"two words", kBadInput},
        {"with-hyphen", kBadInput},
        {"   ", QStringLiteral("آدرس یا نام کاربری اینستاگرام را وارد کنید.")},
        {"https://www.instagram.com/reel/AbC_12-x/?igsh=xyz", QStringLiteral("post:https://www.instagram.com/p/AbC_12-x/")},
        {"https://instagram.com/reels/AbC/", QStringLiteral("post:https://www.instagram.com/p/AbC/")},
        {"http://m.instagram.com/tv/Zz9", QStringLiteral("post:https://www.instagram.com/p/Zz9/")},
        {"https://www.instagram.com/P/Xy1/", QStringLiteral("post:https://www.instagram.com/p/Xy1/")},
        {"https://www.instagram.com/reels/", kNoCode},
        {"https://www.instagram.com/p", kNoCode},
        {"https://www.instagram.com/", QStringLiteral("مسیر لینک اینستاگرام نامعتبر است.")},
        {"https://www.instagram.com", QStringLiteral("مسیر لینک اینستاگرام نامعتبر است.")},
        {"https://www.instagram.com/stories/shop/1", kUnsupportedKind},
        {"https://www.instagram.com/explore/", kUnsupportedKind},
        {"https://www.instagram.com/direct/inbox", kUnsupportedKind},
        {"https://www.instagram.com/accounts/login", kUnsupportedKind},
        {"https://www.instagram.com/about", kUnsupportedKind},
        {"https://www.instagram.com/legal/", kUnsupportedKind},
        {"https://www.instagram.com/@Shop.Name/", QStringLiteral("profile:shop.name")},
        {"https://www.instagram.com/Shop_Page/p/Abc", QStringLiteral("profile:shop_page")},
        {"https://www.instagram.com/bad-name/", QStringLiteral("نام کاربری در لینک یافت نشد.")},
        {"https://evil.example/p/Abc", QStringLiteral("فقط لینک‌های اینستاگرام پشتیبانی می‌شوند.")},
        {"https://instagram.com.evil.example/p/Abc", QStringLiteral("فقط لینک‌های اینستاگرام پشتیبانی می‌شوند.")},
        {"instagram.com/p/Abc", kBadInput},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(QString::fromUtf8(c.input)), c.expected) << c.input;
}

TEST_F(InstagramUrlParserTest, ACodeNeverLeavesItsSegment)
{
    // The escapes must stay as they are. Decoded, %3F would start a query and %2F a new segment,
    // and the address would point to another page.
    EXPECT_EQ(parsed(QStringLiteral("https://www.instagram.com/p/a%3Fb%2F..%2F/")),
              QStringLiteral("post:https://www.instagram.com/p/a%3Fb%2F..%2F/"));
}

TEST(InstagramCaptionParserTest, PricesFollowedByACurrencyWord)
{
    struct Case
    {
        const char* caption;
        std::optional<double> price;
    };
    // Digits may be Latin or Persian, with either comma between groups. Rials are divided by 10 to
    // give tomans, so 2500005 becomes 250000.5. A number counts only with a currency word after
    // it: in the tenth row 2 is passed over, 300 is taken and 400 comes too late. Zero is no
    // price.
    const Case cases[] = {
        {"شال\nقیمت: 1,250,000 تومان", 1250000},
        {"شال\nقیمت: ۱,۲۵۰,۰۰۰ تومان", 1250000},
        {"شال ۱۲۵۰۰۰۰تومان", 1250000},
        {"قیمت 250،000 ت", 250000},
        {"قیمت 250000ت.", 250000},
        {"قیمت 250000 ت.\n", 250000},
        {"شال 2500000 ریال", 250000},
        {"شال 2500005 ریال", 250000.5},
        {"شال 0 تومان", std::nullopt},
        {"مدل 2 قیمت 300 تومان و 400 تومان", 300},
        {"شال ابریشمی 450000", std::nullopt},
        // A delivery time is no price: "ت" counts only as a word of its own.
        {"ارسال ۲ تا ۴ روز کاری", std::nullopt},
        {"ارسال ۲ تا ۴ روز\nقیمت ۹۰۰ تومان", 900},
        {"کد 12 تخفیف", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstagramCaptionParser::parse(QString::fromUtf8(c.caption)).price, c.price) << c.caption;
}

TEST(InstagramCaptionParserTest, NamesAreTheFirstLineCutAt190)
{
    // The name is the first line, trimmed on its own. The caption is trimmed only at its two ends,
    // so the spaces before the line break stay in it. The price may come from a later line.
    EXPECT_EQ(InstagramCaptionParser::parse(QStringLiteral("  شال ابریشمی  \r\nقیمت ۱۰ تومان ")),
              (InstagramCaptionParsed{QStringLiteral("شال ابریشمی"), QStringLiteral("شال ابریشمی  \r\nقیمت ۱۰ تومان"), 10}));
    EXPECT_EQ(InstagramCaptionParser::parse(QStringLiteral("   ")), (InstagramCaptionParsed{QStringLiteral("محصول اینستاگرام"), QString(), {}}));
    // Empty lines at the start are skipped when the name is looked for.
    EXPECT_EQ(InstagramCaptionParser::parse(QStringLiteral("\n\nدوم")).name, QStringLiteral("دوم"));

    const QString exact(190, QLatin1Char('a'));
    EXPECT_EQ(InstagramCaptionParser::truncate(exact), exact);
    // One character too many costs two: 189 are kept and the ellipsis is the 190th.
    const QString longer(191, QLatin1Char('a'));
    EXPECT_EQ(InstagramCaptionParser::truncate(longer), QString(189, QLatin1Char('a')) + QChar(0x2026));
    // An emoji at the cut stays whole, never half a surrogate pair.
    const QString emoji = QString(188, QLatin1Char('a')) + QStringLiteral("😀") + QStringLiteral("bbb");
    // The emoji takes two UTF-16 units, the 189th and 190th, so a cut after 189 units would split
    // it. Keeping it whole gives 188 + 2 + 1 = 191 units, which is 190 characters.
    const QString cut = InstagramCaptionParser::truncate(emoji);
    EXPECT_EQ(cut, QString(188, QLatin1Char('a')) + QStringLiteral("😀") + QChar(0x2026));
    // The unit just before the ellipsis must be the pair's second half.
    EXPECT_FALSE(cut.at(cut.size() - 2).isHighSurrogate());
}

TEST(InstagramImportRecordsTest, PostsReadFieldByField)
{
    // Loosely typed on purpose: the id is a number, the price a string, and the picture list holds
    // a null and an empty entry that must be dropped.
    const Json record = Json::parse(R"({"id": 17, "caption": "  کیف چرم\nدوخت دستی", "suggested_price": "450000",
                                       "image_urls": [null, "", "https://a/1.jpg", "https://a/2.jpg"]})");
    const InstagramImportPost post = InstagramImportPost::fromJson(record);
    EXPECT_EQ(post.id, QStringLiteral("17"));
    EXPECT_EQ(post.imageUrls, (QStringList{"https://a/1.jpg", "https://a/2.jpg"}));
    EXPECT_EQ(post.suggestedPrice, 450000);
    // No suggested name is given, so the title falls back to the caption's first line, trimmed.
    EXPECT_EQ(post.title(), QStringLiteral("کیف چرم"));
    EXPECT_EQ(post.thumbUrl(), QStringLiteral("https://a/1.jpg"));
    // A price text that is not a number gives no price rather than zero or an error.
    EXPECT_EQ(InstagramImportPost::fromJson(Json{{"suggested_price", "بزودی"}}).suggestedPrice, std::nullopt);
    EXPECT_EQ(InstagramImportPost::fromJson(Json{{"suggested_price", 12.5}}).suggestedPrice, 12.5);
    EXPECT_EQ(InstagramImportPost::fromJson(Json::object()).title(), QStringLiteral("پست اینستاگرام"));
    EXPECT_EQ(InstagramImportPost::fromJson(Json{{"suggested_name", "نام"}, {"caption", "کپشن"}}).title(), QStringLiteral("نام"));
    EXPECT_FALSE(InstagramImportPost::fromJson(Json::object()).thumbUrl());

    // Wrong types are ignored, not converted: the preview is a string instead of an object, and
    // "true" in quotes does not count as true. A post would otherwise be taken for the shop's own.
    const InstagramResolveResult resolved =
        InstagramResolveResult::fromJson(Json{{"type", "post"}, {"preview", "x"}, {"is_own_page", "true"}});
    EXPECT_FALSE(resolved.preview);
    EXPECT_FALSE(resolved.ownPage);
    EXPECT_FALSE(resolved.isProfile());
    const InstagramImportContext context = InstagramImportContext::fromJson(Json::object());
    EXPECT_FALSE(context.instagramActive);
    EXPECT_FALSE(context.connectedUsername);
    // The entry 5 is no object and is skipped; the missing error list reads as empty.
    const InstagramImportBatchResult batch = InstagramImportBatchResult::fromJson(Json{{"created", Json::array({Json{{"id", 1}}, 5})}});
    EXPECT_EQ(batch.created.size(), 1);
    EXPECT_TRUE(batch.errors.isEmpty());
}

TEST(InstagramImportRecordsTest, APageHasMoreOnlyWithACursor)
{
    struct Case
    {
        Json meta;
        bool hasMore;
        std::optional<QString> cursor;
    };
    // Both conditions must hold: has_more is a real true and the cursor is not empty. A numeric
    // cursor is turned into text. Where either fails, the cursor is dropped too, even if one was
    // sent.
    const Case cases[] = {
        {Json{{"has_more", true}, {"cursor", "c2"}}, true, QStringLiteral("c2")},
        {Json{{"has_more", true}, {"cursor", 12}}, true, QStringLiteral("12")},
        {Json{{"has_more", true}, {"cursor", ""}}, false, std::nullopt},
        {Json{{"has_more", true}}, false, std::nullopt},
        {Json{{"has_more", false}, {"cursor", "c2"}}, false, std::nullopt},
        {Json{{"has_more", "true"}, {"cursor", "c2"}}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        // The 7 between the two posts is skipped, so two posts are left in each case.
        const InstagramPostsPage page = InstagramImportClient::readPostsPage(
            Json{{"data", Json::array({Json{{"id", "1"}}, 7, Json{{"id", "2"}}})}, {"meta", c.meta}});
        EXPECT_EQ(page.hasMore, c.hasMore) << c.meta.dump();
        EXPECT_EQ(page.cursor, c.cursor) << c.meta.dump();
        EXPECT_EQ(page.posts.size(), 2);
    }
    EXPECT_TRUE(InstagramImportClient::readPostsPage(Json::object()).posts.isEmpty());
    // Missing data is an empty page, but data of the wrong type is an error.
    EXPECT_THROW((void)InstagramImportClient::readPostsPage(Json{{"data", Json::object()}}), ApiException);
}

} // namespace
