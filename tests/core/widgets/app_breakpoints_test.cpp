/*
 * Checks how a window's width is sorted into width classes and how page padding and gutters follow
 * from the class. The breakpoint helpers take a widget but measure the window it belongs to, so
 * the tests build small widget trees and resize the top-level one. The spacing helpers are tried
 * both with a class given directly and with a widget whose width decides the class.
 */
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_spacing.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QVBoxLayout>
#include <QWidget>

using orvanta::AppBreakpoints;
using orvanta::AppSpacing;
using WidthClass = AppBreakpoints::WidthClass;

TEST(AppBreakpointsTest, WidthClassesAtTheirEdges)
{
    struct Case
    {
        int width;
        bool compact, expanded, tablet, desktop;
    };
    // The rows sit on both sides of the two edges: 599 is compact and 600 is tablet, 1023 is
    // tablet and 1024 is desktop. Expanded covers tablet and desktop alike, so it is the opposite
    // of compact.
    const Case cases[] = {
        {0, true, false, false, false},      {599, true, false, false, false},
        {600, false, true, true, false},     {1023, false, true, true, false},
        {1024, false, true, false, true},    {2560, false, true, false, true},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(c.width, 400);
        auto* child = new QWidget(&window);
        child->resize(10, 10); // the window's width counts, not the widget's
        EXPECT_EQ(AppBreakpoints::isCompact(child), c.compact) << c.width;
        EXPECT_EQ(AppBreakpoints::isExpanded(child), c.expanded) << c.width;
        EXPECT_EQ(AppBreakpoints::isTablet(child), c.tablet) << c.width;
        EXPECT_EQ(AppBreakpoints::isDesktop(child), c.desktop) << c.width;
    }
}

TEST(AppBreakpointsTest, DialogsMeasureTheWindowTheyBelongTo)
{
    QWidget root;
    root.resize(1200, 800);
    QDialog dialog(&root);
    dialog.resize(420, 300);
    auto* inside = new QWidget(&dialog);
    // The dialog is a window of its own and, at 420, would be compact. The lookup goes on through
    // its parent to the root, so 1200 counts.
    EXPECT_EQ(AppBreakpoints::rootWindow(inside), &root);
    EXPECT_EQ(AppBreakpoints::widthOf(inside), 1200);
    EXPECT_TRUE(AppBreakpoints::isDesktop(inside));
    // Without a widget there is no window to measure, and the width comes back as 0.
    EXPECT_EQ(AppBreakpoints::widthOf(nullptr), 0);
}

TEST(AppSpacingTest, PaddingAndGutterFollowTheWidthClass)
{
    EXPECT_EQ(AppSpacing::pagePadding(WidthClass::Desktop), QMargins(32, 24, 32, 24));
    EXPECT_EQ(AppSpacing::pagePadding(WidthClass::Tablet), QMargins(24, 24, 24, 24));
    EXPECT_EQ(AppSpacing::pagePadding(WidthClass::Compact), QMargins(16, 16, 16, 16));
    EXPECT_EQ(AppSpacing::gutter(WidthClass::Desktop), 24);
    EXPECT_EQ(AppSpacing::gutter(WidthClass::Tablet), 16);
    EXPECT_EQ(AppSpacing::gutter(WidthClass::Compact), 12);

    QWidget window;
    window.resize(1023, 500);
    EXPECT_EQ(AppSpacing::pagePadding(&window), QMargins(24, 24, 24, 24));
    window.resize(1024, 500);
    EXPECT_EQ(AppSpacing::gutter(&window), 24);
}
