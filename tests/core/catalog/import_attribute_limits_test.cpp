/*
 * Pins the cleaning of imported attributes and variants before they are used. clip trims one text
 * and limits its length; sanitize applies such cleaning to a list of attributes, removing repeated
 * options and attributes left without a name or options. sanitizeDraft does the same for a whole
 * draft, cleans the variants as well, and returns a new draft. The product's type decides whether
 * variants left without attributes are dropped.
 */
#include "core/catalog/import_attribute_limits.h"

#include <gtest/gtest.h>

using namespace orvanta;

namespace {

// Makes a variant from name and value pairs. The price is optional, so the variants that are
// expected to vanish can go without one.
ProductImportVariant variant(QList<QPair<QString, QString>> pairs, std::optional<double> price = std::nullopt)
{
    ProductImportVariant v;
    v.attributes = std::move(pairs);
    v.price = price;
    return v;
}

} // namespace

TEST(ImportAttributeLimitsTest, ClipTrimsAndCutsAtOneHundredCodeUnits)
{
    const QString ninetyNine(99, QLatin1Char('a'));
    struct Case
    {
        const char* name;
        QString input;
        QString expected;
    };
    // Trimming happens both before and after the cut. In the second row 99 letters, a space and
    // "b" make 101 units; the cut leaves the space as the last one, and the second trim removes
    // it, giving 99. In the last row the cut falls inside the emoji and keeps the first half of
    // its pair.
    const Case cases[] = {
        {"exactly 100 stays whole", QString(100, QChar(u'ب')), QString(100, QChar(u'ب'))},
        {"101 with a space as the 100th loses it", ninetyNine + QStringLiteral(" b"), ninetyNine},
        {"trimmed before it is measured", QStringLiteral("   ") + QString(100, QLatin1Char('x')) + QStringLiteral("  "),
         QString(100, QLatin1Char('x'))},
        {"blank gives empty", QStringLiteral(" \t\n"), QString()},
        // Counted in UTF-16 code units: an emoji is two.
        {"surrogates count twice", QString(99, QLatin1Char('c')) + QStringLiteral("😀"),
         QString(99, QLatin1Char('c')) + QStringLiteral("😀").left(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImportAttributeLimits::clip(c.input), c.expected);
        EXPECT_LE(ImportAttributeLimits::clip(c.input).size(), ImportAttributeLimits::maxLength);
    }
}

TEST(ImportAttributeLimitsTest, SanitizeKeepsTheFirstOfRepeatedOptionsAndDropsBlankAttributes)
{
    // The first two options are equal once trimmed, so one stays; "Blue" and "blue" differ in case
    // and both stay. The second attribute loses its blank options and goes, and the third goes for
    // its blank name although it has an option.
    const QList<ProductImportAttribute> input{
        {QStringLiteral(" رنگ "), {QStringLiteral(" قرمز"), QStringLiteral("قرمز "), QString(), QStringLiteral("آبی"),
                                   QStringLiteral("Blue"), QStringLiteral("blue")}, true},
        {QStringLiteral("سایز"), {QStringLiteral("  "), QString()}, true},
        {QStringLiteral("   "), {QStringLiteral("S")}, false},
        {QStringLiteral("رنگ"), {QStringLiteral("سبز")}, false},
    };
    const QList<ProductImportAttribute> expected{
        {QStringLiteral("رنگ"), {QStringLiteral("قرمز"), QStringLiteral("آبی"), QStringLiteral("Blue"), QStringLiteral("blue")}, true},
        // Two attributes of one name both stay.
        {QStringLiteral("رنگ"), {QStringLiteral("سبز")}, false},
    };
    EXPECT_EQ(ImportAttributeLimits::sanitize(input), expected);
}

TEST(ImportAttributeLimitsTest, SanitizeDraftCleansVariantsByTheProductsType)
{
    ProductImportDraft draft;
    draft.name = QStringLiteral("  مانتو  ");
    // Decides what happens to empty variants: a variable product drops them, since nothing would
    // tell them apart.
    draft.type = QStringLiteral("variable");
    draft.price = 120000;
    draft.sku = QStringLiteral("SKU-1");
    draft.imageUrls = {QStringLiteral("https://example.com/a.jpg")};
    draft.sourceLabel = QStringLiteral("ترب");
    draft.attributes = {{QStringLiteral("سایز"), {QStringLiteral("M"), QStringLiteral("M ")}, true}};
    // In the first variant the size "M" gives way to the later "L", while the blank name and the
    // blank value are skipped. The second has only a blank value and the third has no pairs, so
    // both end empty.
    draft.variants = {
        variant({{QStringLiteral("سایز"), QStringLiteral(" M ")}, {QStringLiteral(" "), QStringLiteral("x")},
                 {QStringLiteral("رنگ"), QStringLiteral("  ")}, {QStringLiteral("سایز"), QStringLiteral("L")}},
                99000),
        variant({{QStringLiteral("رنگ"), QStringLiteral(" ")}}),
        variant({}),
    };
    const ProductImportDraft clean = ImportAttributeLimits::sanitizeDraft(draft);
    // The name is carried over as it is, like everything but attributes and variants.
    EXPECT_EQ(clean.name, draft.name);
    EXPECT_EQ(clean.price, draft.price);
    EXPECT_EQ(clean.sku, draft.sku);
    EXPECT_EQ(clean.imageUrls, draft.imageUrls);
    EXPECT_EQ(clean.sourceLabel, draft.sourceLabel);
    ASSERT_EQ(clean.attributes.size(), 1);
    EXPECT_EQ(clean.attributes[0].options, QStringList{QStringLiteral("M")});
    // A repeated name replaces the earlier value in its place; blank pairs are skipped.
    ASSERT_EQ(clean.variants.size(), 1);
    EXPECT_EQ(clean.variants[0].attributes, (QList<QPair<QString, QString>>{{QStringLiteral("سایز"), QStringLiteral("L")}}));
    // The price stays with its variant while the pairs around it are cleaned.
    EXPECT_EQ(clean.variants[0].price, 99000);
    // The input is not changed, and a second pass changes nothing.
    EXPECT_EQ(draft.variants.size(), 3);
    EXPECT_EQ(ImportAttributeLimits::sanitizeDraft(clean), clean);

    // A simple product keeps its variants, empty maps included.
    draft.type = QStringLiteral("simple");
    // The same three variants as before, now with the other type: the two that end empty are still
    // counted.
    EXPECT_EQ(ImportAttributeLimits::sanitizeDraft(draft).variants.size(), 3);
}
