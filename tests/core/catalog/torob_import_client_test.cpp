/*
 * Checks the Torob import from a typed link or key to a finished product draft. The first tests
 * call static steps on literals and on a sample record: finding the key, making image addresses
 * absolute, reading prices and flattening specifications into attributes. The fixture tests then
 * run whole searches and fetches against a test server and use its request log to see which
 * endpoints were asked and how often. Failures are compared by their exact Persian message.
 */
#include "core/catalog/torob_import_client.h"
#include "core/l10n/app_formatters.h"
#include "import_fixture.h"

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;
using devserver::Reply;

namespace {

using SpecPairs = QList<QPair<QString, QStringList>>;

// Flattens the attributes into name and option pairs, so that one comparison covers content and
// order. The check for variations must be an EXPECT, since ASSERT cannot be used in a function
// that returns a value.
SpecPairs attributePairs(const ProductImportDraft& draft)
{
    SpecPairs pairs;
    for (const auto& attribute : draft.attributes) {
        EXPECT_FALSE(attribute.usedForVariations);
        pairs.append({attribute.name, attribute.options});
    }
    return pairs;
}

TEST(TorobImportClientTest, ProductKeysComeFromLinksAndBareKeys)
{
    struct Case
    {
        QString input;
        std::optional<QString> key;
    };
    // A bare key needs at least eight characters and no space inside: seven letters fail, eight
    // pass, and outer spaces are trimmed first. A key taken from a link has no such minimum, as
    // the one-letter k shows.
    const Case cases[] = {
        {QStringLiteral("https://torob.com/search/?prk=abc"), QStringLiteral("abc")},
        {QStringLiteral("https://torob.com/x/?random_key=r1"), QStringLiteral("r1")},
        {QStringLiteral("https://torob.com/p/k/"), QStringLiteral("k")},
        {QStringLiteral("https://torob.com/product/xyz-123/کیف-چرم/"), QStringLiteral("xyz-123")},
        {QStringLiteral("https://torob.com/shortkey"), QStringLiteral("shortkey")},
        {QStringLiteral("torob.com/p/k9"), QStringLiteral("k9")},
        // No key from the link: without a scheme the whole text, with one nothing.
        {QStringLiteral("torob.com/some/item.html"), QStringLiteral("torob.com/some/item.html")},
        {QStringLiteral("https://torob.com/some/item.html"), std::nullopt},
        {QStringLiteral("abcdefg"), std::nullopt},
        {QStringLiteral("abcdefgh"), QStringLiteral("abcdefgh")},
        {QStringLiteral(" abcdefgh "), QStringLiteral("abcdefgh")},
        {QStringLiteral("abc defgh"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(TorobImportClient::parseProductKey(c.input), c.key);
    }
}

TEST(TorobImportClientTest, ImageReferencesBecomeAbsoluteAddresses)
{
    const QString origin = AppConfig::torobWebOrigin();
    struct Case
    {
        std::optional<QString> input;
        std::optional<QString> url;
    };
    // Two leading slashes have to be told apart from one, or the first address would get the Torob
    // origin put in front of it. The scheme is matched in small letters, so HTTPS in capitals is
    // refused.
    const Case cases[] = {
        {QStringLiteral("//img/x.jpg"), QStringLiteral("https://img/x.jpg")},
        {QStringLiteral("/images/x.jpg"), origin + QStringLiteral("/images/x.jpg")},
        {QStringLiteral(" https://cdn.example/x.jpg "), QStringLiteral("https://cdn.example/x.jpg")},
        {QStringLiteral("http://cdn.example/x.jpg"), QStringLiteral("http://cdn.example/x.jpg")},
        {QStringLiteral("HTTPS://cdn.example/x.jpg"), std::nullopt},
        {QStringLiteral("img/x.jpg"), std::nullopt},
        {QStringLiteral("data:image/png;base64,AAAA"), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(TorobImportClient::normalizeImageUrl(c.input), c.url);
    }
}

TEST(TorobImportClientTest, TheSampleMapsWithItsNestedSpecifications)
{
    const ProductImportDraft draft = TorobImportClient::mapProductDetail(sampleProduct("torob", "random_key", "tr7Kq2LmV9"));
    EXPECT_EQ(draft.type, "simple");
    EXPECT_EQ(draft.name, QStringLiteral("کیف چرم دست‌دوز زنانه"));
    EXPECT_EQ(draft.price, 2450000);
    EXPECT_EQ(draft.sourceLabel, QStringLiteral("ترب"));
    EXPECT_EQ(draft.description, QStringLiteral("چرم طبیعی گاوی\nدوخت تمام دستی\n\nارسال از تهران"));
    const QString origin = AppConfig::torobWebOrigin();
    EXPECT_EQ(draft.imageUrls,
              (QStringList{origin + QStringLiteral("/storage/products/bag-21.png"), origin + QStringLiteral("/storage/products/bag-22.png")}));
    // Labels are compared as text and not by meaning, so the Persian and the English word for
    // colour both stay.
    EXPECT_EQ(attributePairs(draft), (SpecPairs{
                                         {QStringLiteral("جنس"), {QStringLiteral("چرم طبیعی")}},
                                         // Plain key texts share one label: only the first stays.
                                         {QStringLiteral("ویژگی"), {QStringLiteral("ضد آب")}},
                                         {QStringLiteral("عرض"), {QStringLiteral("۳۰ سانتی‌متر")}},
                                         {QStringLiteral("ارتفاع"), {QStringLiteral("۲۲ سانتی‌متر")}},
                                         {QStringLiteral("رنگ"), {QStringLiteral("قهوه‌ای، مشکی")}},
                                         {QStringLiteral("Color"), {QStringLiteral("brown")}},
                                         {QStringLiteral("بند"), {QStringLiteral("جنس: چرم")}},
                                     }));
}

TEST(TorobImportClientTest, PricesAndSpecificationEdges)
{
    struct PriceCase
    {
        const char* name;
        Json record;
        std::optional<qint64> price;
    };
    // A number of 0 counts as no price and sends the reader on to price_text, whereas 0 read from
    // that text is a real price. 1499.5 rounds to 1500.
    const PriceCase prices[] = {
        {"a price above 0", Json{{"price", 1499.5}}, 1500},
        {"numeric text", Json{{"price", "2000"}}, 2000},
        {"0 falls to ASCII digits with commas", Json{{"price", 0}, {"price_text", "1,890,000 تومان"}}, 1890000},
        {"Persian digits are no ASCII digits", Json{{"price", 0}, {"price_text", "۲٬۴۵۰٬۰۰۰ تومان"}}, std::nullopt},
        {"a text of zero is zero", Json{{"price_text", "0 تومان"}}, 0},
        {"nothing", Json::object(), std::nullopt},
    };
    for (const PriceCase& c : prices) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TorobImportClient::parsePrice(c.record), c.price);
    }

    // Labels may stand under title, name or key, and values under value or text. The second colour
    // is dropped because labels are compared without regard to letter case, and entries with empty
    // values vanish. In specifications an object with a value key gives that value, its list items
    // joined by a Persian comma; the other object is written out as key and value, so a and x
    // become "a: x".
    const Json product{{"name1", ""},
                       {"key_specs", Json::array({Json{{"title", "Color"}, {"value", "red"}}, Json{{"name", "color"}, {"text", "blue"}},
                                                  Json{{"key", "وزن"}, {"value", 250}}, Json{{"title", "خالی"}, {"value", ""}}})},
                       {"specifications", Json{{"ابعاد", Json{{"a", "x"}, {"b", ""}}}, {"جنس", Json{{"value", Json::array({"نخ", "", "پلی‌استر"})}}}}}};
    const ProductImportDraft draft = TorobImportClient::mapProductDetail(product);
    EXPECT_EQ(draft.name, QStringLiteral("محصول"));
    EXPECT_EQ(attributePairs(draft), (SpecPairs{
                                         {QStringLiteral("Color"), {QStringLiteral("red")}},
                                         {QStringLiteral("وزن"), {QStringLiteral("250")}},
                                         {QStringLiteral("ابعاد"), {QStringLiteral("a: x")}},
                                         {QStringLiteral("جنس"), {QStringLiteral("نخ، پلی‌استر")}},
                                     }));
}

TEST(TorobImportClientTest, SearchHitsCarryTheShopLine)
{
    // With name1 absent the title comes from name2, and the price of 0 gives way to the text, so
    // the label is the one for 12000.
    const ProductImportSearchHit hit = TorobImportClient::mapSearchHit(
        Json{{"prk", "p1"}, {"name2", "Bag"}, {"image_url", "//cdn/x.png"}, {"price", 0}, {"price_text", "12,000"}, {"shop_text", "در ۳ فروشگاه"}});
    EXPECT_EQ(hit.id, QStringLiteral("p1"));
    EXPECT_EQ(hit.title, QStringLiteral("Bag"));
    EXPECT_EQ(hit.imageUrl, QStringLiteral("https://cdn/x.png"));
    EXPECT_EQ(hit.priceLabel, AppFormatters::money(qint64(12000)));
    EXPECT_EQ(hit.subtitle, QStringLiteral("در ۳ فروشگاه"));
    // An empty record still maps: the id is an empty string and the title a fallback, while price
    // and subtitle stay absent.
    const ProductImportSearchHit bare = TorobImportClient::mapSearchHit(Json::object());
    EXPECT_EQ(bare.id, QString());
    EXPECT_EQ(bare.title, QStringLiteral("محصول"));
    EXPECT_FALSE(bare.priceLabel);
    EXPECT_FALSE(bare.subtitle);
}

class TorobSearchTest : public ImportTest
{
protected:
    // Each call builds a new client on the fixture's http. The temporary lives until the end of
    // the full expression, so it outlasts the run call around it.
    TorobImportClient client() const { return TorobImportClient(http); }
    // Both counts are running totals for the test, so a step is judged by how far they rise.
    size_t detailRequests() const { return primary->requestsTo("/market/torob/v4/base-product/details/").size(); }
    size_t searchRequests() const { return primary->requestsTo("/market/torob/v4/base-product/search/").size(); }
};

TEST_F(TorobSearchTest, AKeyIsFetchedFirstAndWordsAreSearched)
{
    // The text could be a product key, so the details are asked for first; that answer gives the
    // one hit and no search is sent.
    const auto byKey = run(client().search(QStringLiteral("tr7Kq2LmV9")));
    ASSERT_EQ(byKey.size(), 1);
    EXPECT_EQ(byKey[0].id, QStringLiteral("tr7Kq2LmV9"));
    EXPECT_EQ(byKey[0].priceLabel, AppFormatters::money(qint64(2450000)));
    EXPECT_EQ(detailRequests(), 1u);
    EXPECT_EQ(primary->requestsTo("/market/torob/v4/base-product/details/")[0].queryValue("prk"), "tr7Kq2LmV9");
    EXPECT_EQ(searchRequests(), 0u);

    // Nine key-like characters Torob does not know: the text search follows.
    EXPECT_TRUE(run(client().search(QStringLiteral("abcdefghi"))).isEmpty());
    EXPECT_EQ(detailRequests(), 2u);
    EXPECT_EQ(searchRequests(), 1u);

    // Two words have a space: only the text search.
    const auto byWords = run(client().search(QStringLiteral("کیف دست‌دوز")));
    ASSERT_EQ(byWords.size(), 1);
    EXPECT_EQ(byWords[0].subtitle, QStringLiteral("در ۱۴ فروشگاه"));
    // Still two: text with a space is no key, so no details request was added.
    EXPECT_EQ(detailRequests(), 2u);
    EXPECT_EQ(primary->requestsTo("/market/torob/v4/base-product/search/").back().queryValue("page"), "0");
}

TEST_F(TorobSearchTest, ProductAnswersAndFailures)
{
    EXPECT_EQ(importFailure(client().fetchProduct(QStringLiteral("  "))), QStringLiteral("شناسه محصول ترب نامعتبر است."));
    const std::string details = "/market/torob/v4/base-product/details/";
    // The record may be wrapped in data or in product; the name in the draft shows which was
    // unpacked.
    primary->script("GET", details, Reply::json(Json{{"data", Json{{"name1", "در داده"}}}}), 1);
    EXPECT_EQ(run(client().fetchProduct(QStringLiteral("k1"))).name, QStringLiteral("در داده"));
    primary->script("GET", details, Reply::json(Json{{"product", Json{{"name2", "در محصول"}}}}), 1);
    EXPECT_EQ(run(client().fetchProduct(QStringLiteral("k1"))).name, QStringLiteral("در محصول"));
    // A list under data holds no record, so the fetch must fail with the not-found message instead
    // of giving a draft with the fallback name.
    primary->script("GET", details, Reply::json(Json{{"data", Json::array()}}), 1);
    EXPECT_EQ(importFailure(client().fetchProduct(QStringLiteral("k1"))), QStringLiteral("محصول در ترب پیدا نشد."));
    primary->script("GET", details, Reply::json(Json::object(), 490), 1);
    EXPECT_EQ(importFailure(client().fetchProduct(QStringLiteral("k1"))),
              QStringLiteral("ترب درخواست را به‌عنوان ربات تشخیص داد. روی وب پروکسی Cloudflare را در ادمین فعال کنید؛ "
                             "یا از اپ موبایل استفاده کنید."));
    // This text and the next have eight or more characters and no space, so they also pass as
    // keys. Unlike the unknown key in the test above, which ends in an empty list, these failures
    // must reach the caller.
    EXPECT_EQ(importFailure(client().search(QStringLiteral("fail-490"))),
              QStringLiteral("ترب درخواست را به‌عنوان ربات تشخیص داد. روی وب پروکسی Cloudflare را در ادمین فعال کنید؛ "
                             "یا از اپ موبایل استفاده کنید."));
    EXPECT_EQ(importFailure(client().search(QStringLiteral("fail-html"))), QStringLiteral("پاسخ ترب قابل خواندن نبود."));
}

} // namespace
