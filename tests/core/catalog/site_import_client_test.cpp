/*
 * Covers product import from ordinary shop sites: cleaning the typed address, telling the
 * platform, and turning its answers into search hits and drafts. Mapping tests pass JSON straight
 * to the static mappers; the fixture's tests play a WooCommerce, a Shopfa and a Masterkala shop on
 * loopback ports and go mostly through SiteImportClient. That client finds base and platform,
 * remembers them, and hands searches and product calls to the platform's client. What is
 * remembered shows in the requests the shops recorded, so the order of calls and the points where
 * records are cleared are part of those tests.
 */
#include "core/catalog/import_json.h"
#include "core/catalog/site_import_client.h"
#include "core/catalog/site_request.h"
#include "core/media/media_url.h"
#include "site_fixture.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;
using devserver::Reply;

namespace {

const QString kUnsupported = QStringLiteral("این سایت پشتیبانی نمی‌شود. فعلاً ووکامرس (Store API)، شاپفا و سایت‌های مشابه "
                                            "مسترکالا پشتیبانی می‌شوند.");

TEST(SiteImportBaseUrlTest, AddressesBecomeSchemeHostAndPort)
{
    struct Case
    {
        QString address;
        QString base;
    };
    // Path, query and fragment go, a missing scheme becomes https, and scheme and host are
    // lowercased. A port stays unless it is its scheme's default: 8080 is kept, while 443 on https
    // and 80 on http are dropped, so that spellings of one shop meet in one base.
    const Case cases[] = {
        {QStringLiteral("shop.example.ir/product/12?ref=x#top"), QStringLiteral("https://shop.example.ir")},
        {QStringLiteral("http://shop.example.ir:8080/a/"), QStringLiteral("http://shop.example.ir:8080")},
        {QStringLiteral("https://shop.example.ir:443/"), QStringLiteral("https://shop.example.ir")},
        {QStringLiteral("http://shop.example.ir:80"), QStringLiteral("http://shop.example.ir")},
        {QStringLiteral("  HTTPS://Shop.Example.IR/x  "), QStringLiteral("https://shop.example.ir")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(WooCommerceImportClient::normalizeBaseUrl(c.address), c.base);
    }
    // Gives an empty string when nothing is thrown; the expected texts are not empty, so a missing
    // failure still fails the check.
    const auto failure = [](const QString& address) {
        try {
            (void)WooCommerceImportClient::normalizeBaseUrl(address);
        } catch (const ProductImportException& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(failure(QStringLiteral("   ")), QStringLiteral("آدرس سایت را وارد کنید."));
    EXPECT_EQ(failure(QStringLiteral("https://")), QStringLiteral("آدرس سایت معتبر نیست."));
    EXPECT_EQ(failure(QStringLiteral("http://exa mple.com")), QStringLiteral("آدرس سایت معتبر نیست."));
}

TEST(SiteImportBaseUrlTest, OutsideIdsStayOneSegment)
{
    // An id from outside must not add path segments or a query: "/" becomes %2F and "?" becomes
    // %3F. The dots may stay, as without slashes they are no steps upward.
    EXPECT_EQ(siteSegment(QStringLiteral("12/../../admin?x=1")), QStringLiteral("12%2F..%2F..%2Fadmin%3Fx%3D1"));
    EXPECT_EQ(siteSegment(QStringLiteral("کیف")), QStringLiteral("%DA%A9%DB%8C%D9%81"));
}

// Keys in extra are set last, so they can replace a default as well as add to it.
Json wooProduct(const Json& prices, const Json& extra = Json::object())
{
    Json product{{"id", 7}, {"name", " کیف "}, {"sku", "K-7"}, {"prices", prices}};
    for (const auto& [key, value] : extra.items())
        product[key] = value;
    return product;
}

TEST(WooCommerceMappingTest, PricesComeToWholeToman)
{
    struct Case
    {
        const char* label;
        Json prices;
        std::optional<double> price;
        std::optional<qint64> compareAt;
    };
    // 1500000 with a minor unit of 2 is 15000; IRT keeps that, while IRR is rial and is divided by
    // ten to 1500. Without a minor unit nothing is shifted. Halves round up: 25005 rial is 2500.5
    // and ends as 2501. The regular price is kept when it is above the price and dropped when
    // equal to it, and an unreadable price stays empty instead of turning into 0.
    const Case cases[] = {
        {"IRR minor 2", Json{{"price", "1500000"}, {"currency_minor_unit", 2}, {"currency_code", "IRR"}}, 1500, std::nullopt},
        {"IRT minor 2", Json{{"price", "1500000"}, {"currency_minor_unit", 2}, {"currency_code", "IRT"}}, 15000, std::nullopt},
        {"no currency is Toman", Json{{"price", 2500}}, 2500, std::nullopt},
        {"prefix irr", Json{{"price", "25005"}, {"currency_prefix", "irr"}}, 2501, std::nullopt},
        {"regular above", Json{{"price", "900"}, {"regular_price", "1000"}}, 900, 1000},
        {"regular equal", Json{{"price", "1000"}, {"regular_price", "1000"}}, 1000, std::nullopt},
        {"sale price only", Json{{"sale_price", "700"}, {"regular_price", "1000"}}, 700, 1000},
        {"unreadable", Json{{"price", "n/a"}}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ProductImportDraft draft = WooCommerceImportClient::mapProductDetail(wooProduct(c.prices));
        EXPECT_EQ(draft.price, c.price);
        EXPECT_EQ(draft.compareAtPrice, c.compareAt);
        EXPECT_EQ(draft.name, QStringLiteral("کیف"));
        EXPECT_EQ(draft.sku, QStringLiteral("K-7"));
        EXPECT_EQ(draft.sourceLabel, QStringLiteral("سایت"));
    }
    // A hit goes through the same conversion as a draft, 1500 here, but carries the price as a
    // ready label.
    const ProductImportSearchHit hit = WooCommerceImportClient::mapSearchHit(wooProduct(Json{{"price", "1500000"},
                                                                                            {"currency_minor_unit", 2},
                                                                                            {"currency_code", "IRR"}}));
    EXPECT_EQ(hit.id, QStringLiteral("7"));
    EXPECT_EQ(hit.priceLabel, import_json::tomanLabel(1500));
    EXPECT_EQ(hit.subtitle, QStringLiteral("K-7"));
    EXPECT_EQ(WooCommerceImportClient::mapSearchHit(Json{{"images", Json::array()}}).title, QStringLiteral("محصول"));
}

// Options may be plain strings or objects, as the test below mixes them; has_variations decides
// whether the attribute takes part in the combinations.
Json attribute(const char* name, Json options, bool variation)
{
    return Json{{"name", name}, {"terms", std::move(options)}, {"has_variations", variation}};
}

TEST(WooCommerceMappingTest, VariationAttributesCombineFirstSlowest)
{
    // Terms come in three shapes here: a plain string, an object with a label and one with just a
    // slug. The middle attribute is not used for variations, so it is listed on the draft but
    // stays out of the combinations.
    const Json product = wooProduct(Json{{"price", "500"}},
                                    Json{{"type", "variable"},
                                         {"attributes", Json::array({attribute("a", Json::array({"a1", "a2"}), true),
                                                                     attribute("جنس", Json::array({Json{{"label", "نخ"}}}), false),
                                                                     attribute("b", Json::array({"b1", Json{{"slug", "b2"}}, "b3"}), true)})},
                                         {"variations", Json::array({1})}});
    const ProductImportDraft draft = WooCommerceImportClient::mapProductDetail(product);
    ASSERT_EQ(draft.type, QStringLiteral("variable"));
    // A variable draft gives up its own price and SKU: the shop's price goes to the variants, 500
    // here, and their stock starts at 0.
    EXPECT_FALSE(draft.price);
    EXPECT_FALSE(draft.sku);
    EXPECT_EQ(draft.attributes.size(), 3);
    QStringList order;
    for (const auto& variant : draft.variants) {
        EXPECT_EQ(variant.price, 500.0);
        EXPECT_EQ(variant.stock, 0);
        // Positions 0 and 1 are "a" and "b", because the attribute between them is left out of a
        // variant.
        order << variant.attributes.at(0).second + variant.attributes.at(1).second;
    }
    // 2 × 3 options give 6 variants, the last attribute changing fastest.
    EXPECT_EQ(order, (QStringList{"a1b1", "a1b2", "a1b3", "a2b1", "a2b2", "a2b3"}));

    // Repeated options repeat combinations; the attribute itself is de-duplicated.
    const ProductImportDraft repeated = WooCommerceImportClient::mapProductDetail(
        wooProduct(Json{{"price", "500"}},
                   Json{{"is_variable", true}, {"attributes", Json::array({attribute("a", Json::array({"x", "x"}), true)})}}));
    EXPECT_EQ(repeated.variants.size(), 2);
    EXPECT_EQ(repeated.attributes.at(0).options, QStringList{"x"});

    // Variable by type but nothing used for variations: a simple draft.
    const ProductImportDraft simple = WooCommerceImportClient::mapProductDetail(
        wooProduct(Json{{"price", "500"}},
                   Json{{"type", "variable"}, {"attributes", Json::array({attribute("a", Json::array({"x"}), false)})}}));
    // With nothing to combine, the draft keeps the price and SKU that a variable one gives up.
    EXPECT_EQ(simple.type, QStringLiteral("simple"));
    EXPECT_EQ(simple.price, 500.0);
    EXPECT_EQ(simple.sku, QStringLiteral("K-7"));
    EXPECT_FALSE(simple.attributes.at(0).usedForVariations);
}

TEST(WooCommerceMappingTest, CombinationsPastTheBoundAreRefused)
{
    Json attributes = Json::array();
    for (const char* name : {"a", "b", "c"}) {
        Json options = Json::array();
        for (int i = 0; i < 6; ++i)
            options.push_back(std::string(name) + std::to_string(i));
        attributes.push_back(attribute(name, options, true));
    }
    // 6 × 6 × 6 = 216, above the 200 the importer takes.
    const Json product = wooProduct(Json{{"price", "1"}}, Json{{"type", "variable"}, {"attributes", attributes}});
    try {
        (void)WooCommerceImportClient::mapProductDetail(product);
        FAIL() << "no failure";
    } catch (const ProductImportException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("200")));
    }
    // With the third attribute gone, 6 × 6 = 36 variants fit: the bound is on the number of
    // combinations, so one more attribute can cross it.
    attributes.erase(2);
    EXPECT_EQ(WooCommerceImportClient::mapProductDetail(wooProduct(Json{{"price", "1"}}, Json{{"type", "variable"}, {"attributes", attributes}}))
                  .variants.size(),
              36);
}

class SiteImportTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        woo = startSite(devserver::sites::registerWooCommerceSite);
        shopfa = startSite(devserver::sites::registerShopfaSite);
        masterkala = startSite(devserver::sites::registerMasterkalaSite);
    }

    int requestsInFlight() const override { return ImportTest::requestsInFlight(); }

    // Held by the fixture, so the shops outlive the client a test creates in its own body.
    std::unique_ptr<devserver::DevServer> woo;
    std::unique_ptr<devserver::DevServer> shopfa;
    std::unique_ptr<devserver::DevServer> masterkala;
};

TEST_F(SiteImportTest, DetectionTriesThePlatformsInOrderAndRemembersTheAnswer)
{
    SiteImportClient client(http);
    EXPECT_EQ(run(client.detect(siteAddress(*woo) + QStringLiteral("/shop?x=1"))), SiteImportPlatform::wooCommerce);
    EXPECT_EQ(run(client.detect(siteAddress(*shopfa))), SiteImportPlatform::shopfa);
    EXPECT_EQ(run(client.detect(siteAddress(*masterkala))), SiteImportPlatform::masterkala);
    // The counts show the order: WooCommerce is tried first, then Shopfa, then Masterkala. A
    // WooCommerce shop therefore sees one probe and no more, while a Shopfa shop sees that one and
    // its own live search.
    EXPECT_EQ(requestsTo(*woo, "/wp-json/wc/store/v1/products"), 1);
    EXPECT_EQ(requestsTo(*shopfa, "/wp-json/wc/store/v1/products"), 1);
    EXPECT_EQ(requestsTo(*shopfa, "/system/livesearch"), 1);
    // Masterkala's six requests are the two probes for the other platforms and the four named
    // below.
    EXPECT_EQ(requestsTo(*masterkala, "/system/livesearch"), 1);
    // Default prefix, helper script, probe under its prefix, then detection's own probe.
    EXPECT_EQ(int(masterkala->requests().size()), 6);

    // A search on a known site asks for no detection; after clearCache it does again.
    woo->clearRequests();
    const QList<ProductImportSearchHit> hits = run(client.search(siteAddress(*woo), QStringLiteral("کاسه")));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.at(0).id, QStringLiteral("103"));
    ASSERT_EQ(woo->requests().size(), 1u);
    EXPECT_EQ(woo->requests().at(0).queryValue("search"), "کاسه");
    EXPECT_EQ(woo->requests().at(0).queryValue("per_page"), "20");
    client.clearCache();
    (void)run(client.search(siteAddress(*woo), QString()));
    // Three on record: the search before clearCache, then a new probe asking for one product, then
    // the search, which leaves out its "search" key for an empty query.
    ASSERT_EQ(woo->requests().size(), 3u);
    EXPECT_EQ(woo->requests().at(1).queryValue("per_page"), "1");
    EXPECT_FALSE(woo->requests().at(2).queryValue("search"));
    // The Masterkala prefix outlives clearCache.
    EXPECT_EQ(client.masterkala().cachedPrefix(siteAddress(*masterkala)), QStringLiteral("/api/3.0.1/"));
}

TEST_F(SiteImportTest, AnAddressWithoutASchemeIsTriedOverHttpsThenHttp)
{
    // The port is kept with both schemes, so the https attempt meets a shop that speaks plain HTTP
    // and fails before http is tried.
    const QString typed = QStringLiteral("127.0.0.1:%1/shop").arg(woo->port());
    const QString https = QStringLiteral("https://127.0.0.1:%1").arg(woo->port());
    EXPECT_EQ(SiteImportClient::candidateBases(typed), QStringList({https, siteAddress(*woo)}));
    EXPECT_EQ(SiteImportClient::candidateBases(QStringLiteral(" HTTP://shop.ir/a ")), QStringList{QStringLiteral("http://shop.ir")});

    SiteImportClient client(http);
    const SiteImportTarget found = run(client.locate(typed));
    EXPECT_EQ(found.platform, SiteImportPlatform::wooCommerce);
    // The base is the one that answered and not the first candidate; later requests have to go
    // there.
    EXPECT_EQ(found.base, siteAddress(*woo));
    // Remembered whole: asked again, as each search does, nothing is sent
    // and the base that answered stays.
    woo->clearRequests();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const SiteImportTarget again = run(client.locate(typed));
        EXPECT_EQ(again.base, siteAddress(*woo));
        EXPECT_EQ(again.platform, SiteImportPlatform::wooCommerce);
    }
    EXPECT_TRUE(woo->requests().empty());
    ASSERT_EQ(run(client.search(typed, QStringLiteral("کاسه"))).size(), 1);
    // Both spellings are known by now, the typed one and the base found for it, so two searches
    // cost two requests.
    ASSERT_EQ(run(client.search(found.base, QStringLiteral("کاسه"))).size(), 1);
    EXPECT_EQ(woo->requests().size(), 2u);

    // A scheme the user typed is the only one tried.
    EXPECT_EQ(importFailure(client.detect(https)), kUnsupported);
}

TEST_F(SiteImportTest, ASiteOfNoKnownPlatformIsUnsupportedAndNotRemembered)
{
    SiteImportClient client(http);
    // The API server plays the site of no known platform; its address is the base URL without its
    // last four characters.
    const QString address = QString::fromStdString(primary->baseUrl()).chopped(4);
    EXPECT_EQ(importFailure(client.detect(address)), kUnsupported);
    EXPECT_EQ(importFailure(client.detect(QStringLiteral("http://127.0.0.1:%1").arg(devserver::DevServer::deadPort()))),
              kUnsupported);
    // Cleared so that what is recorded below comes from the next attempt. A failed detection is
    // not kept, so a shop that was down for a while can still be found later.
    primary->clearRequests();
    EXPECT_EQ(importFailure(client.detect(address)), kUnsupported);
    EXPECT_FALSE(primary->requests().empty());
}

TEST_F(SiteImportTest, WooCommerceProductsAndFailures)
{
    SiteImportClient client(http);
    // This call also detects the shop, which the searches below rely on: their failures are
    // scripted on the path the probe uses, and without the remembered platform they would end as
    // an unsupported site.
    const ProductImportDraft vase = run(client.fetchProduct(siteAddress(*woo), QStringLiteral("101")));
    EXPECT_EQ(vase.price, 1850000.0);
    EXPECT_EQ(vase.compareAtPrice, 2100000);
    EXPECT_EQ(vase.description, QStringLiteral("گلدان لعاب\u200cدار آبی\n\nارتفاع ۳۰ سانتی\u200cمتر\nساخت لالجین"));
    ASSERT_EQ(vase.imageUrls.size(), 1);
    EXPECT_TRUE(vase.imageUrls.at(0).startsWith(siteAddress(*woo)));
    const ProductImportDraft scarf = run(client.fetchProduct(siteAddress(*woo), QStringLiteral("102")));
    EXPECT_EQ(scarf.type, QStringLiteral("variable"));
    EXPECT_EQ(scarf.variants.size(), 6);
    EXPECT_EQ(scarf.variants.at(0).price, 450000.0);

    EXPECT_EQ(importFailure(client.fetchProduct(siteAddress(*woo), QStringLiteral("999"))),
              QStringLiteral("محصول در این سایت پیدا نشد."));
    EXPECT_TRUE(importFailure(client.fetchProduct(siteAddress(*woo), QStringLiteral("199"))).contains(QStringLiteral("200")));
    // A list parses as JSON but is no product, so the answer is invalid; the broken body further
    // down does not parse and is unreadable.
    woo->script("GET", "/wp-json/wc/store/v1/products/5", Reply::json(Json::array()));
    EXPECT_EQ(importFailure(client.fetchProduct(siteAddress(*woo), QStringLiteral("5"))), QStringLiteral("پاسخ سایت نامعتبر بود."));
    woo->script("GET", "/wp-json/wc/store/v1/products", Reply::error(429, "slow down"));
    EXPECT_EQ(importFailure(client.search(siteAddress(*woo), QStringLiteral("x"))),
              QStringLiteral("فروشگاه موقتاً درخواست را محدود کرده است. کمی بعد دوباره امتحان کنید."));
    // Takes over from the 429 on the same path, the newest script being the one that answers.
    woo->script("GET", "/wp-json/wc/store/v1/products", Reply::error(503, "down"));
    EXPECT_EQ(importFailure(client.search(siteAddress(*woo), QStringLiteral("x"))), QStringLiteral("دریافت اطلاعات از سایت ناموفق بود (503)."));
    Reply broken;
    broken.body = "{not json";
    woo->script("GET", "/wp-json/wc/store/v1/products", broken);
    EXPECT_EQ(importFailure(client.search(siteAddress(*woo), QStringLiteral("x"))), QStringLiteral("پاسخ سایت قابل خواندن نبود."));
    woo->script("GET", "/wp-json/wc/store/v1/products", Reply::json(Json{{"data", Json::array({Json{{"id", 1}, {"name", "x"}}})}}));
    EXPECT_EQ(run(client.search(siteAddress(*woo), QStringLiteral("x"))).size(), 1);
}

TEST_F(SiteImportTest, ShopfaHitsPricesAndReferences)
{
    SiteImportClient client(http);
    const QList<ProductImportSearchHit> hits = run(client.search(siteAddress(*shopfa), QStringLiteral("پاوربانک")));
    ASSERT_EQ(hits.size(), 1); // the category item is no hit
    EXPECT_EQ(hits.at(0).id, QStringLiteral("201"));
    EXPECT_EQ(hits.at(0).subtitle, QStringLiteral("201"));
    EXPECT_FALSE(hits.at(0).priceLabel);

    // The price element wins over the JSON-LD offer; the JSON-LD SKU is kept.
    const ProductImportDraft bank = run(client.fetchProduct(siteAddress(*shopfa), QStringLiteral("201")));
    EXPECT_EQ(bank.price, 1190000.0);
    EXPECT_EQ(bank.sku, QStringLiteral("PB-10"));
    EXPECT_EQ(bank.sourceLabel, QStringLiteral("سایت (شاپفا)"));
    // No price element: the offer in rial; no SKU: the reference.
    const ProductImportDraft lamp = run(client.fetchProduct(siteAddress(*shopfa), QStringLiteral(" 202 ")));
    EXPECT_EQ(lamp.price, 850000.0);
    EXPECT_EQ(lamp.sku, QStringLiteral("202"));

    // WooCommerce takes an empty query, as seen above, but Shopfa needs a name to search for.
    EXPECT_EQ(importFailure(client.search(siteAddress(*shopfa), QStringLiteral("  "))),
              QStringLiteral("برای جستجو در این سایت، نام محصول را وارد کنید."));
    EXPECT_EQ(importFailure(client.fetchProduct(siteAddress(*shopfa), QStringLiteral(" "))), QStringLiteral("شناسه محصول نامعتبر است."));
    // A page that is not UTF-8 is an unreadable answer, not an unexpected failure.
    EXPECT_EQ(importFailure(client.fetchProduct(siteAddress(*shopfa), QStringLiteral("latin1"))),
              QStringLiteral("پاسخ سایت قابل خواندن نبود."));
    // An answer in the wrong shape is a failure even if it holds an empty list, since reading it
    // as no hits would tell the user that the shop has no such product.
    shopfa->script("GET", "/system/livesearch", Reply::json(Json{{"items", Json::array()}}));
    EXPECT_EQ(importFailure(client.search(siteAddress(*shopfa), QStringLiteral("x"))), QStringLiteral("پاسخ جستجوی سایت نامعتبر بود."));

    struct Case
    {
        QString link;
        std::optional<QString> id;
    };
    // The id is the segment right after one named exactly "product", also behind a language
    // segment, so "5521" is taken and the slug after it is not. "products" does not count, and a
    // link ending at "product" has no id.
    const Case links[] = {
        {QStringLiteral("https://janebi.com/product/5521/powerbank"), QStringLiteral("5521")},
        {QStringLiteral("https://janebi.com/fa/product/power-bank-x"), QStringLiteral("power-bank-x")},
        {QStringLiteral("https://janebi.com/products/5521"), std::nullopt},
        {QStringLiteral("https://janebi.com/product"), std::nullopt},
    };
    for (const Case& c : links)
        EXPECT_EQ(ShopfaImportClient::productIdFromLink(c.link), c.id) << c.link.toStdString();
    // Without a product id the item yields no hit; this is how the category item above was left
    // out.
    EXPECT_FALSE(ShopfaImportClient::mapSearchHit(Json{{"title", "x"}, {"link", "https://a.ir/category/1"}}));
}

TEST_F(SiteImportTest, MasterkalaFindsItsPrefixThroughTheScriptOnce)
{
    SiteImportClient client(http);
    const QList<ProductImportSearchHit> hits = run(client.search(siteAddress(*masterkala), QStringLiteral("انگشتر")));
    ASSERT_EQ(hits.size(), 1);
    // Id and slug travel together in the hit's id, because fetching a product needs both.
    EXPECT_EQ(hits.at(0).id, QStringLiteral("301/gold-ring"));
    EXPECT_EQ(hits.at(0).priceLabel, import_json::tomanLabel(900000));
    // On a discounted product the label shows the 900000 to pay and the subtitle the 1000000 it
    // cost before.
    EXPECT_EQ(hits.at(0).subtitle, import_json::tomanLabel(1000000));
    masterkala->clearRequests();
    const QList<ProductImportSearchHit> more = run(client.search(siteAddress(*masterkala), QStringLiteral("گلیم")));
    ASSERT_EQ(more.size(), 1);
    EXPECT_EQ(more.at(0).subtitle, QStringLiteral("MK-302")); // no discount: the model
    // One request: neither the default prefix nor the script is asked again.
    ASSERT_EQ(masterkala->requests().size(), 1u);
    // The shop records paths without "/api", so this is the prefix "/api/3.0.1/" found through the
    // script.
    EXPECT_EQ(masterkala->requests().at(0).path, "/3.0.1/");
    EXPECT_EQ(masterkala->requests().at(0).queryValue("limit"), "20");

    const ProductImportDraft ring = run(client.fetchProduct(siteAddress(*masterkala), hits.at(0).id));
    EXPECT_EQ(ring.name, QStringLiteral("انگشتر نقره نگین\u200cدار"));
    EXPECT_EQ(ring.price, 1000000.0);
    EXPECT_EQ(ring.sourceLabel, QStringLiteral("سایت (مسترکالا)"));
    // The page names its picture by a path on the shop.
    EXPECT_EQ(ring.imageUrls, QStringList{siteAddress(*masterkala) + QStringLiteral("/img/ring-1.png")});
    masterkala->clearRequests();
    EXPECT_EQ(importFailure(client.fetchProduct(siteAddress(*masterkala), QStringLiteral("301"))),
              QStringLiteral("شناسه محصول نامعتبر است (برای این سایت شناسه و اسلاگ لازم است)."));
    // An id without its slug is refused before anything is sent.
    EXPECT_TRUE(masterkala->requests().empty());

    struct Case
    {
        Json item;
        QString id;
        QString title;
    };
    // Id and slug are joined when both are there; with an empty slug the id stands alone, and a
    // slug without an id gives an empty id.
    const Case cases[] = {
        {Json{{"product_id", 5}, {"slug", ""}, {"name", "  "}}, QStringLiteral("5"), QStringLiteral("محصول")},
        {Json{{"slug", "x"}, {"name", "n"}}, QString(), QStringLiteral("n")},
    };
    for (const Case& c : cases) {
        const ProductImportSearchHit hit = MasterkalaImportClient::mapSearchHit(c.item);
        EXPECT_EQ(hit.id, c.id);
        EXPECT_EQ(hit.title, c.title);
    }
}

TEST_F(SiteImportTest, AMasterkalaSiteWithoutAnyPrefixIsNotFound)
{
    // The platform's own client is used, because SiteImportClient would stop at detection with the
    // unsupported text.
    MasterkalaImportClient client(http);
    // The default prefix does not answer on this shop, so with the script gone there is no way
    // left to learn the right one.
    masterkala->script("GET", "/lib/prodtheme/assets/js/pages/main/helper.js", Reply::error(404, "none"));
    EXPECT_EQ(importFailure(client.search(siteAddress(*masterkala), QStringLiteral("x"))), QStringLiteral("API جستجوی این سایت پیدا نشد."));
    EXPECT_FALSE(client.cachedPrefix(siteAddress(*masterkala)));
    // Detection asks a question, so a missing prefix is a no here and not a failure.
    EXPECT_FALSE(run(client.looksLikeMasterkala(siteAddress(*masterkala))));
}

// The demo plays the shops on 127.0.0.2: on the API's own address their
// pictures would be taken for its media and moved onto its port.
TEST_F(SiteImportTest, AShopApartFromTheApisAddressKeepsItsPictures)
{
    devserver::DevServer apart(devserver::DevServer::Options{.seed = false, .host = "127.0.0.2"});
    devserver::sites::registerMasterkalaSite(apart);
    ASSERT_GT(apart.start(), 0);
    const QString origin = QStringLiteral("http://127.0.0.2:%1").arg(apart.port());
    SiteImportClient client(http);
    const QList<ProductImportSearchHit> hits = run(client.search(origin, QStringLiteral("انگشتر")));
    ASSERT_EQ(hits.size(), 1);
    const ProductImportDraft ring = run(client.fetchProduct(origin, hits.at(0).id));
    ASSERT_EQ(ring.imageUrls, QStringList{origin + QStringLiteral("/img/ring-1.png")});
    // Shown as it was found, and there is a picture there.
    EXPECT_EQ(resolveMediaUrl(ring.imageUrls.at(0)), ring.imageUrls.at(0));
    const ImportHttpResponse picture = run(http->get(QUrl(ring.imageUrls.at(0))));
    EXPECT_EQ(picture.status, 200);
    // The body has to decode as a picture, since a 200 alone could carry some other page.
    EXPECT_FALSE(QImage::fromData(picture.body).isNull());
    // The same shop on the API's address loses it.
    EXPECT_NE(resolveMediaUrl(siteAddress(*masterkala) + QStringLiteral("/img/ring-1.png")),
              siteAddress(*masterkala) + QStringLiteral("/img/ring-1.png"));
}

} // namespace
