/*
 * Checks the logo widget and the images it draws: fixed sizes, the file picked for a pixel ratio,
 * and what remains when an asset is missing. The tests that read images by resource path or ask
 * for a variant first create an icon, because that registers the resources.
 */
#include "core/widgets/app_logo.h"

#include <gtest/gtest.h>

#include <QImage>

using orvanta::AppLogo;

TEST(AppLogoTest, IconAndWordmarkAtTheirSizes)
{
    // The factory returns a plain pointer to a widget without a parent, so the test takes
    // ownership.
    std::unique_ptr<AppLogo> icon(AppLogo::icon());
    EXPECT_EQ(icon->size(), QSize(96, 96));
    EXPECT_TRUE(icon->hasImage());
    EXPECT_EQ(icon->assetPath(), QStringLiteral("assets/branding/logo-icon-square.png"));
    EXPECT_EQ(icon->accessibleName(), QStringLiteral("Orvanta"));

    std::unique_ptr<AppLogo> wordmark(AppLogo::wordmark(40));
    EXPECT_EQ(wordmark->size(), QSize(190, 40)); // 4.74 x 40, rounded
    EXPECT_TRUE(wordmark->hasImage());
    EXPECT_EQ(wordmark->accessibleName(), QStringLiteral("Orvanta"));
}

TEST(AppLogoTest, ShippedImagesKeepTheirShapes)
{
    std::unique_ptr<AppLogo> init(AppLogo::icon()); // registers the resources
    // The square icon is drawn at 96: a file per pixel ratio, as Qt names them.
    for (const auto& [file, side] : {std::pair{"logo-icon-square.png", 96}, std::pair{"logo-icon-square@2x.png", 192},
                                     std::pair{"logo-icon-square@3x.png", 288}}) {
        // The path names each variant directly, so its own pixel size is measured: 96 times 1, 2
        // and 3.
        const QImage square(QStringLiteral(":/assets/branding/") + QLatin1String(file));
        EXPECT_EQ(square.size(), QSize(side, side)) << file;
    }
    const QImage wordmark(QStringLiteral(":/assets/branding/logo-wordmark.png"));
    ASSERT_FALSE(wordmark.isNull());
    // At a height of 40, a ratio off by 0.01 moves the width by only 0.4 of a pixel.
    EXPECT_NEAR(double(wordmark.width()) / wordmark.height(), AppLogo::wordmarkRatio, 0.01);
}

TEST(AppLogoTest, EachPixelRatioDrawsTheFileMadeForIt)
{
    std::unique_ptr<AppLogo> init(AppLogo::icon()); // registers the resources
    const QString square = QStringLiteral("assets/branding/logo-icon-square.png");
    // A ratio between two files takes the next larger one, so 1.25 uses the 2x file and 2.5 the 3x
    // file. Beyond the largest, 4.0 stays with 3x.
    const struct
    {
        qreal ratio;
        const char* file;
    } cases[] = {
        {1.0, "logo-icon-square.png"},      {1.25, "logo-icon-square@2x.png"}, {2.0, "logo-icon-square@2x.png"},
        {2.5, "logo-icon-square@3x.png"},   {3.0, "logo-icon-square@3x.png"},  {4.0, "logo-icon-square@3x.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppLogo::assetForRatio(square, c.ratio), QStringLiteral("assets/branding/") + QLatin1String(c.file))
            << c.ratio;
    // Without variants the one file serves every ratio.
    const QString wordmark = QStringLiteral("assets/branding/logo-wordmark.png");
    EXPECT_EQ(AppLogo::assetForRatio(wordmark, 2.0), wordmark);
}

TEST(AppLogoTest, AMissingAssetLeavesAnEmptyBoxOfTheSize)
{
    // The requested size is kept without an image, so the space given to the logo does not
    // collapse.
    AppLogo logo(QStringLiteral("assets/branding/none.png"), QSize(30, 20));
    EXPECT_FALSE(logo.hasImage());
    EXPECT_EQ(logo.size(), QSize(30, 20));
}
