/*
 * Pins down how a keyword rule is read from JSON, written back, summarised and checked against
 * other rules. Most cases feed a literal through read() into fromJson and compare the fields. The
 * writing cases build a rule or read one, call toJson and look at which keys are null, absent or
 * present. The later cases cover the free helpers for quick-reply payloads and for keyword
 * conflicts. No state is shared between cases, so they can run in any order.
 */
#include "features/channels/widgets/instagram_keyword_rule_models.h"

#include <gtest/gtest.h>

using namespace orvanta::channels;

namespace orvanta {
namespace {

InstagramKeywordRuleDraft read(const char* json)
{
    return InstagramKeywordRuleDraft::fromJson(Json::parse(json));
}

// An empty object is a valid rule: the id falls back to "kw", the keyword to an empty string, and
// the reply to plain text.
TEST(KeywordRuleModel, ReadsMissingIdAndKeyword)
{
    const InstagramKeywordRuleDraft rule = read("{}");
    EXPECT_EQ(rule.id, "kw");
    EXPECT_EQ(rule.keyword, "");
    EXPECT_TRUE(rule.enabled);
    EXPECT_FALSE(rule.requireFollow);
    EXPECT_EQ(rule.replyType, InstagramReplyType::text);
}

TEST(KeywordRuleModel, ProductIdsKeepOnlyPositiveWholeNumbers)
{
    // 12 stays, "7" is read out of its string, and 4.0 counts as whole and becomes 4. "x" is no
    // number, while 0 and -3 are not positive, so three ids are left in their original order.
    const InstagramKeywordRuleDraft rule = read(R"({"product_ids": [12, "7", "x", 0, -3, 4.0]})");
    EXPECT_EQ(rule.productIds, (QList<qint64>{12, 7, 4}));
    // More than one id makes the reply a showcase, and productId still takes the first of them.
    EXPECT_EQ(rule.replyType, InstagramReplyType::vitrine);
    EXPECT_EQ(rule.productId, 12);
}

TEST(KeywordRuleModel, SingleProductIdDecidesTheReply)
{
    struct Case
    {
        const char* json;
        InstagramReplyType type;
        std::optional<qint64> product;
    };
    // A numeric string works like a number, while 0 and "abc" leave a text rule without a product.
    // An empty vitrine_id counts as none. With a real one the reply is a showcase, yet productId
    // is still 1, the first listed id.
    const Case cases[] = {
        {R"({"product_id": 15})", InstagramReplyType::product, 15},
        {R"({"product_id": "15"})", InstagramReplyType::product, 15},
        {R"({"product_id": 0})", InstagramReplyType::text, std::nullopt},
        {R"({"product_id": "abc"})", InstagramReplyType::text, std::nullopt},
        {R"({"product_id": 15, "vitrine_id": ""})", InstagramReplyType::product, 15},
        {R"({"product_ids": [1, 2], "vitrine_id": "p1"})", InstagramReplyType::vitrine, 1},
    };
    for (const Case& c : cases) {
        const InstagramKeywordRuleDraft rule = read(c.json);
        EXPECT_EQ(rule.replyType, c.type) << c.json;
        EXPECT_EQ(rule.productId, c.product) << c.json;
    }
}

TEST(KeywordRuleModel, PackShowcaseWritesNoProducts)
{
    const InstagramKeywordRuleDraft rule = read(R"({"id": "a", "keyword": "k", "product_ids": [1, 2], "vitrine_id": "p1", "vitrine_name": "Summer"})");
    EXPECT_EQ(rule.vitrinePickMode, InstagramVitrinePickMode::pack);
    const Json out = rule.toJson();
    // The product ids were read, but a pack decides its own content, so product_id is written as
    // null and the list is left out.
    EXPECT_TRUE(out["product_id"].is_null());
    EXPECT_FALSE(out.contains("product_ids"));
    EXPECT_EQ(out["vitrine_id"], "p1");
    // The pack's name is read for display alone: the summary below uses it, but it is not sent
    // back.
    EXPECT_FALSE(out.contains("vitrine_name"));
    EXPECT_EQ(rule.replySummary(false), "Pack: Summer");
}

TEST(KeywordRuleModel, FlagsReadStrictly)
{
    struct Case
    {
        const char* json;
        bool enabled;
        bool follow;
    };
    // Only a real JSON boolean changes a flag. Null, the string "false" and the number 0 all leave
    // enabled at its default of true, and "true" or 1 leaves requireFollow at false.
    const Case cases[] = {
        {R"({})", true, false},
        {R"({"enabled": null, "require_follow": null})", true, false},
        {R"({"enabled": "false", "require_follow": "true"})", true, false},
        {R"({"enabled": false, "require_follow": true})", false, true},
        {R"({"enabled": 0, "require_follow": 1})", true, false},
    };
    for (const Case& c : cases) {
        const InstagramKeywordRuleDraft rule = read(c.json);
        EXPECT_EQ(rule.enabled, c.enabled) << c.json;
        EXPECT_EQ(rule.requireFollow, c.follow) << c.json;
    }
}

TEST(KeywordRuleModel, QuickRepliesAndMediaItemsRead)
{
    const InstagramKeywordRuleDraft rule =
        read(R"({"quick_replies": [{"title": "سفارش"}, {"payload": "x"}, "no", {"label": "L", "payload": "P"}],
                 "media_items": [{"url": "/m/1.jpg"}, 5, {"type": "image", "url": "u", "filename": ""}],
                 "media_ids": [" 17 ", "", 18]})");
    // Two of the four entries survive. "title" stands in for a missing "label", an entry with
    // neither is dropped, and so is the bare string.
    ASSERT_EQ(rule.quickReplies.size(), 2);
    EXPECT_EQ(rule.quickReplies[0], (InstagramQuickReply{QStringLiteral("سفارش"), QString()}));
    EXPECT_EQ(rule.quickReplies[1], (InstagramQuickReply{QStringLiteral("L"), QStringLiteral("P")}));
    ASSERT_EQ(rule.mediaItems.size(), 2);
    // An item without a type becomes "file", and the number 5 in the array is skipped.
    EXPECT_EQ(rule.mediaItems[0].type, "file");
    EXPECT_EQ(rule.mediaItems[0].url, "/m/1.jpg");
    // Ids are trimmed, the empty one is dropped, and the number 18 is turned into text.
    EXPECT_EQ(rule.mediaIds, (QStringList{"17", "18"}));
    const Json out = rule.toJson();
    EXPECT_FALSE(out["media_items"][1].contains("filename"));
    EXPECT_EQ(out["media_items"][1]["type"], "image");
}

TEST(KeywordRuleModel, TextRuleWritesNullsAndOmitsEmptyLists)
{
    InstagramKeywordRuleDraft rule;
    rule.id = QStringLiteral("kw_1");
    rule.keyword = QStringLiteral("price");
    rule.customText = QStringLiteral("   ");
    rule.followRequiredText = QStringLiteral("  follow us ");
    const Json out = rule.toJson();
    // The whole dump is compared, so key order counts too. Blank custom text becomes null, the
    // follow text is trimmed, and empty lists have no key at all.
    EXPECT_EQ(out.dump(), R"({"id":"kw_1","keyword":"price","product_id":null,"vitrine_id":null,"custom_text":null,"enabled":true,)"
                          R"("require_follow":false,"follow_required_text":"follow us"})");
}

TEST(KeywordRuleModel, ProductReplyWritesOneProduct)
{
    InstagramKeywordRuleDraft rule;
    rule.replyType = InstagramReplyType::product;
    rule.productIds = {5, 6};
    Json out = rule.toJson();
    // With no productId set, the first of the listed ids is written, here 5 out of {5, 6}.
    EXPECT_EQ(out["product_id"], 5);
    EXPECT_EQ(out["product_ids"], Json::array({5}));
    rule.productId = 9;
    out = rule.toJson();
    // An explicit productId wins over the list, so 9 is written although productIds still holds 5
    // and 6.
    EXPECT_EQ(out["product_ids"], Json::array({9}));
    // A one-product showcase is stored like a product reply and reads back as one.
    InstagramKeywordRuleDraft showcase;
    showcase.replyType = InstagramReplyType::vitrine;
    showcase.productIds = {3};
    EXPECT_EQ(InstagramKeywordRuleDraft::fromJson(showcase.toJson()).replyType, InstagramReplyType::product);
}

TEST(KeywordRuleModel, RoundTripKeepsEverythingSent)
{
    const InstagramKeywordRuleDraft rule =
        read(R"({"id": "kw_9", "keyword": "Shoe", "product_ids": [1, 2, 3], "custom_text": "hi", "enabled": false,
                 "require_follow": true, "follow_required_text": "f", "media_items": [{"type": "audio", "url": "/a.ogg", "filename": "voice.ogg"}],
                 "quick_replies": [{"label": "سفارش", "payload": "سفارش"}], "media_ids": ["1"]})");
    // Uses the model's own equality, so a field that reads but is not written again, or the
    // reverse, shows up here.
    EXPECT_EQ(InstagramKeywordRuleDraft::fromJson(rule.toJson()), rule);
}

TEST(KeywordRuleModel, Summaries)
{
    InstagramKeywordRuleDraft rule;
    rule.replyType = InstagramReplyType::vitrine;
    rule.productIds = {1};
    // A single product gives the bare word; the count appears with three.
    EXPECT_EQ(rule.replySummary(false), "Showcase");
    EXPECT_EQ(rule.replySummary(true), "ویترین");
    rule.productIds = {1, 2, 3};
    EXPECT_EQ(rule.replySummary(false), "Showcase: 3 products");
    rule.replyType = InstagramReplyType::product;
    rule.productId = 12;
    // The product summary goes by productId, not by the three ids still in the list, and a name
    // replaces the number once there is one.
    EXPECT_EQ(rule.replySummary(false), "Product #12");
    rule.productName = QStringLiteral("Vase");
    EXPECT_EQ(rule.replySummary(true), "محصول: Vase");
    rule.replyType = InstagramReplyType::text;
    EXPECT_EQ(rule.replySummary(false), "No content");
    rule.customText = QStringLiteral("x");
    EXPECT_EQ(rule.replySummary(false), "Text");
}

TEST(KeywordRuleModel, KnownQuickReplyPayloads)
{
    const QStringList others{QStringLiteral("Price")};
    // This payload is not in others, so it matches a built-in one after trimming.
    EXPECT_TRUE(isKnownQuickReplyPayload(QStringLiteral("  سفارش "), others));
    EXPECT_FALSE(isKnownQuickReplyPayload(QStringLiteral("سفارش جدید"), others));
    EXPECT_FALSE(isKnownQuickReplyPayload(QStringLiteral("   "), others));
    // Matching ignores case and outer spaces but needs the whole text: " price " fits "Price",
    // "priced" does not.
    EXPECT_TRUE(isKnownQuickReplyPayload(QStringLiteral(" price "), others));
    EXPECT_FALSE(isKnownQuickReplyPayload(QStringLiteral("priced"), others));
}

TEST(KeywordRuleModel, DuplicateKeywords)
{
    const auto rules = [](QStringList keywords) {
        QList<InstagramKeywordRuleDraft> out;
        for (const QString& k : keywords) {
            InstagramKeywordRuleDraft r;
            r.keyword = k;
            out << r;
        }
        return out;
    };
    // Blank keywords do not conflict with one another, so two unfinished rules are allowed.
    EXPECT_FALSE(hasKeywordConflicts(rules({"", " ", "a"})));
    // Keywords are compared trimmed and without regard to case, while "price" and "prices" stay
    // distinct.
    EXPECT_TRUE(hasKeywordConflicts(rules({"Price", " price "})));
    EXPECT_FALSE(hasKeywordConflicts(rules({"price", "prices"})));
}

TEST(KeywordRuleModel, NewIdsCarryThePrefixAndPlace)
{
    EXPECT_TRUE(InstagramKeywordRuleDraft::empty().id.startsWith(QStringLiteral("kw_")));
    // The number passed to newId ends the id, which keeps ids made for different places apart.
    EXPECT_TRUE(InstagramKeywordRuleDraft::newId(2).endsWith(QStringLiteral("_2")));
}

} // namespace
} // namespace orvanta
