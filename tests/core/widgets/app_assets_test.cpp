/*
 * Checks the icons and fonts shipped with the app by drawing with them. The icon tests render a
 * pixmap and look at its pixels; the font tests register the bundled fonts, lay out text and look
 * at the families and glyphs it was drawn with. Registered fonts are shared by the whole process,
 * so the test that expects Regular alone has to run before the one that loads every weight.
 */
#include "core/widgets/app_assets.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>

using orvanta::AppAssets;

TEST(AppAssetsTest, IconsComeTintedInBothStyles)
{
    ASSERT_FALSE(AppAssets::root().isEmpty()) << "the build copies the assets next to the tests";
    for (const auto style : {AppAssets::IconStyle::Outlined, AppAssets::IconStyle::Filled}) {
        const QIcon icon = AppAssets::icon(QStringLiteral("filter_alt"), style, QColor(255, 0, 0));
        ASSERT_FALSE(icon.isNull());
        const QImage image = icon.pixmap(QSize(48, 48)).toImage();
        // One clearly red, nearly opaque pixel is enough. The edges of a shape are blended, so a
        // test of all pixels for the exact colour would fail.
        bool red = false;
        for (int y = 0; y < image.height() && !red; ++y)
            for (int x = 0; x < image.width() && !red; ++x)
                red = image.pixelColor(x, y).alpha() > 200 && image.pixelColor(x, y).red() > 200 &&
                      image.pixelColor(x, y).green() < 40;
        EXPECT_TRUE(red);
    }
}

TEST(AppAssetsTest, MissingIconsAndFoldersFallBackToNothing)
{
    EXPECT_TRUE(AppAssets::icon(QStringLiteral("no_such_icon")).isNull());
    EXPECT_TRUE(AppAssets::iconPath(QStringLiteral("../../../etc/passwd")).isEmpty());
    QTemporaryDir empty;
    AppAssets::setRootForTesting(empty.path());
    EXPECT_TRUE(AppAssets::icon(QStringLiteral("close")).isNull());
    // An empty path brings back the usual root; without this, later tests would look in the
    // temporary folder. That the same icon now loads shows that the earlier null result was not
    // kept.
    AppAssets::setRootForTesting({});
    EXPECT_FALSE(AppAssets::icon(QStringLiteral("close")).isNull());
}

// Regular text as a first frame draws it (the loading screen's line).
QImage regularText()
{
    QLabel label(QStringLiteral("در حال بارگذاری…"));
    QFont font(QStringLiteral("Vazirmatn"));
    font.setPixelSize(14);
    label.setFont(font);
    // A fixed size keeps the two grabs comparable, since images of different sizes are never
    // equal. The label is not shown; grab renders it off screen.
    label.resize(200, 40);
    return label.grab().toImage();
}

// Relies on GoogleTest running tests in the order they are defined, which holds unless shuffling
// is switched on.
TEST(AppAssetsTest, LoadsVazirmatnRegularFirstThenEveryWeight)
{
    // Nothing in this program registered the fonts before.
    const QString vazirmatn = QStringLiteral("Vazirmatn");
    AppAssets::loadRegularFonts();
    EXPECT_EQ(QFontDatabase::styles(vazirmatn), QStringList{QStringLiteral("Regular")});
    AppAssets::loadRegularFonts();
    EXPECT_EQ(QFontDatabase::styles(vazirmatn).size(), 1); // not twice
    // Drawn while Regular is the only weight registered, to be compared with the same text once
    // all four are there.
    const QImage drawnFirst = regularText();

    const QStringList families = AppAssets::loadFonts();
    EXPECT_TRUE(families.contains(vazirmatn));
    EXPECT_TRUE(QFontDatabase::families().contains(vazirmatn));
    QStringList styles = QFontDatabase::styles(vazirmatn);
    // Sorted so that the comparison does not rest on the order in which the database lists the
    // styles.
    styles.sort();
    EXPECT_EQ(styles, (QStringList{QStringLiteral("Bold"), QStringLiteral("Medium"), QStringLiteral("Regular"),
                                   QStringLiteral("SemiBold")}));
    EXPECT_EQ(AppAssets::loadFonts(), families); // once
    // The other weights change nothing drawn in the regular one.
    EXPECT_EQ(regularText(), drawnFirst);
}

// Runs of glyphs a line of `text` is drawn with: its families, and whether any
// glyph is missing (index 0 draws a box).
struct DrawnWith
{
    QSet<QString> families;
    bool missingGlyph = false;
    qreal width = 0;
};

DrawnWith drawnWith(const QString& text, const QFont& font)
{
    // Glyphs exist only after a line has been created between beginLayout and endLayout. No width
    // is set, so the whole text stays on the one line.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    DrawnWith drawn;
    drawn.width = line.naturalTextWidth();
    // A glyph run has a single font, so text that needed a fallback gives more than one run and
    // the fallback's family shows up in the set.
    for (const QGlyphRun& run : layout.glyphRuns()) {
        drawn.families.insert(run.rawFont().familyName());
        for (const quint32 index : run.glyphIndexes())
            drawn.missingGlyph = drawn.missingGlyph || index == 0;
    }
    return drawn;
}

TEST(AppAssetsTest, TheSymbolsAndIsolatesTheAppDrawsNeedNoSystemFont)
{
    // Called here as well, so that this test also works when run alone.
    AppAssets::loadFonts();
    const QSet<QString> ours{QStringLiteral("Vazirmatn"), QStringLiteral("Orvanta Symbols")};
    const QString texts[] = {
        QStringLiteral("→"), QStringLiteral("←"), QStringLiteral("✕"), QStringLiteral("فروردین ▾"),
        QStringLiteral("۱۴۰۳ ▴"), QStringLiteral("● وضعیت: متصل"), QStringLiteral("★ تصویر اصلی"),
        QStringLiteral("تلگرام ✓"), QStringLiteral("⊘"), QStringLiteral("منو (☰)"), QStringLiteral("⏷"),
        QStringLiteral("نام (الف→ی)"),
        QStringLiteral("قیمت \u2066۱۲۰٬۰۰۰\u2069 تومان"), QStringLiteral("پیج \u2068@shop.example\u2069 متصل است"),
        QStringLiteral("\u2067متن\u2069 and text"),
    };
    // Each weight is its own font, so a symbol found in one can be missing from another.
    for (const QFont::Weight weight : {QFont::Normal, QFont::Bold}) {
        QFont font(QStringLiteral("Vazirmatn"));
        font.setPixelSize(14);
        font.setWeight(weight);
        for (const QString& text : texts) {
            const DrawnWith drawn = drawnWith(text, font);
            // contains with a set asks whether all of its members are in ours; a text does not
            // have to use both families.
            EXPECT_TRUE(ours.contains(drawn.families)) << text.toStdString() << " weight " << weight << " also drew with "
                                                       << QStringList(drawn.families.values()).join(u',').toStdString();
            EXPECT_FALSE(drawn.missingGlyph) << text.toStdString();
        }
        // An isolate takes no room: a fallback that drops it instead puts
        // Qt's clusters out of step and the line loses its words.
        const QString plain = QStringLiteral("قیمت ۱۲۰٬۰۰۰ تومان برای @shop");
        // The same words as plain with two pairs of isolates added, so any difference in width
        // comes from them. The tolerance of 1 leaves room for rounding.
        const QString isolated = QStringLiteral("قیمت \u2066۱۲۰٬۰۰۰\u2069 تومان برای \u2068@shop\u2069");
        EXPECT_NEAR(drawnWith(isolated, font).width, drawnWith(plain, font).width, 1.0) << "weight " << weight;
    }
}
