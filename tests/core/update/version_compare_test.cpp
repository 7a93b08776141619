/*
 * Pins down how version strings are ordered, split and printed. A table of pairs drives one
 * parameterized test of isNewer, and two plain tests check parts, which gives a list of numbers
 * and a build, and display, which joins a version and a build into one string. Malformed input is
 * mixed with regular input, so the expectations also fix what the lenient parsing makes of text
 * that is not a number.
 */
#include "core/update/version_compare.h"

#include <gtest/gtest.h>

using orvanta::VersionCompare;

namespace {

// One row of the table: newer is the expected answer for candidate against current, in that order.
struct NewerCase
{
    const char* candidate;
    const char* current;
    bool newer;
};

class VersionCompareIsNewer : public ::testing::TestWithParam<NewerCase>
{
};

TEST_P(VersionCompareIsNewer, ComparesVersionPartsBeforeTheBuild)
{
    const NewerCase c = GetParam();
    EXPECT_EQ(VersionCompare::isNewer(QString::fromUtf8(c.candidate), QString::fromUtf8(c.current)), c.newer)
        << c.candidate << " vs " << c.current;
}

// The build decides only when the version parts tie: 1.4.10 beats 1.4.9+149 at the third part, 10
// against 9, while 1.4.9+150 beats 1.4.9+149 on the build. Equal pairs give false, so the same
// version is not offered as newer.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionCompareIsNewer,
    ::testing::Values(NewerCase{"1.5.0", "1.4.9+149", true},
                      // A manifest without a build counts as build 0.
                      NewerCase{"1.4.9", "1.4.9+149", false},
                      NewerCase{"1.4.9+150", "1.4.9+149", true},
                      NewerCase{"1.4.9+149", "1.4.9+149", false},
                      NewerCase{"1.4.9+148", "1.4.9+149", false},
                      NewerCase{"1.4.10", "1.4.9+149", true},
                      // Numeric, not textual: 10 > 9.
                      NewerCase{"1.4.9", "1.4.10", false},
                      // A fourth part is a version part, never weighed against the build.
                      NewerCase{"1.4.9.1", "1.4.9+149", true},
                      NewerCase{"1.4.9+149", "1.4.9.1", false},
                      NewerCase{"1.4.9.1+1", "1.4.9.1+0", true},
                      // Missing parts count as 0.
                      NewerCase{"1.4", "1.4.0", false},
                      NewerCase{"1.4.0", "1.4", false},
                      NewerCase{"1.4.0.0.1", "1.4", true},
                      NewerCase{"2", "1.9.9+999", true},
                      // Lenient parsing.
                      NewerCase{"v2.0.0", "1.9.9", true},
                      NewerCase{" 1.5.0 ", "1.4.9", true},
                      NewerCase{"garbage", "0.0.0", false},
                      NewerCase{"garbage", "0.0.1", false},
                      NewerCase{"0.0.1", "garbage", true},
                      NewerCase{"", "", false},
                      NewerCase{"1.x.3", "1.0.2", true},
                      // Too large for a number: counts as 0 rather than wrapping.
                      NewerCase{"99999999999999999999.0.0", "1.0.0", false}));

TEST(VersionCompare, PartsSplitVersionAndBuild)
{
    auto p = VersionCompare::parts(QStringLiteral("1.4.9+149"));
    // The parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(p.version, (QList<qint64>{1, 4, 9}));
    EXPECT_EQ(p.build, 149);

    // The leading v is dropped, b counts as 0 and the list is filled up to three parts, giving 2,
    // 0, 0. The build is the 7 in build7.
    p = VersionCompare::parts(QStringLiteral("v2.b+build7"));
    EXPECT_EQ(p.version, (QList<qint64>{2, 0, 0}));
    EXPECT_EQ(p.build, 7);

    // Three is the least number of parts, not the most.
    p = VersionCompare::parts(QStringLiteral("1.2.3.4.5"));
    EXPECT_EQ(p.version, (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(p.build, 0);

    // Blank text still gives three zeros rather than an empty list.
    p = VersionCompare::parts(QStringLiteral("  "));
    EXPECT_EQ(p.version, (QList<qint64>{0, 0, 0}));
    EXPECT_EQ(p.build, 0);
}

TEST(VersionCompare, Display)
{
    EXPECT_EQ(VersionCompare::display(QStringLiteral("1.4.9"), QStringLiteral("149")), QStringLiteral("1.4.9+149"));
    EXPECT_EQ(VersionCompare::display(QStringLiteral(" 1.4.9 "), QStringLiteral(" 149 ")), QStringLiteral("1.4.9+149"));
    // Without a build there is no "+".
    EXPECT_EQ(VersionCompare::display(QStringLiteral("1.4.9"), QString()), QStringLiteral("1.4.9"));
    // A version that carries its own build keeps it.
    EXPECT_EQ(VersionCompare::display(QStringLiteral("1.4.9+3"), QStringLiteral("149")), QStringLiteral("1.4.9+3"));
    // A missing version is written as 0.0.0, and a build is still appended to it.
    EXPECT_EQ(VersionCompare::display(QString(), QStringLiteral("12")), QStringLiteral("0.0.0+12"));
    EXPECT_EQ(VersionCompare::display(QStringLiteral(" "), QString()), QStringLiteral("0.0.0"));
}

} // namespace
