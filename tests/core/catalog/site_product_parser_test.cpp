/*
 * Checks how markup becomes plain text and how a shop page becomes a product, using pages written
 * as literals. One helper writes a JSON-LD block, another puts it in a document head, and the
 * result goes to the parser. JSON-LD is read first, and meta tags fill in when no block gives a
 * named product. The later tests call the parser's smaller steps directly and then feed it very
 * deep JSON.
 */
#include "core/catalog/html_text.h"
#include "core/catalog/site_product_parser.h"

#include <gtest/gtest.h>

using namespace orvanta;

namespace {

QString page(const QString& head)
{
    return QStringLiteral("<!doctype html><html><head>") + head + QStringLiteral("</head><body><p>x</p></body></html>");
}

// The quote goes around the type attribute only. The JSON is inserted as it stands, so a closing
// script tag inside it would end the block early.
QString ldBlock(const QString& json, const QString& quote = QStringLiteral("\""))
{
    return QStringLiteral("<script type=") + quote + QStringLiteral("application/ld+json") + quote + QStringLiteral(">") + json
           + QStringLiteral("</script>");
}

TEST(HtmlTextTest, TagsEntitiesAndSpacesBecomePlainText)
{
    struct Case
    {
        const char* name;
        std::optional<QString> input;
        QString expected;
    };
    // Some rows fix the order of the steps. Tags go before entities are decoded, or the decoded
    // "a" in angle brackets would be removed as a tag. The ampersand is decoded before the
    // less-than sign, so a doubly escaped sign first becomes a single escape and then the sign. An
    // opening tag leaves a space and a closing division a line break, hence the space before b.
    const Case cases[] = {
        {"none", std::nullopt, QString()},
        {"blank", QStringLiteral(" \n\t "), QString()},
        {"a paragraph with a bold word and a trailing break",
         QStringLiteral("<p>word&nbsp;<b>second</b></p><br>"), QStringLiteral("word second")},
        {"five breaks leave one blank line", QStringLiteral("one<br><br/><BR /><br  ><br>two"), QStringLiteral("one\n\ntwo")},
        {"closing paragraphs and divisions break lines", QStringLiteral("<div>a</DIV><p>b</p >c"), QStringLiteral("a\n b\nc")},
        {"the five entities and the apostrophe", QStringLiteral("&lt;a&gt; &quot;q&quot; &#39;s&#39; &amp;"),
         QStringLiteral("<a> \"q\" 's' &")},
        {"a doubly escaped less-than ends as one", QStringLiteral("&amp;lt;"), QStringLiteral("<")},
        {"other entities stay", QStringLiteral("&copy; &#169; &hellip;"), QStringLiteral("&copy; &#169; &hellip;")},
        {"tabs, form feeds and vertical tabs are spaces; line breaks stay",
         QStringLiteral("a\t\t b\f\x0B c\nd"), QStringLiteral("a b c\nd")},
        {"an attribute holding a greater-than ends the tag there", QStringLiteral("<a title=\"x>y\">z</a>"),
         QStringLiteral("y\">z")},
        {"Persian text keeps its joiners", QStringLiteral("<span>گل‌های</span> خشک"), QStringLiteral("گل‌های خشک")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stripHtml(c.input), c.expected);
    }
}

TEST(SiteProductParserTest, JsonLdProductsAreFoundWhereverTheyStand)
{
    struct Case
    {
        const char* name;
        QString html;
        std::optional<QString> productName;
    };
    // Letter case counts in the value Product but not in the script element or its type attribute.
    // A block that cannot be parsed, or whose product has a blank name, does not stop the search:
    // the next block is tried, and after the blocks the meta title.
    const Case cases[] = {
        {"a graph holding a web page and a product",
         page(ldBlock(QStringLiteral(R"({"@context":"https://schema.org","@graph":[{"@type":"WebPage","name":"صفحه"},{"@type":"Product","name":"گلدان"}]})"))),
         QStringLiteral("گلدان")},
        {"a type list holding Product",
         page(ldBlock(QStringLiteral(R"({"@type":["Thing","Product"],"name":" کاسه "})"), QStringLiteral("'"))), QStringLiteral("کاسه")},
        {"product in small letters is no product, the meta title is",
         page(ldBlock(QStringLiteral(R"({"@type":"product","name":"no"})"))
              + QStringLiteral("<meta property=\"og:title\" content=\"از متا\">")),
         QStringLiteral("از متا")},
        {"a broken block is skipped and the next one read",
         page(ldBlock(QStringLiteral("{\"@type\": \"Product\", name")) + ldBlock(QStringLiteral(R"([{"@type":"Product","name":"دومی"}])"))),
         QStringLiteral("دومی")},
        {"a product without a name gives way to the next block",
         page(ldBlock(QStringLiteral(R"({"@type":"Product","name":"  "})")) + ldBlock(QStringLiteral(R"({"@type":"Product","name":"بعدی"})"))),
         QStringLiteral("بعدی")},
        {"other keys than @graph are not searched",
         page(ldBlock(QStringLiteral(R"({"@type":"ItemPage","mainEntity":{"@type":"Product","name":"x"}})"))), std::nullopt},
        {"the element in capitals with other attributes and a script before it",
         page(QStringLiteral("<script src=\"a.js\"></script><SCRIPT id=\"p\" TYPE='Application/LD+JSON' defer>"
                             "{\"@type\":\"Product\",\"name\":\"کوزه\"}</Script>")),
         QStringLiteral("کوزه")},
        {"a block never closed is no block",
         page(QStringLiteral("<script type=\"application/ld+json\">{\"@type\":\"Product\",\"name\":\"x\"}")), std::nullopt},
        {"nothing at all", page(QStringLiteral("<title>t</title>")), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto product = SiteJsonLdProductParser::parse(c.html);
        EXPECT_EQ(product ? std::optional<QString>(product->name) : std::nullopt, c.productName);
    }
}

TEST(SiteProductParserTest, OffersGivePricesInToman)
{
    struct Case
    {
        const char* name;
        // JSON text placed straight after the offers key, so it must be one complete value.
        QString offers;
        std::optional<double> price;
        std::optional<qint64> compare;
    };
    // 45005 rial is 4500.5 Toman and rounds to 4501. Among the several offers, 300 names no
    // currency and takes IRT from the offer before it; read as rial it would be 30. A compare
    // price needs a highPrice above the lowest price: 900 with 700 counts, 900 with 900 does not,
    // and a spread from 300 to 500 between plain offers gives none.
    const Case cases[] = {
        {"rial is a tenth", QStringLiteral(R"({"priceCurrency":"IRR","price":45005})"), 4501, std::nullopt},
        {"Toman stays", QStringLiteral(R"({"priceCurrency":"IRT","price":"45000"})"), 45000, std::nullopt},
        {"no currency counts as rial", QStringLiteral(R"({"price":45000})"), 4500, std::nullopt},
        {"rial in Persian", QStringLiteral(R"({"priceCurrency":"ریال","price":1000})"), 100, std::nullopt},
        {"an aggregate offer in Toman", QStringLiteral(R"({"@type":"AggregateOffer","priceCurrency":"IRT","lowPrice":900,"highPrice":1200})"),
         900, 1200},
        {"several plain offers: the lowest, no compare price",
         QStringLiteral(R"([{"priceCurrency":"IRT","price":500},{"price":300},{"price":"abc"}])"), 300, std::nullopt},
        {"a currency holds for later offers and nested ones",
         QStringLiteral(R"([{"priceCurrency":"IRT","price":800},{"offers":{"price":700,"highPrice":900}}])"), 700, 900},
        {"a high price not above the low gives none", QStringLiteral(R"({"priceCurrency":"IRT","lowPrice":900,"highPrice":900})"), 900,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto product = SiteJsonLdProductParser::parse(
            page(ldBlock(QStringLiteral(R"({"@type":"Product","name":"p","offers":)") + c.offers + QStringLiteral("}"))));
        // A missing product ends the whole test here, later rows included, because the next lines
        // read through the optional.
        ASSERT_TRUE(product);
        EXPECT_EQ(product->price, c.price);
        EXPECT_EQ(product->compareAtPrice, c.compare);
    }
}

TEST(SiteProductParserTest, AJsonLdProductCarriesItsTextsSkuAndImages)
{
    // There is no sku key, so the trimmed productID is used ahead of mpn. Of the six image entries
    // three survive: plain text, an object with url and one with contentUrl. The relative path,
    // the repeated address and the number are dropped.
    const auto product = SiteJsonLdProductParser::parse(page(ldBlock(QStringLiteral(
        R"({"@type":"Product","name":"قاب","description":"<p>چوب&nbsp;<b>گردو</b></p>","productID":" 77 ","mpn":"m",)"
        R"("image":["http://a/1.jpg",{"url":"https://a/2.jpg"},{"contentUrl":"https://a/3.jpg"},"/rel.jpg","http://a/1.jpg",5]})"))));
    ASSERT_TRUE(product);
    EXPECT_EQ(product->description, QStringLiteral("چوب گردو"));
    EXPECT_EQ(product->sku, QStringLiteral("77"));
    EXPECT_EQ(product->imageUrls, (QStringList{QStringLiteral("http://a/1.jpg"), QStringLiteral("https://a/2.jpg"), QStringLiteral("https://a/3.jpg")}));
    // With no offers the price is absent, not zero.
    EXPECT_FALSE(product->price);

    const ProductImportDraft draft = SiteJsonLdProductParser::toDraft(*product, QStringLiteral("سایت"));
    EXPECT_EQ(draft.type, "simple");
    EXPECT_EQ(draft.name, QStringLiteral("قاب"));
    EXPECT_EQ(draft.sku, QStringLiteral("77"));
    EXPECT_EQ(draft.sourceLabel, QStringLiteral("سایت"));
    EXPECT_TRUE(draft.attributes.isEmpty());
}

TEST(SiteProductParserTest, MetaTagsStandInWithoutJsonLd)
{
    const auto product = SiteJsonLdProductParser::parse(page(QStringLiteral(
        "<meta property=\"og:title\" content=\" کیف چرم \">"
        "<meta property='og:image' content='//cdn/bag.jpg'/>"
        "<META content=\"1,250,000\" property=\"product:price:amount\">"
        "<meta name=\"description\" content=\"&lt;b&gt;دوخت دستی\">"
        "<meta property=\"product:retailer_item_id\" content=\"SKU-9\">")));
    ASSERT_TRUE(product);
    EXPECT_EQ(product->name, QStringLiteral("کیف چرم"));
    // No "http" test for a meta image.
    EXPECT_EQ(product->imageUrls, (QStringList{QStringLiteral("//cdn/bag.jpg")}));
    // No currency tag is present, so the amount counts as rial: the commas go and 1250000 becomes
    // 125000.
    EXPECT_EQ(product->price, 125000);
    EXPECT_FALSE(product->compareAtPrice);
    // The bold tag arrives as entities, so it is not removed as a tag and stays in the description
    // as text.
    EXPECT_EQ(product->description, QStringLiteral("<b>دوخت دستی"));
    EXPECT_EQ(product->sku, QStringLiteral("SKU-9"));

    // With a currency given, here in small letters, 12 stays 12 instead of being divided by ten.
    const auto toman = SiteJsonLdProductParser::parse(page(QStringLiteral(
        "<meta name=\"twitter:title\" content=\"x\"><meta property=\"og:price:amount\" content=\"12\">"
        "<meta property=\"og:price:currency\" content=\"irt\">")));
    ASSERT_TRUE(toman);
    EXPECT_EQ(toman->price, 12);
    EXPECT_FALSE(SiteJsonLdProductParser::parse(page(QStringLiteral("<meta property=\"og:title\" content=\"  \">"))));
}

TEST(SiteProductParserTest, MetaContentReadsEitherAttributeOrderAndOnlyItsKey)
{
    // The dot in a.b must match only a dot. The axb tag has its key before its content, the order
    // that wins, so a dot taken as a pattern would return "wrong".
    const QString html = page(QStringLiteral("<meta content=\"second\" name=\"a.b\"><meta name=\"axb\" content=\"wrong\">"
                                             "<meta property=\"k\" content='single'>"));
    EXPECT_EQ(SiteJsonLdProductParser::metaContent(html, QStringLiteral("a.b")), QStringLiteral("second"));
    EXPECT_EQ(SiteJsonLdProductParser::metaContent(html, QStringLiteral("K")), QStringLiteral("single"));
    EXPECT_EQ(SiteJsonLdProductParser::metaContent(html, QStringLiteral("missing")), std::nullopt);
    // The key before the content wins over a tag with the other order earlier in the page.
    const QString both = page(QStringLiteral("<meta content=\"late\" property=\"t\"><meta property=\"t\" content=\"first\">"));
    EXPECT_EQ(SiteJsonLdProductParser::metaContent(both, QStringLiteral("t")), QStringLiteral("first"));
}

TEST(SiteProductParserTest, ShopfaPriceElementAndCurrencies)
{
    // The element is recognised by its id without regard to letter case, with the attributes in
    // either order. Commas are removed from the value, but nothing is divided by ten and 99.5
    // keeps its fraction.
    EXPECT_EQ(SiteJsonLdProductParser::shopfaDomPriceToman(QStringLiteral("<span id=\"ProductPrice\" class=\"p\" data-price=\"1,250,000\">")),
              1250000);
    EXPECT_EQ(SiteJsonLdProductParser::shopfaDomPriceToman(QStringLiteral("<span data-price='99.5' id='productprice'>")), 99.5);
    EXPECT_EQ(SiteJsonLdProductParser::shopfaDomPriceToman(QStringLiteral("<span id=\"ProductPrice\" data-price=\"n/a\">")), std::nullopt);
    EXPECT_EQ(SiteJsonLdProductParser::shopfaDomPriceToman(QStringLiteral("<span data-price=\"5\">")), std::nullopt);
    // Halves round away from zero, so 4500.5 becomes 4501 and -4500.5 becomes -4501.
    EXPECT_EQ(SiteJsonLdProductParser::currencyToToman(45005, QStringLiteral("irr")), 4501);
    EXPECT_EQ(SiteJsonLdProductParser::currencyToToman(-45005, QStringLiteral("IRR")), -4501);
    EXPECT_EQ(SiteJsonLdProductParser::currencyToToman(12.5, QStringLiteral("USD")), 13);
}

TEST(SiteProductParserTest, HostileNestingEndsQuietly)
{
    // Each round opens an object and an array, so the text nests 3000 levels deep and holds no
    // product at its core. The call must return without one instead of exhausting the stack.
    QString deep;
    for (int i = 0; i < 1500; ++i)
        deep += QStringLiteral("{\"@graph\":[");
    for (int i = 0; i < 1500; ++i)
        deep += QStringLiteral("]}");
    EXPECT_FALSE(SiteJsonLdProductParser::parse(page(ldBlock(deep))));
    QString offers = QStringLiteral("1");
    for (int i = 0; i < 1000; ++i)
        offers = QStringLiteral("{\"offers\":") + offers + QStringLiteral("}");
    // Here only the offers go deep, 1000 objects down. The product must still come out; its price
    // is left open.
    EXPECT_TRUE(SiteJsonLdProductParser::parse(page(ldBlock(QStringLiteral(R"({"@type":"Product","name":"n","offers":)") + offers + "}"))));
}

} // namespace
