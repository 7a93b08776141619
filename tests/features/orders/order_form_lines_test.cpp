// The order form's arithmetic and its lines: amounts as typed, totals, the
// labels of variants and what a chosen or scanned variant becomes.
#include "core/l10n/app_formatters.h"
#include "features/orders/order_form_totals.h"
#include "features/orders/order_line_draft.h"

#include <gtest/gtest.h>

using namespace orvanta::orders;

using namespace orvanta;

namespace {

// Drops U+200E, U+200F, U+2068 and U+2069 so that labels compare by their words alone. The
// argument is a copy, so the caller's string keeps its marks.
QString plain(QString text)
{
    // U+2066 and U+2067 are not in this list, unlike in the fixture's function of the same name. A
    // label that began to use them would fail the comparisons below.
    for (const char16_t mark : {u'\u200E', u'\u200F', u'\u2068', u'\u2069'})
        text.remove(QChar(mark));
    return text;
}

// The name is derived from the id, as in "v2" for variant 2, which lets the merge test tell a kept
// name from a replaced one. Fields not set here, such as the image, stay at their defaults.
OrderLineDraft line(qint64 variantId, double price, qint64 quantity)
{
    OrderLineDraft draft;
    draft.variantId = variantId;
    draft.name = QStringLiteral("v%1").arg(variantId);
    draft.unitPrice = price;
    draft.quantity = quantity;
    return draft;
}

TEST(OrderFormTotals, AmountsAreReadAsTyped)
{
    struct Case
    {
        const char* text;
        // No value means the text is refused, which is different from an amount of 0.
        std::optional<double> expected;
    };
    // Grouping signs vanish wherever they are accepted, but a space inside the number refuses the
    // whole text, while spaces around it are ignored. Exponents and the words for infinity and
    // not-a-number are refused even though common number parsers take them.
    const Case cases[] = {
        {"1200", 1200},
        {"1,200", 1200},
        {"  45000  ", 45000},
        {"۱۲۰۰", 1200},           // Persian digits
        {"١٢٠٠", 1200},           // Arabic-Indic digits
        {"۱٬۲۰۰٫۵", 1200.5},      // Persian group and decimal separators
        {"12.5", 12.5},
        {".5", 0.5},
        {"-5", -5},               // parses; the callers decide what a negative means
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"1e5", std::nullopt},    // no exponents
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"12.5.1", std::nullopt},
        {"1 200", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Compares whether a value is there and then the value itself. Exact equality works
        // because the fractions used, such as 1200.5 and 12.5, have exact binary forms.
        EXPECT_EQ(OrderFormTotals::parseAmount(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(OrderFormTotals, DiscountIsCappedAndTheTotalNeverNegative)
{
    // 50000 × 2 + 100000 × 1 gives the subtotal of 200000 that the rows below rely on.
    const QList<OrderLineDraft> lines{line(1, 50000, 2), line(2, 100000, 1)}; // 200000
    struct Case
    {
        const char* name;
        QList<OrderLineDraft> lines;
        const char* discount;
        const char* shipping;
        double subtotal, discountAmount, shipping_, total;
    };
    // The discount is held between 0 and the subtotal, then the total is subtotal − discount +
    // shipping, not below 0. A discount of 500000 becomes 200000, and 200000 − 200000 + 30000
    // leaves 30000. With shipping at −300000 the sum is −100000, so the total reads 0 while the
    // shipping figure stays as typed.
    const Case cases[] = {
        {"plain", lines, "20000", "45000", 200000, 20000, 45000, 225000},
        {"discount above the subtotal is capped", lines, "500000", "30000", 200000, 200000, 30000, 30000},
        {"empty fields count as 0", lines, "", "", 200000, 0, 0, 200000},
        {"unparsable fields count as 0", lines, "x", "y", 200000, 0, 0, 200000},
        {"negative discount counts as 0", lines, "-100", "0", 200000, 0, 0, 200000},
        {"negative shipping is not clamped but the total is", lines, "0", "-300000", 200000, 0, -300000, 0},
        {"no lines: nothing to discount", {}, "1000", "5000", 0, 0, 5000, 5000},
        {"Persian digits", lines, "۱۰۰۰۰", "۵۰۰۰", 200000, 10000, 5000, 195000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OrderFormTotals t = OrderFormTotals::of(c.lines, QString::fromUtf8(c.discount), QString::fromUtf8(c.shipping));
        EXPECT_DOUBLE_EQ(t.subtotal, c.subtotal);
        EXPECT_DOUBLE_EQ(t.discount, c.discountAmount);
        EXPECT_DOUBLE_EQ(t.shipping, c.shipping_);
        EXPECT_DOUBLE_EQ(t.total, c.total);
    }
}

// The text has plain digits and no grouping, so it can stand in an input field; the price dialog
// starts from it. A fraction is kept when there is one, as in 1250.5.
TEST(OrderFormTotals, AmountTextDropsTheFractionOfWholeNumbers)
{
    EXPECT_EQ(OrderFormTotals::amountText(45000.0), QStringLiteral("45000"));
    EXPECT_EQ(OrderFormTotals::amountText(0), QStringLiteral("0"));
    EXPECT_EQ(OrderFormTotals::amountText(1250.5), QStringLiteral("1250.5"));
}

TEST(OrderLineDraft, StockLabel)
{
    struct Case
    {
        const char* name;
        Json variant;
        QString expected;
    };
    // Each row is cut to a whole number before the rows are added: 1.9 and 1.9 give 1 + 1 = 2,
    // where cutting the sum 3.8 would give 3. A sum of 0 or less reads as out of stock, as −2 + 1
    // = −1 does. When tracking is off, the rows are not counted at all.
    const Case cases[] = {
        {"untracked", Json{{"track_inventory", false}, {"stocks", Json::array({Json{{"available", 3}}})}},
         QStringLiteral("موجودی: نامحدود")},
        {"summed over rows", Json{{"track_inventory", true}, {"stocks", Json::array({Json{{"available", 3}}, Json{{"available", 2}}})}},
         QStringLiteral("موجودی: 5 عدد")},
        {"missing flag counts as tracked", Json{{"stocks", Json::array({Json{{"available", "4"}}})}}, QStringLiteral("موجودی: 4 عدد")},
        {"fractions are cut", Json{{"stocks", Json::array({Json{{"available", 1.9}}, Json{{"available", 1.9}}})}},
         QStringLiteral("موجودی: 2 عدد")},
        {"no rows", Json{{"track_inventory", true}, {"stocks", Json::array()}}, QStringLiteral("ناموجود")},
        {"no stocks key", Json::object(), QStringLiteral("ناموجود")},
        {"rows that are not objects are skipped", Json{{"stocks", Json::array({5, nullptr})}}, QStringLiteral("ناموجود")},
        {"oversold", Json{{"stocks", Json::array({Json{{"available", -2}}, Json{{"available", 1}}})}}, QStringLiteral("ناموجود")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OrderLineDraft::stockLabel(c.variant), c.expected);
    }
}

TEST(OrderLineDraft, VariantLabelNamesTheProductOnceAndSkipsEmptyParts)
{
    const Json product{{"name", "مانتو لینن"}};
    // The price comes from the formatter, not from a literal, so these checks follow its wording.
    // It is used unstripped on the expected side, so it must hold none of the characters that
    // plain removes.
    const QString price = AppFormatters::money(1390000);
    // " · " between the parts, a Persian comma where it meets the price's digits.
    const QString dot = QStringLiteral(" · ");
    const QString comma = QStringLiteral("، ");
    // The SKU is trimmed, so " MNT-M " shows as MNT-M. The stock part has a no-break space after
    // its colon, spelled out here because it looks like an ordinary space.
    EXPECT_EQ(plain(OrderLineDraft::variantLabel(product, Json{{"title", "M"}, {"sku", " MNT-M "}, {"price", 1390000}, {"track_inventory", false}})),
              QStringLiteral("M") + dot + QStringLiteral("MNT-M") + comma + price + dot + QStringLiteral("موجودی:\u00A0نامحدود"));
    // A title equal to the product name, and no SKU.
    EXPECT_EQ(plain(OrderLineDraft::variantLabel(product, Json{{"title", "مانتو لینن"}, {"sku", ""}, {"price", "1390000"}})),
              QStringLiteral("مانتو لینن") + comma + price + dot + QStringLiteral("ناموجود"));
    // No title, no product name.
    EXPECT_EQ(plain(OrderLineDraft::variantLabel(Json::object(), Json{{"price", nullptr}})),
              QStringLiteral("محصول") + comma + AppFormatters::money(0) + dot + QStringLiteral("ناموجود"));
}

// Compares the raw text without plain, because the marks are what is checked. One U+200F opens the
// label, each part sits between U+2068 and U+2069, and the comma stays outside, so a Latin part
// cannot reorder its neighbours.
TEST(OrderLineDraft, PartsAreIsolatedInTheLanguagesDirection)
{
    // Persian (the default without a locale controller): right to left, each part on its own.
    EXPECT_EQ(OrderLineDraft::joinParts({QStringLiteral("۲۰×۲۰"), QStringLiteral("KSH-20")}),
              QStringLiteral("\u200F\u2068۲۰×۲۰\u2069، \u2068KSH-20\u2069"));
}

TEST(OrderLineDraft, ImageFallsBackToTheProductsImages)
{
    // Two images, so that the result shows the first one being taken.
    const Json images = Json::array({Json{{"url", "/media/first.jpg"}}, Json{{"url", "/media/second.jpg"}}});
    struct Case
    {
        const char* name;
        Json product;
        Json variant;
        std::optional<QString> expected;
    };
    // The order is the variant's image_url, then the product's primary_image, then the first entry
    // of images. A null counts as absent and passes the choice on, and an entry that is not an
    // object gives no image.
    const Case cases[] = {
        {"variant's own", Json{{"primary_image", Json{{"url", "/media/p.jpg"}}}}, Json{{"id", 1}, {"image_url", "/media/v.jpg"}},
         QStringLiteral("/media/v.jpg")},
        {"primary image", Json{{"primary_image", Json{{"url", "/media/p.jpg"}}}, {"images", images}}, Json{{"id", 1}},
         QStringLiteral("/media/p.jpg")},
        {"first image", Json{{"primary_image", nullptr}, {"images", images}}, Json{{"id", 1}, {"image_url", nullptr}},
         QStringLiteral("/media/first.jpg")},
        {"none", Json{{"images", Json::array({"not an object"})}}, Json{{"id", 1}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OrderLineDraft::fromVariant(c.product, c.variant).imageUrl, c.expected);
    }
}

TEST(OrderLineDraft, FromVariantAndFromScan)
{
    const Json product{{"name", "مانتو لینن"}, {"primary_image", Json{{"url", "/media/p.jpg"}}}, {"images", Json::array({Json{{"url", "/media/i.jpg"}}})}};
    // The id and price are text here and must still be read as numbers. The expected name puts M
    // before طوسی, the order written here; sorting the keys would put رنگ first, so this also
    // holds the attributes to their given order.
    const Json variant{{"id", "5012"}, {"title", "M"}, {"sku", "MNT-M"}, {"price", "1390000"},
                       {"attributes_json", Json{{"سایز", "M"}, {"رنگ", "طوسی"}}}, {"stocks", Json::array({Json{{"available", 5}}})}};

    const OrderLineDraft picked = OrderLineDraft::fromVariant(product, variant);
    EXPECT_EQ(picked.variantId, 5012);
    EXPECT_EQ(picked.name, OrderLineDraft::variantLabel(product, variant));
    EXPECT_DOUBLE_EQ(picked.unitPrice, 1390000);
    EXPECT_EQ(picked.quantity, 1);

    // A scanned line is named by the product with its attribute values in brackets, not by the
    // label with SKU, price and stock that a picked line gets.
    const OrderLineDraft scanned = OrderLineDraft::fromScan(product, variant);
    EXPECT_EQ(scanned.variantId, 5012);
    EXPECT_EQ(scanned.name, QStringLiteral("مانتو لینن (M / طوسی)"));
    EXPECT_EQ(scanned.imageUrl, QStringLiteral("/media/p.jpg"));
    // The scan path takes no image from "images".
    EXPECT_EQ(OrderLineDraft::fromScan(Json{{"images", Json::array({Json{{"url", "/i.jpg"}}})}}, Json{{"id", 1}}).imageUrl, std::nullopt);
    // No attributes, no product name.
    EXPECT_EQ(OrderLineDraft::fromScan(Json::object(), Json{{"id", 1}, {"attributes_json", Json::object()}}).name, QStringLiteral("محصول"));
    // A missing price gives 0, not a failure.
    EXPECT_EQ(OrderLineDraft::fromScan(Json::object(), Json{{"id", 1}}).unitPrice, 0);
}

TEST(OrderLineDraft, ActiveVariantsKeepOrderAndTreatMissingStatusAsActive)
{
    // Covers the cases by id: 1 and 4 have a status other than active, 2 has none and counts as
    // active, and the text entry is skipped because it is no object.
    const Json product{{"variants", Json::array({Json{{"id", 1}, {"status", "inactive"}}, Json{{"id", 2}}, "junk",
                                                 Json{{"id", 3}, {"status", "active"}}, Json{{"id", 4}, {"status", "draft"}}})}};
    const QList<Json> active = OrderLineDraft::activeVariants(product);
    // Must stop the test on a wrong size, since the list is indexed right after.
    ASSERT_EQ(active.size(), 2);
    EXPECT_EQ(active[0]["id"], 2);
    EXPECT_EQ(active[1]["id"], 3);
    EXPECT_TRUE(OrderLineDraft::activeVariants(Json{{"variants", nullptr}}).isEmpty());
}

TEST(OrderLineDraft, MergingAddsToTheSameVariantAndKeepsItsNameAndPrice)
{
    QList<OrderLineDraft> lines{line(1, 100, 1), line(2, 200, 1)};
    OrderLineDraft again = line(2, 999, 3);
    again.name = QStringLiteral("other");
    // The result is the index of the line that took the draft: 1 for the existing variant 2, whose
    // quantity becomes 1 + 3 = 4. Its price stays 200, not 999.
    EXPECT_EQ(OrderLineDraft::mergeInto(lines, again), 1);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].quantity, 4);
    EXPECT_DOUBLE_EQ(lines[1].unitPrice, 200);
    EXPECT_EQ(lines[1].name, QStringLiteral("v2"));
    // An unknown variant is appended, so its index is the old size, 2.
    EXPECT_EQ(OrderLineDraft::mergeInto(lines, line(3, 300, 1)), 2);
    EXPECT_EQ(lines.size(), 3);
}

} // namespace
