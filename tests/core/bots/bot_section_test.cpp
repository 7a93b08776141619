/*
 * Pins how one settings section of a shop bot is addressed, wrapped for saving and read back, for
 * Telegram and for Bale. A BotSection is built from a flag, true for Bale, and a section key; it
 * gives the path, the request body and a shape. The shape goes to answer::formRecord, which
 * unwraps the answer for a form or throws ApiException. storedObject and storedList look in the
 * same places after a save, but give an empty optional where the section is missing. The closing
 * tests cover the keyboard layouts and the helpers that read loosely typed values. The answers are
 * built by hand, so no server takes part.
 */
#include "core/api/answer_reader.h"
#include "core/api/api_exception.h"
#include "core/bots/bot_section.h"

#include <gtest/gtest.h>

#include <optional>

using namespace orvanta;

namespace {

// The key ends the path unchanged for both bots; what differs is the prefix, where Bale has an
// extra "settings" step. So "lock" gives /channels/telegram/lock for one and
// /channels/bale/settings/lock for the other.
TEST(BotSectionTest, EachBotAddressesItsSectionByKey)
{
    const struct
    {
        bool bale;
        const char* key;
        const char* path;
    } cases[] = {
        {false, "home", "/channels/telegram/home"},         {true, "home", "/channels/bale/settings/home"},
        {false, "menu", "/channels/telegram/menu"},         {true, "keyboard", "/channels/bale/settings/keyboard"},
        {false, "lock", "/channels/telegram/lock"},         {true, "lock", "/channels/bale/settings/lock"},
        {false, "payment", "/channels/telegram/payment"},   {true, "texts", "/channels/bale/settings/texts"},
        {true, "safir", "/channels/bale/settings/safir"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BotSection(c.bale, QString::fromLatin1(c.key)).path(), QString::fromLatin1(c.path)) << c.path;
}

TEST(BotSectionTest, TelegramSendsTheBareValueAndBaleItsOwnEnvelope)
{
    const Json value{{"enabled", true}, {"channels", Json::array()}};
    // Telegram gets the value itself as the body, with nothing around it.
    EXPECT_EQ(BotSection(false, QStringLiteral("lock")).body(value), value);
    const Json envelope = BotSection(true, QStringLiteral("lock")).body(value);
    // The dumped texts are compared, so this pins what would go over the wire. The mode is "own"
    // although the caller passed only the value.
    EXPECT_EQ(envelope.dump(), Json({{"mode", "own"}, {"data", value}}).dump());
    // Lists go in the same envelope.
    EXPECT_EQ(BotSection(true, QStringLiteral("menu")).body(Json::array({1}))["data"], Json::array({1}));
}

// A section never saved (missing or null at either level, or empty) starts
// the form from its defaults and says so; an answer whose section is of
// another type is unreadable, so its defaults are never offered to be saved.
TEST(BotSectionTest, AFormReadsItsSectionOnlyFromAWellFormedAnswer)
{
    const Json value{{"enabled", true}};
    const struct
    {
        // Shown by SCOPED_TRACE, since many rows differ in one nested value and a failure would
        // otherwise not say which row it was.
        const char* name;
        bool bale;
        Json answer;
        std::optional<Json> record; // none: unreadable
        // Left false by rows that hold a real value. It is true both when the section is missing
        // and when it is present as {}, so a form can tell defaults from saved settings.
        bool empty = false;
    } cases[] = {
        {"telegram value", false, Json{{"data", value}}, value},
        {"telegram never saved", false, Json{{"data", Json::object()}}, Json::object(), true},
        {"telegram no data", false, Json{{"message", "ok"}}, Json::object(), true},
        {"telegram null data", false, Json{{"data", nullptr}}, Json::object(), true},
        {"telegram data a list", false, Json{{"data", Json::array()}}, std::nullopt},
        {"telegram data text", false, Json{{"data", "x"}}, std::nullopt},
        {"no object at all", false, Json::array({1}), std::nullopt},
        {"null answer", false, Json(), std::nullopt},
        {"bale value", true, Json{{"data", {{"mode", "shared"}, {"data", value}}}}, value},
        {"bale mode is not read", true, Json{{"data", {{"mode", "weird"}, {"data", value}}}}, value},
        {"bale missing inner data", true, Json{{"data", {{"mode", "own"}}}}, Json::object(), true},
        {"bale null inner data", true, Json{{"data", {{"mode", "own"}, {"data", nullptr}}}}, Json::object(), true},
        {"bale empty envelope", true, Json{{"data", Json::object()}}, Json::object(), true},
        {"bale no envelope", true, Json::object(), Json::object(), true},
        {"bale null envelope", true, Json{{"data", nullptr}}, Json::object(), true},
        {"bale no answer", true, Json(), std::nullopt},
        {"bale envelope a list", true, Json{{"data", Json::array()}}, std::nullopt},
        {"bale inner data text", true, Json{{"data", {{"mode", "own"}, {"data", "x"}}}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same key serves every row, because the rows vary the bot and the answer. Bale's
        // shape steps through two "data" levels:
        // {"data":{"mode":"shared","data":{"enabled":true}}} reads as {"enabled":true}.
        const answer::RecordShape shape = BotSection(c.bale, QStringLiteral("keyboard")).shape();
        // Rows without a record must throw and have nothing more to compare. A null answer is one
        // of them, while an answer object whose "data" is null reads as never saved.
        if (!c.record) {
            EXPECT_THROW((void)answer::formRecord(c.answer, shape), ApiException);
            continue;
        }
        const answer::FormRecord read = answer::formRecord(c.answer, shape);
        EXPECT_EQ(read.value, *c.record);
        EXPECT_EQ(read.empty, c.empty);
    }
}

TEST(BotSectionTest, ListSectionsNeedTheirListAndKeepTheirObjects)
{
    // The 7 stands for a stray entry in a stored list. Three entries go in and two come out in
    // their old order: one bad entry does not make the whole list unreadable.
    const Json items = Json::array({Json{{"key", "home"}}, 7, Json{{"key", "cart"}}});
    const Json objects = Json::array({Json{{"key", "home"}}, Json{{"key", "cart"}}});
    const BotSection telegram(false, QStringLiteral("menu"));
    const BotSection bale(true, QStringLiteral("menu"));
    EXPECT_EQ(bot_value::objects(answer::formRecord(Json{{"data", items}}, telegram.listShape()).value), objects);
    EXPECT_EQ(bot_value::objects(answer::formRecord(Json{{"data", {{"mode", "own"}, {"data", items}}}}, bale.listShape()).value), objects);
    // A missing list, at either level, is a menu never saved, not an error.
    for (const Json& never : {Json{{"data", {{"mode", "shared"}}}}, Json{{"data", nullptr}}, Json::object()}) {
        SCOPED_TRACE(never.dump());
        const answer::FormRecord read = answer::formRecord(never, bale.listShape());
        // The default has the type of the shape: an empty list here, where the object shape gives
        // {}. Code that walks the list needs no special case for a menu never saved.
        EXPECT_EQ(read.value, Json::array());
        EXPECT_TRUE(read.empty);
    }
    // Telegram has no envelope, so its list can be missing at one level only.
    for (const Json& never : {Json{{"message", "ok"}}, Json{{"data", nullptr}}}) {
        SCOPED_TRACE(never.dump());
        EXPECT_EQ(answer::formRecord(never, telegram.listShape()).value, Json::array());
    }
    // An empty object counts as never saved for the object shape, but here it is another type than
    // the list asked for, so it throws.
    EXPECT_THROW((void)answer::formRecord(Json{{"data", Json::object()}}, telegram.listShape()), ApiException);
    // A bare list, which Telegram's shape accepts, is refused for Bale because the envelope has to
    // be an object.
    EXPECT_THROW((void)answer::formRecord(Json{{"data", items}}, bale.listShape()), ApiException);
    // The envelope is right this time, but what it holds is an object and not a list.
    EXPECT_THROW((void)answer::formRecord(Json{{"data", {{"data", Json::object()}}}}, bale.listShape()), ApiException);
}

TEST(BotSectionTest, ASaveAnswerWithoutItsSectionStoresNothing)
{
    const Json value{{"enabled", false}};
    const BotSection telegram(false, QStringLiteral("lock"));
    const BotSection bale(true, QStringLiteral("lock"));
    // The message beside the section is ignored; only what lies under "data" is returned.
    EXPECT_EQ(telegram.storedObject(Json{{"data", value}, {"message", "ok"}}), value);
    EXPECT_EQ(bale.storedObject(Json{{"data", {{"mode", "own"}, {"data", value}}}}), value);
    // None of these throws, not even the null answer that formRecord refuses. A caller sees the
    // empty optional and has no section to store.
    for (const Json& answer : {Json(), Json{{"message", "ok"}}, Json{{"data", nullptr}}}) {
        EXPECT_FALSE(telegram.storedObject(answer)) << answer.dump();
        EXPECT_FALSE(bale.storedObject(answer)) << answer.dump();
    }
    // The form reader takes this same answer as an empty section. After a save it means that
    // nothing came back, so it must not pass for {}.
    EXPECT_FALSE(bale.storedObject(Json{{"data", {{"mode", "own"}}}}));
    EXPECT_FALSE(BotSection(false, QStringLiteral("texts")).storedList(Json{{"message", "ok"}}));
    EXPECT_EQ(BotSection(true, QStringLiteral("texts")).storedList(Json{{"data", {{"data", Json::array({Json{{"key", "a"}}})}}}})->size(), 1u);
}

TEST(BotSectionTest, KeyboardLayoutsComeFromWhereEachBotPutsThem)
{
    const Json top{{"full_button", "دکمه کامل"}, {"photo_grid", "شبکه عکس"}};
    const Json inner{{"compact_list", "فهرست فشرده"}};
    // Flattens each pair to "key=label", so one list comparison checks keys, labels and order
    // together.
    const auto keys = [](const QList<std::pair<QString, QString>>& layouts) {
        QStringList out;
        for (const auto& [key, label] : layouts)
            out << key + QLatin1Char('=') + label;
        return out;
    };
    EXPECT_EQ(keys(botKeyboardLayouts(false, Json{{"data", Json::object()}, {"layouts", top}})),
              (QStringList{QStringLiteral("full_button=دکمه کامل"), QStringLiteral("photo_grid=شبکه عکس")}));
    // Bale: inside the envelope wins; else beside it.
    EXPECT_EQ(keys(botKeyboardLayouts(true, Json{{"data", {{"mode", "own"}, {"layouts", inner}}}, {"layouts", top}})),
              QStringList{QStringLiteral("compact_list=فهرست فشرده")});
    // This envelope has no "layouts", so both entries from the top level are used.
    EXPECT_EQ(keys(botKeyboardLayouts(true, Json{{"data", {{"mode", "own"}}}, {"layouts", top}})).size(), 2);
    // Telegram reads only the top level; anything but an object is none.
    EXPECT_TRUE(botKeyboardLayouts(false, Json{{"data", {{"layouts", inner}}}}).isEmpty());
    EXPECT_TRUE(botKeyboardLayouts(false, Json{{"layouts", Json::array({"a"})}}).isEmpty());
    // The fallback is for a missing entry only. The text "x" inside the envelope still hides the
    // good object beside it, and the result is empty.
    EXPECT_TRUE(botKeyboardLayouts(true, Json{{"data", {{"layouts", "x"}}}, {"layouts", top}}).isEmpty());
}

TEST(BotSectionTest, StoredFlagsTakeTheirSideWhenMissing)
{
    // Only the boolean false switches the flag off. The text "false" and the number 0 are not that
    // boolean, so they leave it on, as a missing value does.
    for (const Json& v : {Json(), Json(true), Json("false"), Json(0), Json(1)})
        EXPECT_TRUE(bot_value::onUnlessFalse(v)) << v.dump();
    EXPECT_FALSE(bot_value::onUnlessFalse(Json(false)));
    // The opposite default: nothing but the boolean true switches the flag on, so "true" and 1
    // leave it off.
    for (const Json& v : {Json(), Json(false), Json("true"), Json(1)})
        EXPECT_FALSE(bot_value::onlyTrue(v)) << v.dump();
    EXPECT_TRUE(bot_value::onlyTrue(Json(true)));

    // The fraction is cut towards zero, so -2.9 gives -2 and not -3.
    EXPECT_EQ(bot_value::truncated(Json(2.9)), 2);
    EXPECT_EQ(bot_value::truncated(Json(-2.9)), -2);
    EXPECT_EQ(bot_value::truncated(Json(7)), 7);
    // Text is not parsed here, even when it holds digits.
    EXPECT_FALSE(bot_value::truncated(Json("3")));
    // Far outside the range of an integer, so there is no value instead of an overflowing
    // conversion.
    EXPECT_FALSE(bot_value::truncated(Json(1e300)));
    // The fallback replaces a null; a number is turned into text, so 320 becomes "320".
    EXPECT_EQ(bot_value::textOr(Json(), QStringLiteral("280")), QStringLiteral("280"));
    EXPECT_EQ(bot_value::textOr(Json(320), QStringLiteral("280")), QStringLiteral("320"));
}

} // namespace
