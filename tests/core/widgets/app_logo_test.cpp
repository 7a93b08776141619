#include "core/widgets/app_logo.h"

#include <gtest/gtest.h>

#include <QImage>

using orvanta::AppLogo;

TEST(AppLogoTest, IconAndWordmarkAtTheirSizes)
{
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
    const QImage square(QStringLiteral(":/assets/branding/logo-icon-square.png"));
    const QImage wordmark(QStringLiteral(":/assets/branding/logo-wordmark.png"));
    ASSERT_FALSE(square.isNull());
    ASSERT_FALSE(wordmark.isNull());
    EXPECT_EQ(square.width(), square.height());
    EXPECT_GE(square.width(), 192); // sharp at 96 on a 2x screen
    EXPECT_NEAR(double(wordmark.width()) / wordmark.height(), AppLogo::wordmarkRatio, 0.01);
}

TEST(AppLogoTest, AMissingAssetLeavesAnEmptyBoxOfTheSize)
{
    AppLogo logo(QStringLiteral("assets/branding/none.png"), QSize(30, 20));
    EXPECT_FALSE(logo.hasImage());
    EXPECT_EQ(logo.size(), QSize(30, 20));
}
