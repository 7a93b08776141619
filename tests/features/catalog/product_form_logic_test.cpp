// What the product editor computes without widgets: typed numbers, options,
// the variant matrix (order, keys, labels, cap, duplicates), the attribute
// payload, stored-variant labels and stock, bot links, upload file names,
// remote image addresses and the import draft as a route argument.
#include "core/catalog/import_image_uploader.h"
#include "core/catalog/product_import_draft_json.h"
#include "core/catalog/torob_import_client.h"
#include "features/catalog/product_form_logic.h"

#include "config/app_config.h"

#include <gtest/gtest.h>

using namespace orvanta::catalog;

using namespace orvanta;
using namespace orvanta::catalog::product_form;

namespace {

AttrRow row(const char* name, const char* options, bool used = true)
{
    // The literals are UTF-8, so Persian names and options pass through unharmed.
    return {QString::fromUtf8(name), QString::fromUtf8(options), used};
}

QStringList labels(const QList<Combo>& combos)
{
    QStringList list;
    for (const Combo& combo : combos)
        list << comboLabel(combo);
    return list;
}

} // namespace

// Checks how typed figures become JSON numbers. Persian and Arabic-Indic digits read like Latin
// ones, and commas of both scripts and spaces inside a figure are dropped, so "۱,۲۰۰", "1 200" and
// "1،200" all give 1200. Blank text and text that is no number give nullopt.
TEST(ProductFormNumbers, ReadsDigitsOfThreeScriptsAndSeparators)
{
    struct Case
    {
        const char* text;
        std::optional<Json> expected;
    };
    const Case cases[] = {
        {"۱,۲۰۰", Json(1200)},
        {"1 200", Json(1200)},
        {"1،200", Json(1200)},
        {"١٢٣", Json(123)},
        {"12.5", Json(12.5)},
        {"  7  ", Json(7)},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"1.2.3", std::nullopt},
        {".", std::nullopt},
        {"12٫5", std::nullopt}, // the Arabic decimal separator is not understood
        {"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto value = parseNumJson(QString::fromUtf8(c.text));
        EXPECT_EQ(value, c.expected) << c.text;
        // JSON compares 1200 and 1200.0 as equal, so the kind of number is compared separately;
        // otherwise a whole price turning into a float would go unnoticed.
        if (value && c.expected)
            EXPECT_EQ(value->is_number_integer(), c.expected->is_number_integer()) << c.text;
    }
    // Stock is cut to whole units, not rounded: 3.7 gives 3. Blank text gives 0, and unreadable
    // text gives the fallback passed as second argument, here 1.
    EXPECT_EQ(parseStock(QStringLiteral("3.7")), 3);
    EXPECT_EQ(parseStock(QString()), 0);
    EXPECT_EQ(parseStock(QStringLiteral("x"), 1), 1);
    // Blank is fine (sent as its default); text that reads as nothing stops the save.
    EXPECT_FALSE(unreadableNumber(QString()));
    EXPECT_FALSE(unreadableNumber(QStringLiteral("۱۲")));
    EXPECT_TRUE(unreadableNumber(QStringLiteral("1..2")));
}

TEST(ProductFormMatrix, OrderKeysAndLabelsFollowTheRows)
{
    // The Persian and the Latin comma both separate options, and blank parts vanish, so the five
    // pieces here leave three values.
    EXPECT_EQ(splitOptions(QStringLiteral("Red، Blue, , Green,")), (QStringList{"Red", "Blue", "Green"}));

    const Matrix forward = matrixOf({row("Color", "Red, Blue"), row("Size", "S, M")});
    ASSERT_TRUE(forward.error.isEmpty());
    // The first row varies slowest and the last one fastest, so labels come out grouped by the
    // first row.
    EXPECT_EQ(labels(forward.combos), (QStringList{"Red / S", "Red / M", "Blue / S", "Blue / M"}));
    EXPECT_EQ(comboKey(forward.combos.first()), QStringLiteral("Color=Red|Size=S"));

    const Matrix backward = matrixOf({row("Size", "S, M"), row("Color", "Red, Blue")});
    EXPECT_EQ(labels(backward.combos), (QStringList{"S / Red", "S / Blue", "M / Red", "M / Blue"}));
    // The key sorts its parts by name, so it is the same as in the forward matrix although the
    // label turned from "Red / S" into "S / Red". Values stored by key therefore survive a
    // reordering of the rows.
    EXPECT_EQ(comboKey(backward.combos.first()), QStringLiteral("Color=Red|Size=S"));

    // Rows without a name or a value, and descriptive rows, add no dimension.
    EXPECT_TRUE(matrixOf({row("Color", ""), row("", "x"), row("Material", "Wood", false)}).combos.isEmpty());
    // No dimensions means no combinations, not one empty combination.
    EXPECT_TRUE(cartesian({}).isEmpty());
}

TEST(ProductFormMatrix, RepeatsCountOnceAndTheCapAndDuplicateNamesAreRefused)
{
    // A value typed twice is one combination.
    EXPECT_EQ(labels(matrixOf({row("Color", "Red, Red, Blue")}).combos), (QStringList{"Red", "Blue"}));

    // Two variation rows of one name are not merged: the matrix comes back empty with an error,
    // since one key could not hold two values for Color.
    const Matrix twins = matrixOf({row("Color", "Red, Green"), row("Color", "Blue")});
    EXPECT_TRUE(twins.combos.isEmpty());
    EXPECT_FALSE(twins.error.isEmpty());

    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QString::number(i);
    const QString values = ten.join(QLatin1Char(','));
    // 10 × 10 gives exactly 100, which is still allowed. The third row makes it 10 × 10 × 2 = 200,
    // and then the whole matrix is refused rather than cut to the first 100.
    EXPECT_EQ(matrixOf({{"A", values, true}, {"B", values, true}}).combos.size(), 100);
    const Matrix tooMany = matrixOf({{"A", values, true}, {"B", values, true}, {"C", QStringLiteral("x,y"), true}});
    EXPECT_TRUE(tooMany.combos.isEmpty());
    EXPECT_TRUE(tooMany.error.contains(QStringLiteral("100")));

    // Names and values of a combination are clipped as the payload is.
    const QString longName(120, QLatin1Char('n'));
    const Matrix clipped = matrixOf({{longName, QStringLiteral("v"), true}});
    ASSERT_EQ(clipped.combos.size(), 1);
    // The 120 characters are clipped to 100, so the combination's name equals the attribute name
    // that the payload carries.
    EXPECT_EQ(clipped.combos.first().first().first.size(), 100);
}

TEST(ProductFormPayload, AttributesAreClippedDedupedAndKeepTheirFlag)
{
    const QString longName(120, QLatin1Char('x'));
    const Json payload = attributePayload({{longName, QStringLiteral("a, a, b"), true}, row("Material", "Wood", false), row("", "z")});
    // Three rows go in and two come out, because the row without a name is dropped. The
    // descriptive Material row stays, with its flag false.
    ASSERT_EQ(payload.size(), 2u);
    EXPECT_EQ(payload[0]["name"].get<std::string>().size(), 100u);
    EXPECT_EQ(payload[0]["options"], Json::array({"a", "b"}));
    EXPECT_EQ(payload[0].begin().key(), "name");
    EXPECT_EQ(payload[1], (Json{{"name", "Material"}, {"options", Json::array({"Wood"})}, {"used_for_variations", false}}));
    // The SKU joins the values with hyphens and turns spaces into hyphens too; the attribute names
    // play no part.
    EXPECT_EQ(variantSku({{"Color", "Red"}, {"Size", "X L"}}), QStringLiteral("SKU-Red-X-L"));
}

TEST(ProductFormStoredVariants, LabelsStockAndOptionsRead)
{
    // An attribute with an empty value is left out of the text.
    EXPECT_EQ(formatAttributes(Json{{"رنگ", "قرمز"}, {"سایز", ""}}), QStringLiteral("رنگ: قرمز"));
    // Attributes and SKU that are present but empty give an empty label. A SKU serves when the
    // attributes are empty, and a variant carrying neither key falls back to its id.
    EXPECT_EQ(variantLabel(Json{{"id", 5}, {"attributes_json", Json::object()}, {"sku", ""}}), QString());
    EXPECT_EQ(variantLabel(Json{{"id", 5}, {"attributes_json", Json::object()}, {"sku", "P-1"}}), QStringLiteral("P-1"));
    EXPECT_EQ(variantLabel(Json{{"id", 5}}), QStringLiteral("وریانت #5"));
    const Json stocked{{"stocks", Json::array({Json{{"on_hand", 3}}, Json{{"on_hand", 2.7}}, 5})}};
    // The entries 3 and 2.7 give 5 in whole units. The bare 5 is no stock object and adds nothing;
    // counted, it would have raised the total to 10.
    EXPECT_EQ(onHandFromVariant(stocked), 5);
    EXPECT_TRUE(stockedInSeveralWarehouses(stocked));
    EXPECT_FALSE(stockedInSeveralWarehouses(Json{{"stocks", Json::array({Json{{"on_hand", 3}}})}}));
    // Options may be plain strings or objects with a value, and an empty value is skipped.
    EXPECT_EQ(optionsText(Json::array({"Red", Json{{"value", "Blue"}}, Json{{"value", ""}}})), QStringLiteral("Red, Blue"));
    // The flag may arrive as the number 1, but the string "1" does not count as set.
    EXPECT_TRUE(usedForVariations(Json{{"used_for_variations", 1}}));
    EXPECT_FALSE(usedForVariations(Json{{"used_for_variations", "1"}}));
}

TEST(ProductFormBotLinks, FirstActiveBotWithAUsernameGivesTheLink)
{
    const Json channels = Json::array({
        Json{{"type", "telegram"}, {"is_active", false}, {"config", Json{{"bot_username", "off_bot"}}}},
        Json{{"type", "telegram"}, {"is_active", true}, {"config", Json{{"bot_username", "   "}}}},
        Json{{"type", "telegram"}, {"is_active", true}, {"config", Json{{"bot_username", " @shop_bot"}}}},
        Json{{"type", "telegram"}, {"is_active", true}, {"config", Json{{"bot_username", "later_bot"}}}},
        Json{{"type", "bale"}, {"is_active", 1}, {"config", Json{{"bot_username", "bale_bot"}}}},
    });
    // The inactive bot and the one with a blank username are passed over, so the third entry wins
    // over the later one. Its spaces and leading @ are stripped.
    EXPECT_EQ(botUsername(channels, "telegram"), QStringLiteral("shop_bot"));
    // The number 1 is not accepted as active here; the channel needs a real true, so bale has no
    // bot.
    EXPECT_EQ(botUsername(channels, "bale"), std::nullopt);
    // The link strips the @ itself as well, so it takes a username in either form. A blank
    // username or a missing product id gives an empty link.
    EXPECT_EQ(botLink(QStringLiteral("https://t.me"), QStringLiteral("@shop_bot"), 42), QStringLiteral("https://t.me/shop_bot?start=p_42"));
    EXPECT_TRUE(botLink(QStringLiteral("https://t.me"), QStringLiteral("   "), 42).isEmpty());
    EXPECT_TRUE(botLink(QStringLiteral("https://t.me"), QStringLiteral("shop_bot"), std::nullopt).isEmpty());
    EXPECT_TRUE(AppConfig::telegramLinkHost().startsWith(QLatin1String("https://")));

    // Only the boolean true switches price pushing on; 1, "1" and a null document all leave it
    // off.
    EXPECT_TRUE(pushPricesEnabled(Json{{"settings", Json{{"push_prices_to_wordpress", true}}}}));
    EXPECT_FALSE(pushPricesEnabled(Json{{"settings", Json{{"push_prices_to_wordpress", 1}}}}));
    EXPECT_FALSE(pushPricesEnabled(Json{{"settings", Json{{"push_prices_to_wordpress", "1"}}}}));
    EXPECT_FALSE(pushPricesEnabled(Json()));
}

TEST(ProductFormImages, FileNamesAndRemoteAddresses)
{
    // Whatever the source format, the name ends in .jpg. Only the last extension is replaced, so
    // archive.tar.gz becomes archive.tar.jpg, and a blank name becomes image_ with the given
    // number.
    EXPECT_EQ(uploadFileName(QStringLiteral("/tmp/Shirt front.PNG"), 1), QStringLiteral("Shirt front.jpg"));
    EXPECT_EQ(uploadFileName(QStringLiteral("/tmp/archive.tar.gz"), 1), QStringLiteral("archive.tar.jpg"));
    EXPECT_EQ(uploadFileName(QStringLiteral("/tmp/plain"), 1), QStringLiteral("plain.jpg"));
    EXPECT_EQ(uploadFileName(QStringLiteral("/tmp/ "), 3), QStringLiteral("image_3.jpg"));

    const QString origin = AppConfig::torobWebOrigin();
    // Spaces are trimmed and an address starting with // gets https. A path starting with one
    // slash is joined to the Torob origin, and other schemes are refused.
    EXPECT_EQ(TorobImportClient::normalizeImageUrl(QStringLiteral(" //cdn.x/a.jpg ")), QStringLiteral("https://cdn.x/a.jpg"));
    EXPECT_EQ(TorobImportClient::normalizeImageUrl(QStringLiteral("/img/a.jpg")), origin + QStringLiteral("/img/a.jpg"));
    EXPECT_EQ(TorobImportClient::normalizeImageUrl(QStringLiteral("ftp://x/a.jpg")), std::nullopt);
    EXPECT_EQ(TorobImportClient::normalizeImageUrl(QStringLiteral("HTTPS://x/a.jpg")), std::nullopt);
    EXPECT_EQ(TorobImportClient::normalizeImageUrl(std::nullopt), std::nullopt);
    // A path means nothing without its page: no source's origin is taken for another's.
    EXPECT_EQ(ImportImageUploader::usableUrls({QStringLiteral("//a/1.jpg"), QStringLiteral("https://a/1.jpg"), QStringLiteral("ftp://a/2"),
                                               QStringLiteral("javascript:x"), QStringLiteral("/img/a.jpg"), QStringLiteral("img/b.jpg"),
                                               QStringLiteral("http://b/3.jpg")}),
              (QStringList{"https://a/1.jpg", "http://b/3.jpg"}));
}

TEST(ProductImportDraftJson, RoundTripsEveryField)
{
    // The fields get telling values, so that one lost while writing or reading breaks the equality
    // below.
    ProductImportDraft draft;
    draft.name = QStringLiteral("کیف");
    draft.description = QStringLiteral("چرم");
    draft.type = QStringLiteral("variable");
    draft.price = 99.5;
    draft.compareAtPrice = 120;
    draft.sku = QStringLiteral("K-1");
    draft.attributes = {{QStringLiteral("رنگ"), {QStringLiteral("قرمز"), QStringLiteral("آبی")}, true}};
    draft.variants = {{{{QStringLiteral("رنگ"), QStringLiteral("قرمز")}}, 99.5, 120, 2}};
    draft.imageUrls = {QStringLiteral("https://a/1.jpg")};
    draft.sourceLabel = QStringLiteral("ترب");
    EXPECT_EQ(productImportDraftFromJson(productImportDraftToJson(draft)), draft);
    // Values of the wrong type read as missing rather than failing, so the result equals a default
    // draft.
    EXPECT_EQ(productImportDraftFromJson(Json{{"type", 5}, {"attributes", "x"}}), ProductImportDraft());
}
