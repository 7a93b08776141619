/*
 * Checks how command-line arguments become UTF-8 byte arrays and how a launch link is picked from
 * such a list. The conversion tests feed in UTF-16 strings and compare whole lists, which fixes
 * both the content and the position of an argument. The last test hands ready-made lists to
 * launchLink.
 */
#include "host/arguments.h"
#include "host/platform.h"

#include <gtest/gtest.h>

namespace orvanta::host {
namespace {

TEST(Utf16ArgumentsToUtf8, ConvertsEachArgumentInOrder)
{
    EXPECT_EQ(utf16ArgumentsToUtf8({u"a", u"b"}), (QList<QByteArray>{"a", "b"}));
    EXPECT_EQ(utf16ArgumentsToUtf8({}), QList<QByteArray>{});
}

TEST(Utf16ArgumentsToUtf8, EncodesPersianAndCharactersBeyondTheBasicPlane)
{
    const QList<QByteArray> converted = utf16ArgumentsToUtf8({u"سفارش ۱۲", u"x\U0001F600y"});
    ASSERT_EQ(converted.size(), 2);
    EXPECT_EQ(converted[0], QStringLiteral("سفارش ۱۲").toUtf8());
    // U+1F600 is the pair D83D DE00 in UTF-16 and these four bytes in UTF-8. The y shows that
    // conversion resumes after both units.
    EXPECT_EQ(converted[1], QByteArray("x\xF0\x9F\x98\x80y"));
}

TEST(Utf16ArgumentsToUtf8, MalformedArgumentBecomesEmptyInItsPlace)
{
    struct Case
    {
        const char* what;
        std::u16string bad;
    };
    // A high surrogate must be followed directly by a low one. In the last row units two and three
    // form a valid pair, yet the stray first unit still empties the whole argument.
    const Case cases[] = {
        {"high surrogate then a letter", {u'a', char16_t(0xD83D), u'b'}},
        {"high surrogate at the end", {u'a', char16_t(0xD83D)}},
        {"lone low surrogate", {char16_t(0xDE00), u'a'}},
        {"two high surrogates", {char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf16ArgumentsToUtf8({u"before", c.bad, u"after"}), (QList<QByteArray>{"before", "", "after"}));
    }
}

TEST(Utf16ArgumentsToUtf8, EmptyArgumentKeepsItsPlace)
{
    EXPECT_EQ(utf16ArgumentsToUtf8({u"a", u"", u"b"}), (QList<QByteArray>{"a", "", "b"}));
}

TEST(CommandLineArguments, SkipsTheProgramName)
{
    char program[] = "orvanta";
    char first[] = "a";
    char second[] = "b";
    char* argv[] = {program, first, second, nullptr};
    EXPECT_EQ(platform::commandLineArguments(3, argv), (QList<QByteArray>{"a", "b"}));
    // The array still holds two more strings, so the count, not the null terminator, ends the
    // list.
    EXPECT_TRUE(platform::commandLineArguments(1, argv).isEmpty());
}

TEST(LaunchLink, TakesTheFirstOrvantaLinkOrRoute)
{
    struct Case
    {
        QList<QByteArray> arguments;
        QString link;
    };
    // List order decides between a link and a route. The scheme matches in any letter case but is
    // returned as typed, and it must be whole and followed by a colon.
    const Case cases[] = {
        {{}, ""},
        {{"a", "b"}, ""},
        {{"--flag", "orvanta://orders/12", "/later"}, "orvanta://orders/12"},
        {{"/orders/12?tab=items", "orvanta://x"}, "/orders/12?tab=items"},
        {{"ORVANTA:orders"}, "ORVANTA:orders"},
        {{"https://orvanta.ir/orders/1", "orvantax://a", "orvanta"}, ""},
        {{"", "orvanta://a"}, "orvanta://a"},
        {{"file:///orders/25", "javascript:x", "orvanta:x"}, "orvanta:x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(launchLink(c.arguments), c.link);
    }
}

} // namespace
} // namespace orvanta::host
