/*
 * Checks the functions that turn inventory records into what the pages show and send, by calling
 * them directly on Json built in place, with no page or server. The cases cover stock cards and
 * queries, roles, adjustments, transfers, warehouses, movements and barcode hits, with an eye to
 * missing, blank, fractional or mistyped values. Texts and request bodies are compared whole, so
 * wording, digit script and key order are part of what is fixed here. The tests share no state;
 * stockRow() is the common starting record for several of them.
 */
#include "core/l10n/app_formatters.h"
#include "features/inventory/barcode_scanner_dialog.h"
#include "features/inventory/inventory_records.h"

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::inventory;

namespace {

// A complete stock row with 10 on hand and 4 reserved. Entries of `extra` replace top-level keys
// whole: passing a "variant" drops the default sku, barcode and product with it, nothing is merged
// inside.
Json stockRow(Json extra = Json::object())
{
    Json row{{"variant_id", 7001},
             {"warehouse_id", 2},
             {"on_hand", 10},
             {"reserved", 4},
             {"variant", Json{{"sku", "P-1"}, {"barcode", "626"}, {"low_stock_threshold", nullptr}, {"product", Json{{"name", "گلدان"}}}}},
             {"warehouse", Json{{"name", "شعبه"}}}};
    for (const auto& [key, value] : extra.items())
        row[key] = value;
    return row;
}

TEST(InventoryRecords, StockQueryKeepsKeysInOrderAndDropsEmptyOnes)
{
    EXPECT_EQ(stockQuery(1, {}), (QueryList{{"page", "1"}}));
    // A text of spaces counts as no text, and a false low-stock flag is left out instead of being
    // sent as "false".
    EXPECT_EQ(stockQuery(3, StockFilter{QStringLiteral("   "), std::nullopt, false}), (QueryList{{"page", "3"}}));
    // The text is trimmed and its Persian digits become ASCII, so " ۱۲۳ " is sent as 123.
    EXPECT_EQ(stockQuery(1, StockFilter{QStringLiteral(" ۱۲۳ "), 2, true}),
              (QueryList{{"page", "1"}, {"q", "123"}, {"warehouse_id", "2"}, {"low_stock", "true"}}));
}

TEST(InventoryRecords, StockCardValues)
{
    struct Case
    {
        const char* name;
        Json row;
        qint64 available;
        bool low;
    };
    // Without "available" it is on hand less reserved, never below 0: 3 - 5 gives 0. Low is judged
    // on the amount on hand, not on what is free: 6 on hand against a threshold of 5 is not low,
    // although 6 - 4 leaves only 2. Exactly 5 is low, and a null threshold is never low.
    const Case cases[] = {
        {"available from the record", stockRow(Json{{"available", 6}}), 6, false},
        {"available worked out", stockRow(Json{{"on_hand", 3}, {"reserved", 5}}), 0, false},
        {"at the threshold is low",
         stockRow(Json{{"on_hand", 5}, {"variant", Json{{"sku", "S"}, {"low_stock_threshold", 5}}}}), 1, true},
        {"above the threshold", stockRow(Json{{"on_hand", 6}, {"variant", Json{{"low_stock_threshold", 5}}}}), 2, false},
        {"fractions dropped", stockRow(Json{{"on_hand", 7.9}, {"reserved", 1.2}}), 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StockCard card = stockCard(c.row);
        EXPECT_EQ(card.available, c.available);
        EXPECT_EQ(card.low, c.low);
    }
    EXPECT_EQ(stockCard(stockRow()).title, QStringLiteral("گلدان"));
    // The title falls back step by step: product name, then sku, then a fixed word.
    EXPECT_EQ(stockTitle(Json{{"variant", Json{{"sku", "X-9"}}}}), QStringLiteral("X-9"));
    EXPECT_EQ(stockTitle(Json::object()), QStringLiteral("وریانت"));
    // The variant's own image first, else the product's.
    const Json images{{"variant", Json{{"images", Json::array()}, {"product", Json{{"images", Json::array({Json{{"url", "/p.png"}}})}}}}}};
    EXPECT_EQ(stockCard(images).imageUrl, QStringLiteral("/p.png"));
    EXPECT_TRUE(stockCard(Json::object()).imageUrl.isEmpty());
}

TEST(InventoryRecords, RoleRules)
{
    struct Case
    {
        const char* role;
        bool write, warehouses, store;
    };
    // The three rights narrow from left to right: in these rows whoever may manage the store may
    // manage warehouses, and whoever may manage warehouses may write stock. An empty role has none
    // of them.
    const Case cases[] = {{"owner", true, true, true},         {"admin", true, true, true},
                          {"warehouse_manager", true, true, false}, {"staff", true, false, false},
                          {"order_manager", true, false, false},   {"viewer", false, false, false},
                          {"support_agent", false, false, false},  {"", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(canWriteInventory(QString::fromUtf8(c.role)), c.write);
        EXPECT_EQ(canManageWarehouse(QString::fromUtf8(c.role)), c.warehouses);
        EXPECT_EQ(canManageStore(QString::fromUtf8(c.role)), c.store);
    }
    EXPECT_EQ(roleOf(Json::object()), QString());
    EXPECT_EQ(roleOf(Json{{"role", "staff"}}), QStringLiteral("staff"));
}

TEST(InventoryRecords, ReservationHoursFromTheStore)
{
    // Wraps a value of any Json type in the nesting the setting is read from, so the cases below
    // differ only in that value.
    const auto store = [](Json hours) { return Json{{"settings", Json{{"inventory", Json{{"reservation_ttl_hours", hours}}}}}}; };
    EXPECT_EQ(reservationHours(Json::object()), 8);
    // Not a whole number, so the default of 8 applies; it is not cut to 12.
    EXPECT_EQ(reservationHours(store(12.5)), 8);
    EXPECT_EQ(reservationHours(store("abc")), 8);
    // Whole numbers outside the range are pulled to its ends, 1 and 168, and do not fall back to
    // the default.
    EXPECT_EQ(reservationHours(store(0)), 1);
    EXPECT_EQ(reservationHours(store(500)), 168);
    EXPECT_EQ(reservationHours(store(24)), 24);
    // A whole number written as a string is accepted as well.
    EXPECT_EQ(reservationHours(store("36")), 36);
}

TEST(InventoryRecords, AdjustPreviewAndValidity)
{
    AdjustInput input;
    // With 10 on hand and 4 reserved, 4 is the least that "out" and "set" may leave behind.
    input.onHand = 10;
    input.reserved = 4;
    struct Case
    {
        const char* type;
        const char* quantity;
        qint64 resulting;
        const char* line;
        bool valid;
    };
    // Taking 6 out leaves exactly the 4 reserved and passes; 7 leaves 3 and fails. For "in", an
    // empty, negative or fractional quantity counts as 0, and 0 is not valid. For "set" the
    // difference is the new amount less 10, so 12 gives +2, and setting the same 10 is allowed.
    const Case cases[] = {
        {"out", "6", 4, "کاهش موجودی (-6)", true},
        {"out", "7", 3, "کاهش موجودی (-7)", false},
        {"in", "۵", 15, "افزایش موجودی (+5)", true},
        {"in", "0", 10, "افزایش موجودی (+0)", false},
        {"in", "", 10, "افزایش موجودی (+0)", false},
        {"in", "-5", 10, "افزایش موجودی (+0)", false},
        {"in", "1.5", 10, "افزایش موجودی (+0)", false},
        {"set", "12", 12, "تنظیم قطعی روی 12 (اختلاف: +2)", true},
        {"set", "10", 10, "تنظیم قطعی روی 10 (اختلاف: 0)", true},
        {"set", "4", 4, "تنظیم قطعی روی 4 (اختلاف: -6)", true},
        {"set", "3", 3, "تنظیم قطعی روی 3 (اختلاف: -7)", false},
        {"set", "", 0, "تنظیم قطعی روی 0 (اختلاف: -10)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.quantity);
        const AdjustPreview p = adjustPreview(QString::fromUtf8(c.type), input, QString::fromUtf8(c.quantity));
        EXPECT_EQ(p.resulting, c.resulting);
        // Persian digits inside the Persian sentence, never grouped.
        EXPECT_EQ(p.line, AppFormatters::toFaDigits(QString::fromUtf8(c.line)));
        EXPECT_EQ(p.valid, c.valid);
    }
    // Receiving into a warehouse that holds less than its reservations is fine.
    AdjustInput oversold;
    oversold.onHand = 1;
    oversold.reserved = 5;
    // 1 + 2 makes 3, still below the 5 reserved, yet valid: the floor that binds "out" and "set"
    // does not bind "in".
    EXPECT_TRUE(adjustPreview(QStringLiteral("in"), oversold, QStringLiteral("2")).valid);
    // The tone follows validity here: 3 is below the reserved 4 and bad, while an unchanged 10 is
    // good.
    EXPECT_EQ(adjustPreview(QStringLiteral("set"), input, QStringLiteral("3")).tone, AdjustPreview::Tone::bad);
    EXPECT_EQ(adjustPreview(QStringLiteral("set"), input, QStringLiteral("10")).tone, AdjustPreview::Tone::good);
}

TEST(InventoryRecords, MovementAndTransferBodies)
{
    AdjustInput input = adjustInputOfStock(stockRow());
    EXPECT_EQ(input.variantId, 7001);
    EXPECT_EQ(input.warehouseId, 2);
    EXPECT_EQ(input.barcode, QStringLiteral("626"));
    // Zero is a real quantity for "set" and is sent as such. A note of spaces becomes null, and
    // comparing the dumped text pins the key order too.
    EXPECT_EQ(movementBody(input, QStringLiteral("set"), 0, QStringLiteral("   ")).dump(),
              R"({"warehouse_id":2,"variant_id":7001,"type":"set","quantity":0,"note":null})");
    EXPECT_EQ(movementBody(input, QStringLiteral("in"), 3, QStringLiteral(" فاکتور ")).dump(),
              R"({"warehouse_id":2,"variant_id":7001,"type":"in","quantity":3,"note":"فاکتور"})");
    EXPECT_EQ(transferBody(1, 2, 7001, 4, {}).dump(),
              R"({"from_warehouse_id":1,"to_warehouse_id":2,"variant_id":7001,"quantity":4,"note":null})");

    // A low-stock row without "warehouse_id" restocks its warehouse map's id.
    const AdjustInput low = adjustInputOfLowStock(Json{{"variant_id", 9}, {"warehouse", Json{{"id", 3}, {"name", "قدیمی"}}}, {"on_hand", 2}});
    EXPECT_EQ(low.warehouseId, 3);
    EXPECT_EQ(low.title, QStringLiteral("کالا"));
    EXPECT_FALSE(low.barcode.has_value());
}

TEST(InventoryRecords, TransferChecks)
{
    // Variant 1 has 5 free in warehouse 1 and none in warehouse 2, and variant 2 has 3 - 1 = 2
    // free in warehouse 1. The third row names no variant.
    const Json stocks = Json::array({Json{{"variant_id", 1}, {"warehouse_id", 1}, {"available", 5}},
                                     Json{{"variant_id", 1}, {"warehouse_id", 2}, {"on_hand", 0}},
                                     Json{{"warehouse_id", 1}},
                                     Json{{"variant_id", 2}, {"warehouse_id", 1}, {"on_hand", 3}, {"reserved", 1}}});
    struct Case
    {
        qint64 from, to, variant;
        const char* quantity;
        bool valid, over;
        qint64 available;
    };
    // From warehouse 1, moving all 5 passes and 6 is over. An empty quantity or 0 is not valid but
    // is not over either, so the page can tell the two apart. The same warehouse at both ends is
    // refused even though 1 of 5 would be there.
    const Case cases[] = {{1, 2, 1, "5", true, false, 5},  {1, 2, 1, "6", false, true, 5}, {1, 2, 1, "", false, false, 5},
                          {1, 1, 1, "1", false, false, 5}, {2, 1, 1, "40", true, false, 0}, {1, 2, 2, "2", true, false, 2},
                          {1, 2, 1, "0", false, false, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        const TransferCheck check = transferCheck(stocks, c.from, c.to, c.variant, QString::fromUtf8(c.quantity));
        EXPECT_EQ(check.valid, c.valid);
        EXPECT_EQ(check.overAvailable, c.over);
        EXPECT_EQ(check.available, c.available);
    }
    const auto choices = transferChoices(stocks);
    // Four rows give two choices: variant 1 is listed once although two warehouses hold it, and
    // the row without a variant is skipped.
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices[0].first, 1);
    EXPECT_EQ(choices[1].first, 2);
}

TEST(InventoryRecords, WarehouseBodiesAndSubtitles)
{
    // Missing or blank code and address are sent as null, not left out. Only is_active drops out
    // of the body when it has no value.
    EXPECT_EQ(warehouseBody(QStringLiteral(" انبار "), {}, QStringLiteral("  "), false, std::nullopt).dump(),
              R"({"name":"انبار","code":null,"address":null,"is_default":false})");
    EXPECT_EQ(warehouseBody(QStringLiteral("ب"), QStringLiteral(" B1 "), QStringLiteral("آدرس"), true, true).dump(),
              R"({"name":"ب","code":"B1","address":"آدرس","is_default":true,"is_active":true})");
    // An empty code is shown as it is, whereas an absent one becomes "-". A null address leaves
    // out its whole part, separator included.
    EXPECT_EQ(warehouseSubtitle(Json{{"code", ""}, {"address", nullptr}}), QStringLiteral("کد: "));
    EXPECT_EQ(warehouseSubtitle(Json::object()), QStringLiteral("کد: -"));
    EXPECT_EQ(warehouseSubtitle(Json{{"code", "M"}, {"address", "تهران"}}), QStringLiteral("کد: M · آدرس: تهران"));
}

TEST(InventoryRecords, MovementLabelsSignsAndFilter)
{
    EXPECT_EQ(movementTypeLabel(Json("in")), QStringLiteral("ورود کالا"));
    // A type without a label of its own is shown by its raw name, and a null one as "-", so the
    // cell is not left blank.
    EXPECT_EQ(movementTypeLabel(Json("set")), QStringLiteral("set"));
    EXPECT_EQ(movementTypeLabel(Json()), QStringLiteral("-"));
    EXPECT_EQ(movementTypeColour(Json("set")), MovementColour::grey);
    EXPECT_EQ(movementTypeColour(Json("reserve")), MovementColour::amber);
    struct Case
    {
        Json quantity;
        const char* text;
        bool negative;
    };
    // Positive amounts get a plus sign, 0 gets none, and fractions are cut toward zero, so 2.8
    // reads +2. A null quantity reads as 0.
    const Case cases[] = {{5, "+5", false}, {-3, "-3", true}, {0, "0", false}, {2.8, "+2", false}, {Json(), "0", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(movementQuantityText(Json{{"quantity", c.quantity}}), AppFormatters::toFaDigits(QString::fromUtf8(c.text)));
        EXPECT_EQ(movementQuantityNegative(Json{{"quantity", c.quantity}}), c.negative);
    }
    EXPECT_EQ(movementTitle(Json::object()), QStringLiteral("کالا"));
    const Json moves = Json::array({Json{{"type", "in"}}, Json{{"type", "set"}}, Json{{"type", "in"}}});
    // No chosen type means every movement; a type that matches nothing gives an empty list, not
    // the full one.
    EXPECT_EQ(filterMovements(moves, std::nullopt).size(), 3u);
    EXPECT_EQ(filterMovements(moves, QStringLiteral("in")).size(), 2u);
    EXPECT_TRUE(filterMovements(moves, QStringLiteral("transfer")).empty());
    // Revenue may arrive as a string of digits and is still read as a number.
    EXPECT_EQ(revenueOf(Json{{"revenue", "125000"}}), 125000);
    EXPECT_EQ(revenueOf(Json::object()), 0);
}

TEST(BarcodeLookupValues, FormatCurrency)
{
    EXPECT_EQ(formatCurrency(1250000), QStringLiteral("1,250,000 تومان"));
    // Fractions are cut, never rounded up: 999.9 stays 999 and so gains no fourth digit and no
    // comma.
    EXPECT_EQ(formatCurrency(999.9), QStringLiteral("999 تومان"));
    EXPECT_EQ(formatCurrency(1000000.99), QStringLiteral("1,000,000 تومان"));
    EXPECT_EQ(formatCurrency(0), QStringLiteral("0 تومان"));
    // The sign stays outside the grouping. The digits are ASCII here, unlike those of the movement
    // quantities.
    EXPECT_EQ(formatCurrency(-1234), QStringLiteral("-1,234 تومان"));
}

TEST(BarcodeLookupValues, HitValuesAndPrintLine)
{
    BarcodeLookupResult hit;
    hit.product = Json{{"id", 5}, {"name", "گلدان"}};
    // The stock of a hit is summed over its warehouses with each amount cut first: 3 + 2 makes 5.
    // The bare 4 at the end is no stock record and adds nothing.
    hit.variant = Json{{"id", 70},
                       {"price", 120000},
                       {"barcode", "626"},
                       {"sku", "S1"},
                       {"attributes_json", Json{{"رنگ", "آبی"}, {"سایز", "L"}}},
                       {"stocks", Json::array({Json{{"on_hand", 3}}, Json{{"on_hand", 2.7}}, 4})}};
    const BarcodeHitValues values = barcodeHitValues(hit);
    EXPECT_EQ(values.stock, 5);
    EXPECT_EQ(values.attributes, QStringLiteral("آبی - L"));
    const Json line = barcodePrintLine(hit);
    // One label for each piece in stock is the starting number of copies.
    EXPECT_EQ(line["copies"], 5);
    EXPECT_EQ(line["variant_id"], 70);

    // A product without its variant: price 0, stock 0, one copy.
    BarcodeLookupResult bare;
    bare.product = Json{{"name", "بدون تنوع"}};
    const BarcodeHitValues empty = barcodeHitValues(bare);
    EXPECT_EQ(empty.price, 0);
    EXPECT_EQ(empty.stock, 0);
    EXPECT_TRUE(empty.barcode.isEmpty());
    // Stock is 0 here, but the copies do not go below 1, so the line still prints. The missing
    // variant id is sent as 0.
    EXPECT_EQ(barcodePrintLine(bare)["copies"], 1);
    EXPECT_EQ(barcodePrintLine(bare)["variant_id"], 0);
    EXPECT_EQ(barcodeHitValues(BarcodeLookupResult{}).name, QStringLiteral("کالا"));
}

TEST(BarcodeLookupValues, ResultFromRouteValues)
{
    EXPECT_FALSE(BarcodeLookupResult::fromVariant(QVariant()).has_value());
    // The way a hit comes as plain route values. The map has no product, and the result must still
    // hold an empty object there so that readers can look up keys in it.
    const QVariantMap map{{QStringLiteral("variant"), QVariantMap{{QStringLiteral("barcode"), QStringLiteral("1")}}}};
    const auto fromMap = BarcodeLookupResult::fromVariant(map);
    ASSERT_TRUE(fromMap);
    EXPECT_EQ(fromMap->variant["barcode"], "1");
    EXPECT_TRUE(fromMap->product.is_object());
    // The keys are put in against the alphabet on purpose: a QVariantMap sorts by key, so passing
    // the product through one would bring "a" back first.
    BarcodeLookupResult typed{Json{{"id", 1}}, Json{{"z", 1}, {"a", 2}}};
    const auto back = BarcodeLookupResult::fromVariant(typed.toVariant());
    ASSERT_TRUE(back);
    // The maps keep their key order.
    EXPECT_EQ(back->product.dump(), R"({"z":1,"a":2})");
}

} // namespace
