/*
 * Checks how an imported draft becomes the body of POST /products and what saveDraft does around
 * that request. The first tests call the static builders and need no server; the later ones run
 * saveDraft against the test backend and look at what was sent. saveDraft checks the draft first,
 * so a refused one costs no request, then creates the product, reads its id from the answer and
 * posts the pictures under that id. Without an id there is nowhere to attach pictures, and the
 * save still counts as done.
 */
#include "core/api/api_client.h"
#include "core/catalog/product_import_batch_saver.h"
#include "support/backend.h"

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;
using devserver::Reply;

namespace {

ProductImportVariant importVariant(QList<QPair<QString, QString>> pairs, std::optional<double> price = std::nullopt,
                             std::optional<qint64> compare = std::nullopt, qint64 stock = 0)
{
    ProductImportVariant v;
    v.attributes = std::move(pairs);
    v.price = price;
    v.compareAtPrice = compare;
    v.stock = stock;
    return v;
}

// The spaces around name, description and SKU matter to the tests: the body trims the first two
// and sends the SKU as it stands.
ProductImportDraft simpleDraft()
{
    ProductImportDraft draft;
    draft.name = QStringLiteral(" گلدان ");
    draft.description = QStringLiteral(" سفالی ");
    draft.price = 125000;
    draft.compareAtPrice = 150000;
    draft.sku = QStringLiteral(" SKU-1 ");
    draft.attributes = {{QStringLiteral("جنس"), {QStringLiteral("سفال")}, false}};
    draft.sourceLabel = QStringLiteral("ترب");
    return draft;
}

// The first variant has everything; the second has a blank value and no prices, so the fallbacks
// show in the same body.
ProductImportDraft variableDraft()
{
    ProductImportDraft draft;
    draft.name = QStringLiteral("روسری");
    draft.type = QStringLiteral("variable");
    draft.attributes = {{QStringLiteral("رنگ"), {QStringLiteral("dark red"), QStringLiteral("blue")}, true},
                        {QStringLiteral("سایز"), {QStringLiteral("XL")}, true}};
    draft.variants = {importVariant({{QStringLiteral("رنگ"), QStringLiteral("dark red")}, {QStringLiteral("سایز"), QStringLiteral("XL")}}, 690000,
                              790000, 4),
                      importVariant({{QStringLiteral("رنگ"), QStringLiteral("")}}, std::nullopt, std::nullopt, 0)};
    draft.price = 1; // a variable body carries no price of its own
    return draft;
}

TEST(ProductImportBatchSaverTest, ASimpleBodyInItsOrder)
{
    const Json expected = Json::parse(R"({"name":"گلدان","type":"simple","description":"سفالی","status":"active","sku":" SKU-1 ",)"
                                      R"("price":125000,"compare_at_price":150000,"stock":{"on_hand":0},)"
                                      R"("attributes":[{"name":"جنس","options":["سفال"],"used_for_variations":false}]})");
    // Compared as text because values would hide a difference: the draft's price is a
    // floating-point number, and 125000.0 equals 125000 as JSON but dumps otherwise. A whole price
    // has to be sent as an integer.
    EXPECT_EQ(ProductImportBatchSaver::body(simpleDraft(), QStringLiteral("active")).dump(), expected.dump());
}

TEST(ProductImportBatchSaverTest, BlankNamesPricesAndSkusOfASimpleBody)
{
    ProductImportDraft draft;
    draft.name = QStringLiteral("  ");
    draft.description = QStringLiteral("  ");
    draft.sku = QStringLiteral("  ");
    draft.price = 99.5;
    const Json body = ProductImportBatchSaver::body(draft, QStringLiteral("draft"));
    EXPECT_EQ(body["name"], "محصول");
    // The fallback is the draft's own trimmed name, not the placeholder sent as the name, so with
    // both blank the description is empty.
    EXPECT_EQ(body["description"], "");
    EXPECT_FALSE(body.contains("sku"));
    EXPECT_FALSE(body.contains("compare_at_price"));
    EXPECT_EQ(body["price"], 99.5);
    draft.price.reset();
    draft.name = QStringLiteral("نام");
    const Json priceless = ProductImportBatchSaver::body(draft, QStringLiteral("draft"));
    // A missing price is sent as 0, while a missing compare price or SKU leaves its key out.
    EXPECT_EQ(priceless["price"], 0);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(priceless["stock"], (Json{{"on_hand", 0}}));
    // A blank description takes the name.
    EXPECT_EQ(priceless["description"], "نام");
}

TEST(ProductImportBatchSaverTest, AVariableBodyWithItsVariantsAndSkus)
{
    const Json body = ProductImportBatchSaver::body(variableDraft(), QStringLiteral("draft"));
    const Json expected = Json::parse(
        R"({"name":"روسری","type":"variable","description":"روسری","status":"draft","attributes":[)"
        R"({"name":"رنگ","options":["dark red","blue"],"used_for_variations":true},{"name":"سایز","options":["XL"],"used_for_variations":true}],)"
        R"("variants":[{"sku":"SKU-dark-red-XL","price":690000,"compare_at_price":790000,"attributes":{"رنگ":"dark red","سایز":"XL"},"stock":{"on_hand":4}},)"
        R"({"sku":"SKU-import","price":0,"attributes":{"رنگ":""},"stock":{"on_hand":0}}]})");
    // The first SKU joins "dark red" and "XL", with spaces turned into hyphens, to
    // SKU-dark-red-XL. The second variant has a blank value, which leaves nothing to join, so it
    // gets SKU-import, price 0 and no compare price. The draft's own price of 1 appears nowhere.
    EXPECT_EQ(body.dump(), expected.dump());
}

TEST(ProductImportBatchSaverTest, TypesStatusesAndAttributesAsSent)
{
    ProductImportDraft noVariants = variableDraft();
    noVariants.variants.clear();
    // The draft still says "variable", but with no variants left it is sent as simple.
    EXPECT_EQ(ProductImportBatchSaver::body(noVariants, QStringLiteral("draft"))["type"], "simple");

    struct Case
    {
        QString status;
        const char* sent;
    };
    // The match is exact, so "Active" with a capital is sent as a draft, like an archived or empty
    // status.
    for (const Case& c : {Case{QStringLiteral("active"), "active"}, Case{QStringLiteral("Active"), "draft"},
                          Case{QStringLiteral("archived"), "draft"}, Case{QString(), "draft"}}) {
        SCOPED_TRACE(c.status.toStdString());
        EXPECT_EQ(ProductImportBatchSaver::body(simpleDraft(), c.status)["status"], c.sent);
    }

    // An attribute goes when its name is blank or no option is left after trimming. Options are
    // trimmed before they are compared, so " ۲ " and "۲" become one.
    const Json attributes = ProductImportBatchSaver::attributePayload(
        {{QStringLiteral("  "), {QStringLiteral("a")}, false},
         {QStringLiteral("خالی"), {QStringLiteral(" "), QString()}, true},
         {QStringLiteral(" وزن "), {QStringLiteral(" ۲ "), QStringLiteral("۲")}, false}});
    EXPECT_EQ(attributes, Json::parse(R"([{"name":"وزن","options":["۲"],"used_for_variations":false}])"));

    // A value is not trimmed here: " x " becomes "-x-", which after "SKU-" gives two hyphens in a
    // row.
    EXPECT_EQ(ProductImportBatchSaver::variantSku(importVariant({{QStringLiteral("a"), QStringLiteral(" x ")}})), QStringLiteral("SKU--x-"));
    EXPECT_EQ(ProductImportBatchSaver::variantSku(importVariant({})), QStringLiteral("SKU-import"));
}

class ProductImportBatchSaverSaveTest : public BackendTest
{};

TEST_F(ProductImportBatchSaverSaveTest, AVariableDraftWithoutASpanningAttributeIsRefusedBeforeAnyRequest)
{
    ProductImportDraft draft = variableDraft();
    for (auto& attribute : draft.attributes)
        attribute.usedForVariations = false;
    try {
        (void)run(ProductImportBatchSaver().saveDraft(*api, draft, QStringLiteral("draft")));
        FAIL() << "no refusal";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 422);
        EXPECT_EQ(e.message(), QStringLiteral("محصول متغیر بدون ویژگی وریانت‌ساز."));
    }
    // Waits until nothing is in flight, as a request still on its way would not be in the record
    // yet.
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sentToEither("/products").empty());
}

TEST_F(ProductImportBatchSaverSaveTest, TheNewProductGetsItsPicturesAttached)
{
    scriptEither("POST", "/products", Reply::json(Json{{"data", Json{{"id", 901}}}}, 201), 1);
    scriptEither("POST", "/products/901/images", Reply::json(Json{{"data", Json{{"id", 1}}}}, 201));
    ProductImportDraft draft = simpleDraft();
    // Four addresses come to two pictures: "//cdn/a.jpg" gains https, the file address is dropped
    // and the repeated b.jpg is sent once.
    draft.imageUrls = {QStringLiteral("//cdn/a.jpg"), QStringLiteral("https://cdn/b.jpg"), QStringLiteral("file:///etc/passwd"),
                       QStringLiteral("https://cdn/b.jpg")};
    EXPECT_EQ(run(ProductImportBatchSaver().saveDraft(*api, draft, QStringLiteral("draft"))), 901);
    const auto posts = sentToEither("POST", "/products");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].json(), ProductImportBatchSaver::body(draft, QStringLiteral("draft")));
    QStringList attached;
    for (const auto& request : sentToEither("/products/901/images"))
        attached << QString::fromStdString(request.json().value("url", std::string()));
    attached.sort();
    EXPECT_EQ(attached, (QStringList{QStringLiteral("https://cdn/a.jpg"), QStringLiteral("https://cdn/b.jpg")}));
}

TEST_F(ProductImportBatchSaverSaveTest, A2xxWithoutAReadableIdIsSavedWithItsIdUnknown)
{
    // A 2xx means the product exists, even with no id, a text for an id or no data at all.
    // Reporting a failure would invite a second save and a duplicate, so the result is an empty
    // id.
    for (const Json& answer : {Json{{"data", Json::object()}}, Json{{"data", Json{{"id", "abc"}}}}, Json{{"message", "ok"}}}) {
        SCOPED_TRACE(answer.dump());
        scriptEither("POST", "/products", Reply::json(answer, 201), 1);
        ProductImportDraft draft = simpleDraft();
        draft.imageUrls = {QStringLiteral("https://cdn/a.jpg")};
        EXPECT_EQ(run(ProductImportBatchSaver().saveDraft(*api, draft, QStringLiteral("draft"))), std::nullopt);
    }
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sentToEither("/products").size(), 3u);
    for (const auto& request : allSentToEither())
        EXPECT_EQ(request.path.find("/images"), std::string::npos) << request.path;
}

TEST_F(ProductImportBatchSaverSaveTest, ARefusalPassesToTheCaller)
{
    scriptEither("POST", "/products", Reply::validation("name", "نام تکراری است."), 1);
    try {
        (void)run(ProductImportBatchSaver().saveDraft(*api, simpleDraft(), QStringLiteral("active")));
        FAIL() << "no refusal";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 422);
        EXPECT_EQ(e.message(), QStringLiteral("نام تکراری است."));
    }
    // A 422 is final: the product is not posted again.
    EXPECT_EQ(sentToEither("/products").size(), 1u);
}

} // namespace
