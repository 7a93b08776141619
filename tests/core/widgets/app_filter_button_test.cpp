/*
 * Tests a filter button that carries a badge with the number of active filters. The count, given
 * at construction or set later, decides the badge's text, whether the icon is filled and whether
 * the badge takes up any room. The text also depends on the current language.
 */
#include "core/widgets/app_filter_button.h"

#include "core/l10n/locale_controller.h"
#include "core/prefs/prefs.h"

#include <gtest/gtest.h>

#include <QTest>

using orvanta::AppFilterButton;

TEST(AppFilterButtonTest, BadgeShowsTheCountInTheCurrentLanguage)
{
    AppFilterButton button(3);
    EXPECT_EQ(button.toolTip(), QStringLiteral("فیلترها"));
    EXPECT_EQ(button.badgeText(), QStringLiteral("۳")); // Persian when no language is registered
    EXPECT_TRUE(button.isFilledIcon());

    orvanta::MemoryPrefs prefs;
    orvanta::LocaleController locale(prefs);
    locale.setLocale(QStringLiteral("en"));
    locale.registerAsCurrent();
    // The count has not been set again, so the badge text of an existing button has to follow the
    // language: the same 3 changes its digits.
    EXPECT_EQ(button.badgeText(), QStringLiteral("3"));
    button.setActiveCount(1250);
    // Large counts are written out in full with grouped digits, not capped.
    EXPECT_EQ(button.badgeText(), QStringLiteral("1,250"));
}

TEST(AppFilterButtonTest, NoBadgeAtZeroAndPressesCallBack)
{
    int presses = 0;
    AppFilterButton button(0, [&] { ++presses; });
    button.show();
    EXPECT_TRUE(button.badgeText().isEmpty());
    EXPECT_FALSE(button.isFilledIcon());
    button.setActiveCount(2);
    button.setActiveCount(0);
    EXPECT_TRUE(button.badgeText().isEmpty());
    // A negative count is treated like zero.
    button.setActiveCount(-4);
    EXPECT_TRUE(button.badgeText().isEmpty());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

TEST(AppFilterButtonTest, TheBadgeSitsBesideTheFunnelInBothDirections)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        AppFilterButton button(2);
        button.setLayoutDirection(direction);
        // The button is not shown, so it gets its size by hand before the rectangles are read.
        button.resize(button.sizeHint());
        const QRect badge = button.badgeRect();
        ASSERT_FALSE(badge.isEmpty());
        EXPECT_TRUE(button.rect().contains(badge));
        EXPECT_FALSE(badge.intersects(button.glyphRect()));
        // At the funnel's top end corner.
        EXPECT_LT(badge.top(), button.glyphRect().top());
        // The end side is the left one in a right-to-left layout. QRect edges are inclusive, so
        // equal edges would share a pixel column; the check above rules out an actual overlap.
        if (direction == Qt::RightToLeft)
            EXPECT_LE(badge.right(), button.glyphRect().left());
        else
            EXPECT_GE(badge.left(), button.glyphRect().right());
    }
    EXPECT_TRUE(AppFilterButton(0).badgeRect().isEmpty());
}
