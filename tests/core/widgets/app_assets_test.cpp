#include "core/widgets/app_assets.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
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
    AppAssets::setRootForTesting({});
    EXPECT_FALSE(AppAssets::icon(QStringLiteral("close")).isNull());
}

TEST(AppAssetsTest, LoadsVazirmatn)
{
    const QStringList families = AppAssets::loadFonts();
    EXPECT_TRUE(families.contains(QStringLiteral("Vazirmatn")));
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Vazirmatn")));
    EXPECT_EQ(AppAssets::loadFonts(), families); // once
}
