#include "core/json.h"

#include <gtest/gtest.h>

using orvanta::json::readId;

TEST(JsonTest, ReadIdAcceptsIntegersRealsAndNumericText)
{
    struct Case { Json value; std::optional<qint64> expected; };
    const Case cases[] = {
        {Json(12), 12},
        {Json(12.9), 12},
        {Json("12"), 12},
        {Json("abc"), std::nullopt},
        {Json(nullptr), std::nullopt},
        {Json(true), std::nullopt},
        {Json::object(), std::nullopt},
        {Json(-3), -3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readId(c.value), c.expected) << c.value.dump();
}

TEST(JsonTest, TextOfFields)
{
    const Json record = Json::parse(R"({"name":"علی","count":3,"price":12.5,"none":null,"flag":true})");
    EXPECT_EQ(orvanta::json::text(record, "name"), QStringLiteral("علی"));
    EXPECT_EQ(orvanta::json::text(record, "count"), QStringLiteral("3"));
    EXPECT_EQ(orvanta::json::text(record, "price"), QStringLiteral("12.5"));
    EXPECT_EQ(orvanta::json::text(record, "none"), QString());
    EXPECT_EQ(orvanta::json::text(record, "missing"), QString());
    EXPECT_EQ(orvanta::json::text(record, "flag"), QStringLiteral("true"));
    EXPECT_EQ(orvanta::json::text(Json::array(), "name"), QString());
}

TEST(JsonTest, NumberFromNumbersOrNumericText)
{
    EXPECT_EQ(orvanta::json::number(Json(5)), 5.0);
    EXPECT_EQ(orvanta::json::number(Json(" 7.25 ")), 7.25);
    EXPECT_EQ(orvanta::json::number(Json("x")), std::nullopt);
    EXPECT_EQ(orvanta::json::number(Json(nullptr)), std::nullopt);
}
