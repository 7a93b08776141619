// What the product list reads out of its records and what it asks for.
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/l10n/locale_controller.h"
#include "core/prefs/prefs.h"
#include "features/catalog/product_list_query.h"
#include "features/catalog/product_record.h"

#include "support/visual_order.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvanta::catalog;

using namespace orvanta;

namespace {

using Pairs = Query;

Json product(const char* json)
{
    return Json::parse(json);
}

} // namespace

// The expected pairs are compared in order: page, per_page and sort come first, then only the
// filters that are set.
TEST(ProductListQueryTest, EachSortFilterAndSearchGoesIntoTheQuery)
{
    struct Case
    {
        const char* name;
        ProductListFilters filters;
        Pairs extra; // after page, per_page and sort
    };
    ProductListFilters all;
    all.status = QStringLiteral("archived");
    all.categoryId = 12;
    // False is a set value, not a missing one: it sends in_stock=false, while a filter left unset
    // sends no in_stock at all.
    all.inStock = false;
    all.search = QStringLiteral("  گلدان ");
    all.sort = ProductSort::priceDesc;
    ProductListFilters spaces;
    spaces.search = QStringLiteral("   ");
    ProductListFilters inStock;
    inStock.inStock = true;
    const Case cases[] = {
        {"nothing set", {}, {}},
        {"every filter and a trimmed search", all,
         {{"status", "archived"}, {"category_id", "12"}, {"in_stock", "false"}, {"q", QStringLiteral("گلدان")}}},
        {"a search of spaces sends no q", spaces, {}},
        {"in stock", inStock, {{"in_stock", "true"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page number is the one passed in, 3 here, and the page size is 20 in every case. The
        // sort is sent even when nothing was chosen, as its default value.
        Pairs expected{{"page", "3"}, {"per_page", "20"}, {"sort", productSortValue(c.filters.sort)}};
        expected.append(c.extra);
        EXPECT_EQ(productListQuery(c.filters, 3), expected);
    }
    // Status, category and stock make three. The search and the sort are set too but do not count
    // as active filters.
    EXPECT_EQ(all.activeCount(), 3);
    EXPECT_EQ(spaces.activeCount(), 0);

    // Both lists run parallel to productSorts(), so a sort added or moved there needs the same
    // change at the same index in each.
    const QStringList wire{"newest", "oldest", "name_asc", "name_desc", "price_asc", "price_desc", "status"};
    const QStringList labels{QStringLiteral("جدیدترین"), QStringLiteral("قدیمی\u200cترین"), QStringLiteral("نام (الف→ی)"),
                             QStringLiteral("نام (ی→الف)"), QStringLiteral("ارزان\u200cترین"), QStringLiteral("گران\u200cترین"),
                             QStringLiteral("وضعیت")};
    ASSERT_EQ(productSorts().size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(productSortValue(productSorts()[i]), wire[i]);
        EXPECT_EQ(productSortLabel(productSorts()[i]), labels[i]);
        ProductListFilters sorted;
        sorted.sort = productSorts()[i];
        // Index 2 is the sort pair, after page and per_page.
        EXPECT_EQ(productListQuery(sorted, 1)[2].second, wire[i]);
    }
}

// A selection replaces the filters altogether instead of narrowing them, and it is used only when
// it is asked for and holds at least one id.
TEST(ProductListQueryTest, ThePriceExportAsksForTheSelectionOrTheFilters)
{
    ProductListFilters filters;
    filters.search = QStringLiteral(" x ");
    filters.status = QStringLiteral("active");
    filters.categoryId = 7;
    filters.inStock = false;
    filters.sort = ProductSort::nameAsc;
    // Unlike the list query, q leads here, and the sort, page and page size are left out. The
    // search is trimmed in the same way, so " x " becomes "x".
    const Pairs byFilters{{"q", "x"}, {"status", "active"}, {"category_id", "7"}, {"in_stock", "false"}};
    // The ids are joined in the order given, not sorted: 12, 7, 30 gives "12,7,30".
    EXPECT_EQ(priceExportQuery(filters, {12, 7, 30}, true), (Pairs{{"product_ids", "12,7,30"}}));
    EXPECT_EQ(priceExportQuery(filters, {12, 7, 30}, false), byFilters);
    // Asked for the selection without one: the filters.
    EXPECT_EQ(priceExportQuery(filters, {}, true), byFilters);
    EXPECT_TRUE(priceExportQuery({}, {}, false).isEmpty());
}

// Values of the wrong JSON type count as missing here: a price of "90000" reads as no price, an
// in_stock of "true" as out of stock and a variants_count of "4" as 0.
TEST(ProductRecordTest, PriceLineStockAndVariantCountFollowTheRecord)
{
    struct Case
    {
        const char* json;
        QString price;
        QString stock;
        qint64 variants;
    };
    // Equal bounds of 120000 show the plain amount, while 120000 to 250000 shows the lower one
    // after "از"; a minimum without a maximum is plain as well. A numeric variants_count wins over
    // the array and loses its fraction, so 2.9 beside one variant gives 2. Without that field the
    // array's length counts.
    const Case cases[] = {
        {R"({"id": 1})", QStringLiteral("بدون قیمت"), QStringLiteral("ناموجود"), 0},
        {R"({"min_price": 120000, "max_price": 120000, "in_stock": true, "variants_count": 3})",
         AppFormatters::money(120000.0), QStringLiteral("موجود"), 3},
        {R"({"min_price": 120000, "max_price": 250000, "in_stock": "true", "variants": [{}, {}]})",
         QStringLiteral("از ") + AppFormatters::isolated(AppFormatters::money(120000.0)), QStringLiteral("ناموجود"), 2},
        {R"({"min_price": 90000, "in_stock": false, "variants_count": 2.9, "variants": [{}]})", AppFormatters::money(90000.0),
         QStringLiteral("ناموجود"), 2},
        {R"({"min_price": "90000", "variants_count": "4"})", QStringLiteral("بدون قیمت"), QStringLiteral("ناموجود"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const Json record = product(c.json);
        EXPECT_EQ(product_record::priceLine(record), c.price);
        EXPECT_EQ(product_record::stockLabel(record), c.stock);
        EXPECT_EQ(product_record::variantCount(record), c.variants);
    }
}

// An English card keeps the amount, its unit and the counts in their own
// order beside the Persian words: "از 770,000 Toman", never "770,000 از
// Toman", and the count stays beside "وریانت".
TEST(ProductRecordTest, AnEnglishCardKeepsItsAmountAndCountsInOrder)
{
    MemoryPrefs prefs;
    LocaleController english(prefs);
    english.setLocale(QStringLiteral("en"));
    // The record readers take no locale argument, so the English one has to be registered as
    // current before any line is built.
    english.registerAsCurrent();
    const Json record = product(R"({"type": "variable", "min_price": 770000, "max_price": 990000, "in_stock": false, "variants_count": 1})");
    // Read from the left, as the English line is laid out; a Persian word comes out reversed.
    const auto reversed = [](QString word) {
        std::reverse(word.begin(), word.end());
        return word;
    };
    // The minimum of 770,000 lies below the maximum of 990,000, so the line needs "از" and mixes
    // both writing directions.
    EXPECT_EQ(test::visualOrder(product_record::priceLine(record), Qt::LeftToRight),
              reversed(QStringLiteral("از")) + QStringLiteral(" 770,000 Toman"));
    const QString details = test::visualOrder(product_record::detailsLine(record), Qt::LeftToRight);
    EXPECT_TRUE(details.startsWith(AppLabels::productType(Json("variable")))) << details.toStdString();
    // The count must stand directly left of its word, with the stock label after the dot; a count
    // that jumped over the word would break this match.
    EXPECT_TRUE(details.contains(QStringLiteral("1 ") + reversed(QStringLiteral("وریانت")) + QStringLiteral(" · ")
                                 + reversed(QStringLiteral("ناموجود"))))
        << details.toStdString();
}

// Ids may come as numbers or as numeric text, but text with other characters, null and a negative
// number give no id.
TEST(ProductRecordTest, IdsThumbsAndCategoryNamesAreReadTolerantly)
{
    struct IdCase
    {
        const char* json;
        std::optional<qint64> id;
    };
    // 42.9 is cut to 42, not rounded to 43, and "42" reads as 42, whereas "4x" is refused whole
    // rather than read as 4.
    const IdCase ids[] = {
        {R"({"id": 42})", 42}, {R"({"id": 42.9})", 42}, {R"({"id": "42"})", 42},
        {R"({"id": "4x"})", std::nullopt}, {R"({"id": null})", std::nullopt}, {R"({"id": -3})", std::nullopt},
    };
    for (const IdCase& c : ids)
        EXPECT_EQ(product_record::idOf(product(c.json)), c.id) << c.json;

    // The first image in the list is the thumbnail; an empty list and a missing one both give
    // none.
    EXPECT_EQ(product_record::thumbUrl(product(R"({"images": [{"url": "/a.png"}, {"url": "/b.png"}]})")), QStringLiteral("/a.png"));
    EXPECT_EQ(product_record::thumbUrl(product(R"({"images": []})")), std::nullopt);
    EXPECT_EQ(product_record::thumbUrl(product(R"({})")), std::nullopt);

    // The second id is text on purpose: looking up the number 4 must still find it. The third
    // entry has no name, so its id matches and the result is still empty, the same as for the
    // unknown id 9.
    const Json categories = Json::parse(R"([{"id": 3, "name": "سفال"}, {"id": "4", "name": "مس"}, {"id": 5}])");
    EXPECT_EQ(product_record::categoryName(categories, 3), QStringLiteral("سفال"));
    EXPECT_EQ(product_record::categoryName(categories, 4), QStringLiteral("مس"));
    EXPECT_EQ(product_record::categoryName(categories, 5), std::nullopt);
    EXPECT_EQ(product_record::categoryName(categories, 9), std::nullopt);
    // A product without a category can pass its empty id straight in and gets no name back.
    EXPECT_EQ(product_record::categoryName(categories, std::nullopt), std::nullopt);
}
