/*
 * Pins how Basalam products become import drafts and search hits, and which requests are sent for
 * them. The parsers and mappers are static and are called directly, on samples or on Json written
 * in the test. The tests on the fixture go through http to primary, which answers and keeps the
 * requests for checking. search first looks for a product id in its input: with one it fetches
 * that product and returns it as a single hit, without one it searches for the words. In a mapped
 * product the usable variations decide between a variable draft, priced by variant, and a simple
 * one with its own price.
 */
#include "core/catalog/basalam_import_client.h"
#include "core/l10n/app_formatters.h"
#include "import_fixture.h"

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;
using devserver::Reply;

namespace {

using VariantPairs = QList<QPair<QString, QString>>;

// Without a price the field is left out altogether, so the record has no "price" key and not one
// that holds null.
Json variation(Json properties, Json price = nullptr)
{
    Json v{{"properties", std::move(properties)}};
    if (!price.is_null())
        v["price"] = std::move(price);
    return v;
}

// A list with one property in nested form: the name is under property.title and the option under
// value.title.
Json colour(const char* value)
{
    return Json::array({Json{{"property", Json{{"title", "رنگ"}}}, {"value", Json{{"title", value}}}}});
}

TEST(BasalamImportClientTest, ProductIdsComeFromDigitsAndProductPaths)
{
    struct Case
    {
        QString input;
        std::optional<qint64> id;
    };
    // Persian digits count as digits, so "۱۲" is 12. In a link the number must follow a "product"
    // or "products" step, in either case and with or without a scheme. The host is not looked at,
    // which is why the link to another site still gives 4, while the vendor page has no such step
    // and gives none.
    const Case cases[] = {
        {QStringLiteral("12345"), 12345},
        {QStringLiteral("۱۲"), 12},
        {QStringLiteral("https://basalam.com/product/987/some-name"), 987},
        {QStringLiteral("https://basalam.com/v/products/55"), 55},
        {QStringLiteral("basalam.com/PRODUCT/7"), 7},
        {QStringLiteral("https://elsewhere.example/product/4"), 4},
        {QStringLiteral("https://basalam.com/vendor/shop"), std::nullopt},
        {QStringLiteral("روسری"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(BasalamImportClient::parseProductId(c.input), c.id);
    }
}

TEST(BasalamImportClientTest, TheSampleWithVariationsIsAVariableProduct)
{
    const ProductImportDraft draft = BasalamImportClient::mapProductDetail(sampleProduct("basalam", "id", 84512));
    EXPECT_EQ(draft.type, "variable");
    EXPECT_EQ(draft.name, QStringLiteral("روسری ابریشمی دست‌دوز"));
    EXPECT_EQ(draft.sourceLabel, QStringLiteral("باسلام"));
    EXPECT_EQ(draft.description, QStringLiteral("ابریشم طبیعی\n چاپ دستی با رنگ گیاهی"));
    // A variable draft has no price of its own; the amounts are on its variants.
    EXPECT_FALSE(draft.price);
    EXPECT_EQ(draft.imageUrls, (QStringList{QStringLiteral("http://img.test/storage/products/scarf-31.png"),
                                            QStringLiteral("http://img.test/storage/products/scarf-32.png")}));
    // The fourth variation has no named property: skipped.
    ASSERT_EQ(draft.variants.size(), 3);
    const QString red = QStringLiteral("قرمز");
    EXPECT_EQ(draft.variants[0].attributes, (VariantPairs{{QStringLiteral("رنگ"), red}, {QStringLiteral("سایز"), QStringLiteral("۹۰×۹۰")}}));
    EXPECT_EQ(draft.variants[0].price, 690000);
    EXPECT_EQ(draft.variants[0].compareAtPrice, 790000);
    EXPECT_EQ(draft.variants[0].stock, 4);
    EXPECT_EQ(draft.variants[1].price, 720000);
    EXPECT_EQ(draft.variants[1].stock, 2);
    // The optional has to hold 0, since an empty one would not compare equal to it.
    EXPECT_EQ(draft.variants[2].price, 0);
    EXPECT_EQ(draft.variants[2].stock, 0);
    // Attributes that tell the variants apart come first and carry true, with their options in the
    // order first met. The descriptive ones follow with false. The size is asserted because the
    // lines below index into the list.
    ASSERT_EQ(draft.attributes.size(), 4);
    EXPECT_EQ(draft.attributes[0], (ProductImportAttribute{QStringLiteral("رنگ"), {red, QStringLiteral("آبی")}, true}));
    EXPECT_EQ(draft.attributes[1], (ProductImportAttribute{QStringLiteral("سایز"), {QStringLiteral("۹۰×۹۰"), QStringLiteral("۱۴۰×۱۴۰")}, true}));
    EXPECT_EQ(draft.attributes[2], (ProductImportAttribute{QStringLiteral("جنس"), {QStringLiteral("ابریشم")}, false}));
    EXPECT_EQ(draft.attributes[3], (ProductImportAttribute{QStringLiteral("کشور سازنده"), {QStringLiteral("ایران")}, false}));
}

TEST(BasalamImportClientTest, OneVariationIsSimpleAndComparePricesComeFromAbove)
{
    const ProductImportDraft cup = BasalamImportClient::mapProductDetail(sampleProduct("basalam", "id", 84513));
    EXPECT_EQ(cup.type, "simple");
    // A single variation adds no choice for the buyer, so its product is simple: the price is on
    // the draft and the variant list stays empty.
    EXPECT_EQ(cup.price, 185000);
    EXPECT_EQ(cup.compareAtPrice, 220000); // the discount's original price
    EXPECT_TRUE(cup.variants.isEmpty());
    EXPECT_EQ(cup.attributes, (QList<ProductImportAttribute>{{QStringLiteral("حجم"), {QStringLiteral("۲۰۰ میلی‌لیتر")}, false}}));

    struct Case
    {
        const char* name;
        Json record;
        std::optional<qint64> price;
        std::optional<qint64> compare;
    };
    // Amounts are rounded to whole units, so 100.4 gives 100 and 120.6 gives 121. A compare price
    // counts only when it is above the price. In the third row the discount's primary price of 90
    // is taken first and fails against 100; the original price of 200 is then not tried.
    const Case cases[] = {
        {"a primary price equal to the price is none", Json{{"price", 950000}, {"primary_price", 950000}}, 950000, std::nullopt},
        {"a higher primary price", Json{{"price", 100.4}, {"primary_price", 120.6}}, 100, 121},
        {"the discount's primary price is the only one looked at",
         Json{{"price", 100}, {"discount", Json{{"primary_price", 90}, {"original_price", 200}}}}, 100, std::nullopt},
        {"the discount's original price", Json{{"price", 100}, {"discount", Json{{"original_price", 200}}}}, 100, 200},
        {"text counts for the price, not for the compare price", Json{{"price", "100"}, {"primary_price", "300"}}, 100, std::nullopt},
        {"a price of 0 is none, and so no compare price", Json{{"price", 0}, {"primary_price", 300}}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both parsers get the same record, because the compare price depends on the price: once a
        // price of 0 is read as none, the 300 beside it has nothing to be compared with.
        EXPECT_EQ(BasalamImportClient::parsePrice(c.record), c.price);
        EXPECT_EQ(BasalamImportClient::parseComparePrice(c.record), c.compare);
    }
}

TEST(BasalamImportClientTest, VariationEdges)
{
    // Red, blue and red again: three variants, two options.
    const ProductImportDraft three = BasalamImportClient::mapProductDetail(
        Json{{"title", "x"}, {"variations", Json::array({variation(colour("قرمز"), 10), variation(colour("آبی"), 20), variation(colour("قرمز"), 30)})}});
    EXPECT_EQ(three.variants.size(), 3);
    // The options are made unique but the variants are not, so the second red still has its own
    // variant at 30.
    EXPECT_EQ(three.attributes[0].options, (QStringList{QStringLiteral("قرمز"), QStringLiteral("آبی")}));

    // Every variation skipped: simple at the product's price, the name kept as it is.
    const Json unnamed = Json::array({Json{{"property", Json{{"title", ""}}}, {"value", "a"}}});
    // The first variation names its property with an empty title and the second has no property at
    // all. Neither gives an attribute pair, so two variations end as no variants and the draft
    // takes the record's 5000.
    const ProductImportDraft skipped = BasalamImportClient::mapProductDetail(
        Json{{"title", ""}, {"price", 5000}, {"variations", Json::array({variation(unnamed), variation(Json::array({Json{{"value", "b"}}}))})}});
    EXPECT_EQ(skipped.type, "simple");
    EXPECT_EQ(skipped.price, 5000);
    EXPECT_EQ(skipped.name, QString());

    // With at most one variation an empty title becomes the default name.
    EXPECT_EQ(BasalamImportClient::mapProductDetail(Json{{"title", ""}}).name, QStringLiteral("محصول"));
    EXPECT_EQ(BasalamImportClient::mapProductDetail(Json{{"id", 1}}).name, QStringLiteral("محصول"));
}

TEST(BasalamImportClientTest, SearchHitsCarryTheVendor)
{
    const ProductImportSearchHit hit = BasalamImportClient::mapSearchHit(
        Json{{"id", 84515}, {"title", "کیف"}, {"photo", Json{{"sm", "https://cdn/x.png"}}}, {"price", 240000}, {"vendor", Json{{"title", "دوخت مهر"}}}});
    // The numeric id is turned into text, the form in which hits carry it.
    EXPECT_EQ(hit.id, QStringLiteral("84515"));
    EXPECT_EQ(hit.imageUrl, QStringLiteral("https://cdn/x.png"));
    EXPECT_EQ(hit.priceLabel, AppFormatters::money(qint64(240000)));
    EXPECT_EQ(hit.subtitle, QStringLiteral("دوخت مهر"));
    // A vendor that is text has no title to read, and an ftp address is not taken as an image.
    // Both fields stay empty and the hit is still returned, with the default title.
    const ProductImportSearchHit bare = BasalamImportClient::mapSearchHit(Json{{"vendor", "x"}, {"photo", "ftp://x"}});
    EXPECT_EQ(bare.title, QStringLiteral("محصول"));
    EXPECT_FALSE(bare.imageUrl);
    EXPECT_FALSE(bare.subtitle);
}

class BasalamSearchTest : public ImportTest
{
protected:
    // Gives a new client for each call over the fixture's http. The requests recorded by primary
    // still add up within a test, so the counts below depend on the order of the calls.
    BasalamImportClient client() const { return BasalamImportClient(http); }
};

TEST_F(BasalamSearchTest, WordsSearchOnePageAndALinkFetchesItsProduct)
{
    const auto hits = run(client().search(QStringLiteral("دست")));
    ASSERT_EQ(hits.size(), 4);
    EXPECT_EQ(hits[0].id, QStringLiteral("84512"));
    EXPECT_EQ(hits[0].subtitle, QStringLiteral("غرفهٔ نقش ابریشم"));
    // One search sends one request: the first page, with a size of 20.
    const auto search = primary->requestsTo("/market/basalam/v1/products");
    ASSERT_EQ(search.size(), 1u);
    EXPECT_EQ(search[0].queryValue("query"), "دست");
    EXPECT_EQ(search[0].queryValue("page"), "1");
    EXPECT_EQ(search[0].queryValue("size"), "20");

    // The link holds the id 84513, so the product is fetched and mapped to one hit, priced from
    // its own record.
    const auto linked = run(client().search(QStringLiteral("https://basalam.com/product/84513")));
    ASSERT_EQ(linked.size(), 1);
    EXPECT_EQ(linked[0].title, QStringLiteral("فنجان سفالی دست‌ساز"));
    EXPECT_EQ(linked[0].priceLabel, AppFormatters::money(qint64(185000)));
    EXPECT_EQ(primary->requestsTo("/market/basalam/v1/products/84513").size(), 1u);

    // A direct fetch that fails is reported, with no text search after it.
    EXPECT_EQ(importFailure(client().search(QStringLiteral("99"))), QStringLiteral("دریافت اطلاعات از باسلام ناموفق بود (404)."));
    // Still the one request from the first search. The fetches of 84513 and 99 went to longer
    // paths and are not counted here.
    EXPECT_EQ(primary->requestsTo("/market/basalam/v1/products").size(), 1u);
}

TEST_F(BasalamSearchTest, AProductWithoutIdOrTitleIsNotFound)
{
    // The answer arrives and is valid Json, but with a null id and no title there is no product to
    // import. That gives the "not found" message and not the one for a failed request.
    primary->script("GET", "/market/basalam/v1/products/3", Reply::json(Json{{"id", nullptr}, {"price", 5}}), 1);
    EXPECT_EQ(importFailure(client().fetchProduct(3)), QStringLiteral("محصول در باسلام پیدا نشد."));
    EXPECT_EQ(importFailure(client().search(QStringLiteral("fail-429"))),
              QStringLiteral("باسلام موقتاً درخواست را محدود کرده است. کمی بعد دوباره امتحان کنید."));
    const auto sent = primary->requestsTo("/market/basalam/v1/products/3");
    ASSERT_EQ(sent.size(), 1u);
    // The request has to carry the configured web origin in its header; comparing with AppConfig
    // keeps the address in one place.
    EXPECT_EQ(sent[0].header("origin"), AppConfig::importOrigins().basalamWeb.toStdString());
}

} // namespace
