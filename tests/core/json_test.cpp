/*
 * Checks how loosely typed JSON values become ids, counts, integers, doubles and display text,
 * with an empty optional standing for a number that cannot be read. Most tests walk a table of
 * JSON source texts, so a value gets its numeric type from the parser before a reader sees it. The
 * same value then goes to several readers, which shows where they part: one refuses a fraction,
 * another cuts it, a third pulls it to a bound. The last test covers the way back, a double
 * written as plain decimal text.
 */
#include "core/json.h"

#include <gtest/gtest.h>

#include <limits>

using orvanta::json::readId;

TEST(JsonTest, ReadIdAcceptsIntegersRealsAndNumericText)
{
    // These values are built in C++ rather than parsed: 12 is stored as an integer, 12.0 as a
    // floating number and "12" as a string, and the three must give the same id.
    struct Case { Json value; std::optional<qint64> expected; };
    const Case cases[] = {
        {Json(12), 12},
        {Json(12.0), 12},
        {Json("12"), 12},
        {Json(" 12 "), 12},
        {Json("abc"), std::nullopt},
        {Json(nullptr), std::nullopt},
        {Json(true), std::nullopt},
        {Json::object(), std::nullopt},
        // A fraction where an id is meant, zero and negatives are no id.
        {Json(12.9), std::nullopt},
        {Json("12.0"), std::nullopt},
        {Json(0), std::nullopt},
        {Json(-3), std::nullopt},
        {Json("-3"), std::nullopt},
    };
    // dump() prints the value as JSON, so a failure tells the string "12" from the number 12.
    for (const auto& c : cases)
        EXPECT_EQ(readId(c.value), c.expected) << c.value.dump();
}

// Numbers from outside, as the parser hands them over: whatever their form,
// out of range reads as absent and never reaches an integer cast.
TEST(JsonTest, OutOfRangeNumbersReadAsAbsent)
{
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so it is refused
    // although it fits a qint64. 4.9e-324 is the other extreme, above zero but no whole number.
    // The doubled backslash in the "9" row leaves it to the JSON parser to put the null character
    // into the string.
    const char* hostile[] = {
        "1e300", "-1e300", "9223372036854775808", "18446744073709551615",
        "-9223372036854775809", "9007199254740993", "4.9e-324", "\"NaN\"", "\"nan\"",
        "\"Infinity\"", "\"-inf\"", "\"1e300\"", "\"9223372036854775808\"", "\"9\\u0000\"", "\"0x10\"",
        "\"12abc\"", "\"\"", "[1]", "{\"a\":1}",
    };
    for (const char* text : hostile) {
        SCOPED_TRACE(text);
        const Json value = Json::parse(text);
        EXPECT_EQ(readId(value), std::nullopt);
        EXPECT_EQ(orvanta::json::count(value), std::nullopt);
        EXPECT_EQ(orvanta::json::integer(value), std::nullopt);
    }
    // Finite numbers within 2^53 are numbers; anything else is not.
    for (const char* text : {"1e300", "-1e300", "9223372036854775808", "\"NaN\"", "\"inf\"", "\"1e300\""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(orvanta::json::number(Json::parse(text)), std::nullopt);
    }
    // The bound itself is still a number: 9007199254740992 is exactly 2^53, one below the value
    // refused above.
    EXPECT_EQ(orvanta::json::number(Json::parse("9007199254740992")), 9007199254740992.0);
    EXPECT_EQ(orvanta::json::number(Json::parse("-2.5e3")), -2500.0);
}

TEST(JsonTest, WholeNumbersCountsAndTheOneCast)
{
    using orvanta::json::count;
    using orvanta::json::integer;
    using orvanta::json::truncated;
    // The two results part only below zero, where -1 is a whole number but no count. Text is
    // trimmed at its ends, so " 42 " gives 42, but a space inside it or a leading plus makes it
    // unreadable.
    struct Case { const char* text; std::optional<qint64> whole; std::optional<qint64> count; };
    const Case cases[] = {
        {"0", 0, 0},
        {"-1", -1, std::nullopt},
        {"\"-1\"", -1, std::nullopt},
        {"7.0", 7, 7},
        {"7.5", std::nullopt, std::nullopt},
        {"9007199254740992", 9007199254740992, 9007199254740992},
        {"-9007199254740992", -9007199254740992, std::nullopt},
        {"\" 42 \"", 42, 42},
        {"\"+42\"", std::nullopt, std::nullopt},
        {"\"4 2\"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Json value = Json::parse(c.text);
        EXPECT_EQ(integer(value), c.whole);
        EXPECT_EQ(count(value), c.count);
    }

    // The cut goes toward zero and is not a floor: -2.9 gives -2, where a floor would give -3.
    EXPECT_EQ(truncated(2.9), 2);
    EXPECT_EQ(truncated(-2.9), -2);
    EXPECT_EQ(truncated(9007199254740992.0), 9007199254740992);
    // 9007199254740994 is the next double after 2^53, as doubles lie two apart there. Casting NaN,
    // an infinity or 1e300 to an integer is undefined behaviour in C++, so the range has to be
    // settled before the cast.
    for (const double bad : {1e300, -1e300, 9007199254740994.0, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(truncated(bad), std::nullopt) << bad;
}

TEST(JsonTest, TextOfFields)
{
    // Null and an absent key both read as empty text, while a boolean reads as its JSON word.
    const Json record = Json::parse(R"({"name":"علی","count":3,"price":12.5,"none":null,"flag":true})");
    EXPECT_EQ(orvanta::json::text(record, "name"), QStringLiteral("علی"));
    EXPECT_EQ(orvanta::json::text(record, "count"), QStringLiteral("3"));
    EXPECT_EQ(orvanta::json::text(record, "price"), QStringLiteral("12.5"));
    EXPECT_EQ(orvanta::json::text(record, "none"), QString());
    EXPECT_EQ(orvanta::json::text(record, "missing"), QString());
    EXPECT_EQ(orvanta::json::text(record, "flag"), QStringLiteral("true"));
    // An array has no named fields, so the lookup must give empty text rather than throw.
    EXPECT_EQ(orvanta::json::text(Json::array(), "name"), QString());
}

TEST(JsonTest, NumberFromNumbersOrNumericText)
{
    EXPECT_EQ(orvanta::json::number(Json(5)), 5.0);
    EXPECT_EQ(orvanta::json::number(Json(" 7.25 ")), 7.25);
    EXPECT_EQ(orvanta::json::number(Json("x")), std::nullopt);
    EXPECT_EQ(orvanta::json::number(Json(nullptr)), std::nullopt);
}

// The one number reader every record reader uses, over what a backend or a
// proxy may send: each column is what a field of that kind reads.
TEST(JsonTest, NumberReaderTable)
{
    using namespace orvanta::json;
    using std::nullopt;
    // Read a row across to compare the readers: 2.5 is a number, no whole number, 2 when cut, no
    // count, 2.5 when clamped and "2.5" as text.
    struct Row
    {
        const char* text; // as it comes in the body
        std::optional<double> number;
        std::optional<qint64> whole;   // integer(): a count or an id before its sign is checked
        std::optional<qint64> cut;     // wholePart(): a real cut toward zero
        std::optional<qint64> count;   // count(): zero or more
        std::optional<double> percent; // clamped(-100, 100)
        QString shown;                 // text()
    };
    // A JSON number out of range still has a direction, so clamping gives 100 for 1e19 and -100
    // for -1e19, while the quoted "1e3" is no number and gives nothing. As text, an integer beyond
    // 2^53 keeps its digits, but a floating number of that size, such as 9.3e18, is shown as
    // empty.
    const Row rows[] = {
        {"1e19", nullopt, nullopt, nullopt, nullopt, 100, QString()},
        {"-1e19", nullopt, nullopt, nullopt, nullopt, -100, QString()},
        {"1e300", nullopt, nullopt, nullopt, nullopt, 100, QString()},
        {"-1e300", nullopt, nullopt, nullopt, nullopt, -100, QString()},
        {"9223372036854775808", nullopt, nullopt, nullopt, nullopt, 100, QStringLiteral("9223372036854775808")},
        {"9223372036854775807", nullopt, nullopt, nullopt, nullopt, 100, QStringLiteral("9223372036854775807")},
        {"-9223372036854775808", nullopt, nullopt, nullopt, nullopt, -100, QStringLiteral("-9223372036854775808")},
        {"9.3e18", nullopt, nullopt, nullopt, nullopt, 100, QString()},
        {"-0", 0.0, 0, 0, 0, 0.0, QStringLiteral("0")},
        {"-0.0", 0.0, 0, 0, 0, 0.0, QStringLiteral("0.0")},
        {"1e3", 1000.0, 1000, 1000, 1000, 100, QStringLiteral("1000.0")},
        {"\"1e3\"", nullopt, nullopt, nullopt, nullopt, nullopt, QStringLiteral("1e3")},
        {"\"12.5\"", 12.5, nullopt, nullopt, nullopt, 12.5, QStringLiteral("12.5")},
        {"\"۱۲\"", 12.0, 12, 12, 12, 12.0, QStringLiteral("۱۲")},
        {"\"+5\"", nullopt, nullopt, nullopt, nullopt, nullopt, QStringLiteral("+5")},
        {"2.5", 2.5, nullopt, 2, nullopt, 2.5, QStringLiteral("2.5")},
        {"-2.5", -2.5, nullopt, -2, nullopt, -2.5, QStringLiteral("-2.5")},
        {"0.1", 0.1, nullopt, 0, nullopt, 0.1, QStringLiteral("0.1")},
        {"1e-7", 1e-7, nullopt, 0, nullopt, 1e-7, QStringLiteral("0.0000001")},
        {"123456789.125", 123456789.125, nullopt, 123456789, nullopt, 100, QStringLiteral("123456789.125")},
        {"9007199254740993", nullopt, nullopt, nullopt, nullopt, 100, QStringLiteral("9007199254740993")},
        {"true", nullopt, nullopt, nullopt, nullopt, nullopt, QStringLiteral("true")},
        {"null", nullopt, nullopt, nullopt, nullopt, nullopt, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const Json value = Json::parse(row.text);
        // Doubles are compared exactly. That works because the parsed text and the literal in the
        // row round to the same double; it also means -0.0 passes as 0.0.
        EXPECT_EQ(number(value), row.number);
        EXPECT_EQ(integer(value), row.whole);
        EXPECT_EQ(wholePart(value), row.cut);
        EXPECT_EQ(count(value), row.count);
        EXPECT_EQ(clamped(value, -100, 100), row.percent);
        EXPECT_EQ(text(value), row.shown);
    }
    // Both rules at once: 1e300 stops at 168, -1e19 at 1, and 12.9 loses its fraction. Text that
    // is no number gives nothing, not the nearer bound.
    EXPECT_EQ(clampedInteger(Json::parse("1e300"), 1, 168), 168);
    EXPECT_EQ(clampedInteger(Json::parse("-1e19"), 1, 168), 1);
    EXPECT_EQ(clampedInteger(Json::parse("12.9"), 1, 168), 12);
    EXPECT_EQ(clampedInteger(Json("x"), 1, 168), nullopt);
}

// A number written for a person or a field never has an exponent.
TEST(JsonTest, DecimalTextNeverWritesAnExponent)
{
    using orvanta::json::decimalText;
    EXPECT_EQ(decimalText(1e15), QStringLiteral("1000000000000000"));
    EXPECT_EQ(decimalText(1234567.5), QStringLiteral("1234567.5"));
    // All 17 significant digits are needed to read the same double back, so the text must not be
    // shortened to 0.3.
    EXPECT_EQ(decimalText(0.30000000000000004), QStringLiteral("0.30000000000000004"));
    // A value this small is written as 0 rather than with hundreds of zeros, and negative zero
    // loses its sign. At the other end 1e300 gives empty text, just as NaN does.
    EXPECT_EQ(decimalText(1e-300), QStringLiteral("0"));
    EXPECT_EQ(decimalText(-0.0), QStringLiteral("0"));
    EXPECT_EQ(decimalText(12.0), QStringLiteral("12"));
    EXPECT_EQ(decimalText(1e300), QString());
    EXPECT_EQ(decimalText(std::numeric_limits<double>::quiet_NaN()), QString());
}
