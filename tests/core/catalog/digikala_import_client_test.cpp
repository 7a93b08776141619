/*
 * Pins how Digikala products become import drafts and search hits, and what the client reports
 * when a request fails. Amounts arrive in rial and leave in toman, rounded to whole units.
 * mapProductDetail gathers the variants by colour and size, keeps one for each combination, then
 * lists the attributes: colour, size, and after them the specifications. Those steps are static
 * and run here on samples or handmade Json. The fixture's tests send search and fetchProduct to
 * primary and check both the result and the requests it recorded.
 */
#include "core/catalog/digikala_import_client.h"
#include "core/l10n/app_formatters.h"
#include "import_fixture.h"

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;
using devserver::Reply;

namespace {

// The names the mapper gives its two variation attributes. The tests use them for variant pairs
// and for attributes alike, since the two have to match.
const QString kColour = QStringLiteral("رنگ");
const QString kSize = QStringLiteral("سایز");

// Keeps just the names, in order, so that one comparison shows what was dropped and where the rest
// went.
QStringList namesOf(const QList<ProductImportAttribute>& attributes)
{
    QStringList names;
    for (const auto& attribute : attributes)
        names << attribute.name;
    return names;
}

// The pointer leads into the draft's own list: it is good only while that draft lives and its
// attributes stay unchanged, so don't pass a temporary draft and keep the result. The first match
// is returned, or null when no attribute has the name.
const ProductImportAttribute* attributeNamed(const ProductImportDraft& draft, const QString& name)
{
    for (const auto& attribute : draft.attributes) {
        if (attribute.name == name)
            return &attribute;
    }
    return nullptr;
}

// A null colour or size leaves that field out, which is how a variant without it is made. A colour
// is an object with a title, a size plain text. The price is always set; an empty object there
// makes an unpriced variant.
Json variant(const char* colour, const char* size, Json price)
{
    Json v = Json::object();
    if (colour)
        v["color"] = Json{{"title", colour}};
    if (size)
        v["size"] = size;
    v["price"] = std::move(price);
    return v;
}

TEST(DigikalaImportClientTest, ProductIdsComeFromDkpCodesLinksAndDigits)
{
    struct Case
    {
        QString input;
        std::optional<qint64> id;
    };
    // A "dkp" code may be followed by a dash, an underscore, a slash or nothing, in either case,
    // and may sit inside a link. Without the code the trimmed text must be digits throughout, so
    // "12a" gives none. The last row is too large for a qint64, whose limit is about 9.2 times 10
    // to the 18th, and gives none instead of a wrapped number.
    const Case cases[] = {
        {QStringLiteral("dkp-123"), 123},
        {QStringLiteral("DKP_123"), 123},
        {QStringLiteral("dkp/77"), 77},
        {QStringLiteral("dkp9"), 9},
        {QStringLiteral("https://www.digikala.com/product/dkp-123/گلدان-سرامیکی/"), 123},
        {QStringLiteral("  123  "), 123},
        {QStringLiteral("۴۵۶"), 456},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("12a"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("99999999999999999999999"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(DigikalaImportClient::parseProductId(c.input), c.id);
    }
}

TEST(DigikalaImportClientTest, RialBecomesTomanByTenHalvesAwayFromZero)
{
    EXPECT_EQ(DigikalaImportClient::digikalaRialToToman(45000), 4500);
    EXPECT_EQ(DigikalaImportClient::digikalaRialToToman(45005), 4501);
    EXPECT_EQ(DigikalaImportClient::digikalaRialToToman(45004), 4500);
    EXPECT_EQ(DigikalaImportClient::digikalaRialToToman(0), 0);
    // No amount stays no amount; turning it into 0 would make an unpriced product look free.
    EXPECT_EQ(DigikalaImportClient::digikalaRialToToman(std::nullopt), std::nullopt);
}

TEST(DigikalaImportClientTest, TheVariableSampleKeepsTheCheaperDuplicateInPlace)
{
    const ProductImportDraft draft = DigikalaImportClient::mapProductDetail(sampleProduct("digikala", "id", 3120041));
    EXPECT_EQ(draft.type, "variable");
    EXPECT_EQ(draft.name, QStringLiteral("گلدان سرامیکی لعاب‌دار دست‌ساز"));
    EXPECT_EQ(draft.sourceLabel, QStringLiteral("دیجی‌کالا"));
    // The prices are on the variants, so the draft itself has none.
    EXPECT_FALSE(draft.price);
    EXPECT_FALSE(draft.sku);
    // Three combinations: the cheaper turquoise small took the first's place,
    // the dearer second lapis small did not replace the first.
    ASSERT_EQ(draft.variants.size(), 3);
    // The colour pair comes before the size pair. The whole list is compared, so a change of that
    // order fails here.
    EXPECT_EQ(draft.variants[0].attributes, (QList<QPair<QString, QString>>{{kColour, QStringLiteral("فیروزه‌ای")}, {kSize, QStringLiteral("کوچک")}}));
    EXPECT_EQ(draft.variants[0].price, 1190000);
    EXPECT_EQ(draft.variants[0].compareAtPrice, 1400000);
    EXPECT_EQ(draft.variants[1].price, 1890000);
    EXPECT_EQ(draft.variants[1].compareAtPrice, std::nullopt); // an rrp of 0
    EXPECT_EQ(draft.variants[2].price, 1280000);
    // Out of stock is no reason to drop a variant; it stays with a stock of 0.
    EXPECT_EQ(draft.variants[2].stock, 0);
    // A colour no variant carries is still an option; specifications follow,
    // the one named like the colour attribute and a repeated name dropped.
    EXPECT_EQ(namesOf(draft.attributes), (QStringList{kColour, kSize, QStringLiteral("جنس"), QStringLiteral("ارتفاع"),
                                                      QStringLiteral("کشور سازنده")}));
    EXPECT_EQ(attributeNamed(draft, kColour)->options,
              (QStringList{QStringLiteral("فیروزه‌ای"), QStringLiteral("لاجوردی"), QStringLiteral("کرم")}));
    // The colour attribute spans the variants and is marked so; a specification only describes the
    // product and is not.
    EXPECT_TRUE(attributeNamed(draft, kColour)->usedForVariations);
    EXPECT_FALSE(attributeNamed(draft, QStringLiteral("جنس"))->usedForVariations);
    // One specification can hold several values, and each becomes an option of the same attribute.
    EXPECT_EQ(attributeNamed(draft, QStringLiteral("جنس"))->options, (QStringList{QStringLiteral("سرامیک"), QStringLiteral("لعاب")}));
    EXPECT_EQ(draft.imageUrls, (QStringList{QStringLiteral("http://img.test/storage/products/vase-11.png"),
                                            QStringLiteral("http://img.test/storage/products/vase-12.png"),
                                            QStringLiteral("http://img.test/storage/products/vase-13.png")}));
    // The space a tag left after a line break stays, as the HTML text rules say.
    EXPECT_EQ(draft.description, QStringLiteral("گلدانی از سفال مرغوب با لعاب فیروزه‌ای و کف نمدی.\n مناسب گل‌های آپارتمانی & خشک.\n\n"
                                                "پخت در کوره ۹۰۰ درجه\n\nبسته‌بندی ضدضربه"));
}

TEST(DigikalaImportClientTest, SimpleProductsTakeTheirPriceAndOneColour)
{
    const ProductImportDraft bowl = DigikalaImportClient::mapProductDetail(sampleProduct("digikala", "id", 3120077));
    EXPECT_EQ(bowl.type, "simple");
    // 4,500,005 / 10 is 450,000.5, and the half goes up.
    EXPECT_EQ(bowl.price, 450001); // 4,500,005 rial
    EXPECT_EQ(bowl.compareAtPrice, 520000);
    // More specifications may follow; only the first two entries are looked at, so a lower bound
    // is enough to index them.
    ASSERT_GE(bowl.attributes.size(), 2);
    // A single colour gives no choice, so it is kept as a plain attribute with the flag false.
    EXPECT_EQ(bowl.attributes[0], (ProductImportAttribute{kColour, {QStringLiteral("سفید")}, false}));
    EXPECT_EQ(bowl.attributes[1].name, QStringLiteral("قطر"));
    EXPECT_TRUE(bowl.variants.isEmpty());

    // Text amounts read as numbers; a review given as text is the description.
    const ProductImportDraft lamp = DigikalaImportClient::mapProductDetail(sampleProduct("digikala", "id", 3120105));
    // This sample gives its amounts as text, and they go through the same division by ten.
    EXPECT_EQ(lamp.price, 765000);
    EXPECT_EQ(lamp.compareAtPrice, 810000);
    const ProductImportDraft frame = DigikalaImportClient::mapProductDetail(sampleProduct("digikala", "id", 3120090));
    EXPECT_EQ(frame.description, QStringLiteral("قاب چوب گردو با شیشهٔ ضدبازتاب"));
}

TEST(DigikalaImportClientTest, EdgesOfTheMapping)
{
    struct Case
    {
        const char* name;
        Json product;
        // Each row looks at different fields of the draft, so it brings its own check instead of a
        // fixed set of expected values.
        std::function<void(const ProductImportDraft&)> check;
    };
    // 10,000 rial, which the checks below expect back as 1000.
    const Json cheap{{"selling_price", 10000}};
    const Case cases[] = {
        {"two colours without variants come back simple at the default price, the colours no longer spanning",
         Json{{"title_fa", "x"},
              {"colors", Json::array({Json{{"title", "قرمز"}}, Json{{"name", "آبی"}}})},
              {"default_variant", Json{{"price", Json{{"selling_price", 50000}}}}}},
         [](const ProductImportDraft& d) {
             EXPECT_EQ(d.type, "simple");
             EXPECT_EQ(d.price, 5000);
             // An ASSERT leaves only the function it stands in. Here that is the lambda, so a
             // failure skips the rest of this row and the later rows still run.
             ASSERT_EQ(d.attributes.size(), 1);
             // One colour is named by "title" and the other by "name", and both are read. The flag
             // is false because a simple product has no variants to span.
             EXPECT_EQ(d.attributes[0], (ProductImportAttribute{kColour, {QStringLiteral("قرمز"), QStringLiteral("آبی")}, false}));
         }},
        {"equal prices keep the first; a priced variant replaces an unpriced one",
         Json{{"variants", Json::array({variant("قرمز", "L", Json{{"selling_price", 20000}}),
                                        variant("قرمز", "L", Json{{"selling_price", 20000}, {"rrp_price", 90000}}),
                                        variant("آبی", "L", Json::object()), variant("آبی", "L", cheap)})}},
         [](const ProductImportDraft& d) {
             ASSERT_EQ(d.variants.size(), 2);
             // Both red variants cost 20,000 rial, and only the second has a list price of 90,000.
             // An empty compare price therefore shows that the first was kept.
             EXPECT_EQ(d.variants[0].compareAtPrice, std::nullopt);
             // The blue variant without a price came first, and the one at 10,000 rial took its
             // place: a known price wins over none.
             EXPECT_EQ(d.variants[1].price, 1000);
             EXPECT_EQ(d.name, QStringLiteral("محصول"));
         }},
        {"a selling price of 0 is the price 0, no price object is none",
         Json{{"title_en", " Lamp "}, {"default_variant", Json{{"price", Json{{"selling_price", 0}, {"rrp_price", "0"}}}}}},
         [](const ProductImportDraft& d) {
             // Without a Persian title the English one is used, with the blanks around it removed.
             EXPECT_EQ(d.name, QStringLiteral("Lamp"));
             EXPECT_EQ(d.price, 0);
             // A list price of "0" means there is none, while the selling price of 0 above is kept
             // as a real amount.
             EXPECT_EQ(d.compareAtPrice, std::nullopt);
         }},
        {"the first variant's price stands in for a missing default",
         Json{{"variants", Json::array({variant(nullptr, nullptr, Json{{"price", 70000}})})}},
         [](const ProductImportDraft& d) { EXPECT_EQ(d.price, 7000); }},
        {"variants that carry neither colour nor size make no variable product",
         Json{{"variants", Json::array({variant(nullptr, nullptr, cheap), variant(nullptr, nullptr, cheap)})},
              {"default_variant", Json{{"price", cheap}}}},
         [](const ProductImportDraft& d) {
             // Neither variant has anything to choose by, so no combination is formed and the
             // default variant's price is used.
             EXPECT_EQ(d.type, "simple");
             EXPECT_EQ(d.price, 1000);
         }},
        {"wrong types read as absent",
         Json{{"title_fa", 42}, {"images", "nope"}, {"colors", Json{{"a", 1}}}, {"variants", Json{{"b", 2}}},
              {"specifications", Json::array({1, Json{{"attributes", "x"}}})}},
         [](const ProductImportDraft& d) {
             // The title is the exception in this row: a number can be shown as text, so 42 is
             // kept and the default name is not used.
             EXPECT_EQ(d.name, QStringLiteral("42"));
             EXPECT_EQ(d.type, "simple");
             // The colours and variants are objects where lists are expected, and the
             // specifications hold no readable attributes. They add nothing, and the mapping goes
             // on without an error.
             EXPECT_TRUE(d.attributes.isEmpty());
             EXPECT_TRUE(d.imageUrls.isEmpty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(DigikalaImportClient::mapProductDetail(c.product));
    }
}

class DigikalaSearchTest : public ImportTest
{
protected:
    // Builds a new client for each call, over the http that leads to the fixture's primary.
    DigikalaImportClient client() const { return DigikalaImportClient(http); }
};

TEST_F(DigikalaSearchTest, WordsSearchAndADkpCodeFetchesTheProduct)
{
    const QList<ProductImportSearchHit> hits = run(client().search(QStringLiteral("  گلدان ")));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].id, QStringLiteral("3120041"));
    EXPECT_EQ(hits[0].priceLabel, AppFormatters::money(qint64(1250000)));
    // Only the end of the address is compared, so the test does not depend on the host before it.
    EXPECT_TRUE(hits[0].imageUrl->endsWith(QStringLiteral("/storage/products/vase-11.png")));
    const auto searches = primary->requestsTo("/market/digikala/v1/search/");
    ASSERT_EQ(searches.size(), 1u);
    // The blanks around the word are gone before it is sent.
    EXPECT_EQ(searches[0].queryValue("q"), "گلدان");
    EXPECT_EQ(searches[0].queryValue("page"), "1");

    // The code inside the link gives the id 3120077, so the product's own address is asked and the
    // search address is not.
    const QList<ProductImportSearchHit> direct = run(client().search(QStringLiteral("https://www.digikala.com/product/dkp-3120077/")));
    ASSERT_EQ(direct.size(), 1);
    EXPECT_EQ(direct[0].id, QStringLiteral("3120077"));
    EXPECT_EQ(direct[0].title, QStringLiteral("کاسه سفالی نقش‌دار"));
    // The hit shows the rounded amount from the simple product test: a fetched product is
    // converted in the same way.
    EXPECT_EQ(direct[0].priceLabel, AppFormatters::money(qint64(450001)));
    EXPECT_FALSE(direct[0].subtitle);
    EXPECT_EQ(primary->requestsTo("/market/digikala/v2/product/3120077/").size(), 1u);

    // "DKP-" in capitals has an id but no "dkp": its words are searched.
    EXPECT_TRUE(run(client().search(QStringLiteral("DKP-123"))).isEmpty());
    // The count goes from 1 to 2 with this search; the link before it added none.
    EXPECT_EQ(primary->requestsTo("/market/digikala/v1/search/").size(), 2u);
}

TEST_F(DigikalaSearchTest, FailuresAreTheImportersOwn)
{
    // Blank input gets a message that asks for words, and not an empty result.
    EXPECT_EQ(importFailure(client().search(QStringLiteral("   "))), QStringLiteral("عبارت جستجو را وارد کنید."));
    EXPECT_EQ(importFailure(client().fetchProduct(404)), QStringLiteral("دریافت اطلاعات از دیجی‌کالا ناموفق بود (404)."));
    // The request succeeds, but "product" is text where an object is needed, so the outcome is
    // "not found" and not a failed request.
    primary->script("GET", "/market/digikala/v2/product/5/", Reply::json(Json{{"data", Json{{"product", "x"}}}}), 1);
    EXPECT_EQ(importFailure(client().fetchProduct(5)), QStringLiteral("محصول در دیجی‌کالا پیدا نشد."));
    EXPECT_EQ(importFailure(client().search(QStringLiteral("fail-429"))),
              QStringLiteral("دیجی‌کالا موقتاً درخواست را محدود کرده است. کمی بعد دوباره امتحان کنید."));
    // An answer that was read but has the wrong form, and one that could not be read at all, have
    // separate messages here and on the next line.
    EXPECT_EQ(importFailure(client().search(QStringLiteral("fail-list"))), QStringLiteral("پاسخ دیجی‌کالا نامعتبر بود."));
    EXPECT_EQ(importFailure(client().search(QStringLiteral("fail-bytes"))), QStringLiteral("پاسخ دیجی‌کالا قابل خواندن نبود."));
    // A search answer without products is no hits.
    primary->script("GET", "/market/digikala/v1/search/", Reply::json(Json{{"data", nullptr}}), 1);
    // A search may find nothing, so null data gives an empty list, whereas a fetch without its
    // product is a failure.
    EXPECT_TRUE(run(client().search(QStringLiteral("هر"))).isEmpty());
}

} // namespace
