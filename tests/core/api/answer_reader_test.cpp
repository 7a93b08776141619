/*
 * Checks how answers already parsed as JSON are turned into data or into an ApiException. The
 * first tests give the readers for objects, lists, pages and form records both right and wrong
 * shapes. The later ones cover the look-up after a send: newSince picks candidates out of a list
 * read before and one read after, sighting judges the candidates, and seenOf reduces the outcome
 * to a Seen value that a table can hold. No server is involved.
 */
#include "core/api/answer_reader.h"
#include "core/api/api_exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace orvanta;

namespace {

// Every shape a 200 may have that is not the one asked for.
const std::pair<const char*, Json> kWrongShapes[] = {
    {"empty body", Json()},
    {"array", Json::array({1, 2})},
    {"text", Json("ok")},
    {"data missing", Json{{"message", "ok"}}},
    {"data null", Json{{"data", nullptr}}},
    {"data a number", Json{{"data", 5}}},
};

// Callers need to handle one exception type only: a wrong shape gives an ApiException with status
// 500 and the common message. An exception of the JSON library would not be caught here and would
// fail the test.
TEST(AnswerReaderTest, AWrongShapeIsAnUnreadableAnswerNeverATypeError)
{
    for (const auto& [name, answer] : kWrongShapes) {
        SCOPED_TRACE(name);
        // The unary plus turns each lambda into a plain function pointer. Without it the lambdas
        // have different types and the braced list cannot be deduced.
        for (const auto& read : {+[](const Json& a) { (void)answer::dataObject(a); },
                                 +[](const Json& a) { (void)answer::dataList(a); },
                                 +[](const Json& a) { (void)answer::listPage(a); }}) {
            try {
                read(answer);
                // Reached only when a reader returned normally. ADD_FAILURE does not leave the
                // function, so the remaining readers and shapes are still tried.
                ADD_FAILURE() << "no error";
            } catch (const ApiException& e) {
                EXPECT_EQ(e.statusCode(), 500);
                EXPECT_EQ(e.message(), answer::unreadableMessage());
            }
        }
    }
    // A list where an object is meant, and the other way round.
    EXPECT_THROW(answer::dataObject(Json{{"data", Json::array()}}), ApiException);
    // Even an empty container of the wrong kind is refused, so an empty object does not pass for
    // an empty list.
    EXPECT_THROW(answer::dataList(Json{{"data", Json::object()}}), ApiException);
}

TEST(AnswerReaderTest, ListPagesReadPagingAtTheTopOrUnderMetaAndSkipNonObjects)
{
    // Paging stands beside data here. Of the three entries the 7 is dropped, which leaves two
    // items, while total stays the 93 that was sent and is not counted from the items.
    const Json top{{"data", Json::array({Json{{"id", 1}}, 7, Json{{"id", 2}}})}, {"current_page", 2}, {"last_page", 5}, {"total", 93}};
    const answer::ListPage page = answer::listPage(top);
    EXPECT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.currentPage, 2);
    EXPECT_EQ(page.lastPage, 5);
    EXPECT_EQ(page.total, 93);

    const Json meta{{"data", Json::array()}, {"meta", {{"last_page", 3}, {"total", 40}, {"after", "c2"}, {"has_more", true}}}};
    const answer::ListPage cursor = answer::listPage(meta);
    EXPECT_EQ(cursor.lastPage, 3);
    EXPECT_EQ(cursor.total, 40);
    EXPECT_EQ(cursor.after, QStringLiteral("c2"));
    EXPECT_TRUE(cursor.hasMore);

    // Paging that cannot be a page is absent, not a wrapped integer.
    const Json odd{{"data", Json::array()}, {"last_page", -3}, {"current_page", 1e300}, {"total", "many"}};
    // The three values fail for different reasons: -3 is negative, 1e300 is beyond any integer
    // type and "many" is text. The page itself is still readable.
    const answer::ListPage absent = answer::listPage(odd);
    EXPECT_FALSE(absent.lastPage);
    EXPECT_FALSE(absent.currentPage);
    EXPECT_FALSE(absent.total);
}

// A form's record: an answer without it is unreadable (a form that read
// defaults out of it would save them over what is stored), unless the shape
// says such an answer is a record never saved.
TEST(AnswerReaderTest, AFormRecordIsThereWithItsSectionsOrTheAnswerIsUnreadable)
{
    // The default shape reads the object under data and lets nothing be missing. With sections, at
    // least one of the named keys has to be there and not null.
    const answer::RecordShape plain;
    const answer::RecordShape sectioned{.sections = {"ice_breakers", "persistent_menu"}};
    const answer::RecordShape list{.list = true};
    const answer::RecordShape missing{.missingIsEmpty = true};
    const answer::RecordShape missingList{.list = true, .missingIsEmpty = true};
    // With otherIsEmpty a value of another type also reads as empty, even on the way down: data
    // holding [1] has no settings and gives an empty object. The answer itself must still be an
    // object.
    const answer::RecordShape nested{.path = {"data", "settings"}, .missingIsEmpty = true, .otherIsEmpty = true};
    // Without otherIsEmpty the first data may be null, which counts as missing, but a list in its
    // place throws.
    const answer::RecordShape envelope{.path = {"data", "data"}, .missingIsEmpty = true};
    // An empty path takes the answer itself as the record, so its data key is not opened.
    const answer::RecordShape whole{.path = {}};
    const Json record{{"ice_breakers", {{"enabled", true}}}};
    const struct
    {
        const char* name;
        // A reference, so the shapes have to be declared before the table and outlive it.
        const answer::RecordShape& shape;
        Json answer;
        std::optional<Json> expected; // none: unreadable
        // Tells a record never saved from one with content; value is then an empty object or an
        // empty list, as the shape asks.
        bool empty = false;
    } cases[] = {
        {"a record", plain, Json{{"data", record}}, record},
        {"an empty record is one never saved", plain, Json{{"data", Json::object()}}, Json::object(), true},
        {"no data", plain, Json{{"message", "ok"}}, std::nullopt},
        {"null data", plain, Json{{"data", nullptr}}, std::nullopt},
        {"data a list", plain, Json{{"data", Json::array()}}, std::nullopt},
        {"data a text", plain, Json{{"data", "ok"}}, std::nullopt},
        {"a list answer", plain, Json::array(), std::nullopt},
        {"a null answer", plain, Json(), std::nullopt},
        {"a text answer", plain, Json("ok"), std::nullopt},
        {"one section is enough", sectioned, Json{{"data", record}}, record},
        {"a record without its sections", sectioned, Json{{"data", Json::object()}}, std::nullopt},
        {"only other keys", sectioned, Json{{"data", {{"last_sync_ok", true}}}}, std::nullopt},
        {"a null section is none", sectioned, Json{{"data", {{"ice_breakers", nullptr}}}}, std::nullopt},
        {"a list record", list, Json{{"data", Json::array({1})}}, Json::array({1})},
        {"an empty list is one never saved", list, Json{{"data", Json::array()}}, Json::array(), true},
        {"an object for a list", list, Json{{"data", Json::object()}}, std::nullopt},
        {"missing data read as empty", missing, Json{{"message", "ok"}}, Json::object(), true},
        {"null data read as empty", missing, Json{{"data", nullptr}}, Json::object(), true},
        {"a record where it may be missing", missing, Json{{"data", record}}, record},
        {"data of another type is still unreadable", missing, Json{{"data", "ok"}}, std::nullopt},
        {"a list for an object is still unreadable", missing, Json{{"data", Json::array()}}, std::nullopt},
        {"no envelope is unreadable, whatever may be missing", missing, Json(), std::nullopt},
        {"a list answer is no envelope", missing, Json::array(), std::nullopt},
        {"a missing list read as empty", missingList, Json{{"data", nullptr}}, Json::array(), true},
        {"an object for a list is still unreadable", missingList, Json{{"data", Json::object()}}, std::nullopt},
        {"nested record", nested, Json{{"data", {{"settings", record}}}}, record},
        {"nested record missing beside others", nested, Json{{"data", {{"status", Json::object()}}}}, Json::object(), true},
        {"nested record missing in nothing", nested, Json{{"data", Json::object()}}, Json::object(), true},
        {"nested record of another type", nested, Json{{"data", {{"settings", "x"}}}}, Json::object(), true},
        {"the level on the way of another type", nested, Json{{"data", Json::array({1})}}, Json::object(), true},
        {"nested record in no envelope", nested, Json::array(), std::nullopt},
        {"an envelope's record", envelope, Json{{"data", {{"mode", "own"}, {"data", record}}}}, record},
        {"an envelope without its record", envelope, Json{{"data", {{"mode", "own"}}}}, Json::object(), true},
        {"no envelope at all", envelope, Json{{"data", nullptr}}, Json::object(), true},
        {"an envelope of another type", envelope, Json{{"data", Json::array()}}, std::nullopt},
        {"an envelope's record of another type", envelope, Json{{"data", {{"data", "x"}}}}, std::nullopt},
        {"the whole answer", whole, Json{{"data", Json::array()}}, Json{{"data", Json::array()}}},
        {"the whole answer must be an object", whole, Json::array(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Unreadable cases end here, because c.expected holds no value to dereference further
        // down.
        if (!c.expected) {
            EXPECT_THROW((void)answer::formRecord(c.answer, c.shape), ApiException);
            continue;
        }
        const answer::FormRecord read = answer::formRecord(c.answer, c.shape);
        EXPECT_EQ(read.value, *c.expected);
        EXPECT_EQ(read.empty, c.empty);
    }
}

} // namespace

namespace {

// What a look-up makes of records read before and after a send: found,
// absent, or cannot tell (a throw that reads as an unknown outcome).
enum class Seen { found, absent, cannotTell, unreadable };

// A value counts as found and nullopt as absent, while an ApiException is split by isCannotTell.
// Taking cannotTell for absent would claim that a write did not happen when it may have. Other
// exceptions pass through and fail the test.
Seen seenOf(const std::function<std::optional<Json>()>& look)
{
    try {
        return look() ? Seen::found : Seen::absent;
    } catch (const ApiException& e) {
        return answer::isCannotTell(e) ? Seen::cannotTell : Seen::unreadable;
    }
}

} // namespace

// Records without ids are told apart by the keys that never change: a key
// seen more often after the send than before is the write; one more of a
// key already there counts too, two new like records cannot be told apart,
// and a list never read before cannot show what is new.
TEST(AnswerReaderTest, ANewRecordIsOneAKeySeenMoreOftenNowThanBefore)
{
    // The balance is part of the record, so two credits of 500 in a row differ: 500 after the
    // first and 1000 after the second.
    const auto credit = [](int amount, int after) { return Json{{"type", "credit"}, {"amount", amount}, {"balance_after", after}}; };
    // Says whether a record looks like what was sent. A new record that does not, such as the
    // credit of 700, is left out, and the result is absent.
    const answer::Match isCredit = [](const Json& t) { return t.value("type", "") == "credit" && t.value("amount", 0) == 500; };
    // Records are counted by this key: with [credit, 500, 500] once before and twice after, one is
    // left over as the candidate.
    const answer::Key key = [](const Json& t) { return Json::array({t["type"], t["amount"], t["balance_after"]}); };
    struct Case
    {
        const char* name;
        // An empty array means the list was read and held nothing. Null means it was never read,
        // and then even a single match gives cannotTell.
        Json before;
        Json after;
        Seen seen;
    };
    // In the last row an object stands where the later list should be. It must not pass for an
    // empty list, which would read as absent.
    const Case cases[] = {
        {"nothing new", Json::array({credit(500, 500)}), Json::array({credit(500, 500)}), Seen::absent},
        {"one new of another balance", Json::array({credit(500, 500)}), Json::array({credit(500, 1000), credit(500, 500)}), Seen::found},
        {"one more of a key already there", Json::array({credit(500, 500)}), Json::array({credit(500, 500), credit(500, 500)}),
         Seen::found},
        {"something else new", Json::array({credit(500, 500)}), Json::array({credit(700, 1200), credit(500, 500)}), Seen::absent},
        {"two new like it", Json::array(), Json::array({credit(500, 500), credit(500, 1000)}), Seen::cannotTell},
        {"never read before", Json(), Json::array({credit(500, 500)}), Seen::cannotTell},
        {"no list after", Json::array(), Json::object(), Seen::unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // newSince is called inside the lambda so that seenOf also catches what it throws.
        EXPECT_EQ(seenOf([&] { return answer::sighting(answer::newSince(c.before, c.after, isCredit, key)).answer(); }), c.seen);
    }
}

// Of the records that match what was sent, the one named as ours is it
// while no unnamed one could be; one named as someone else's is not ours,
// and one alone without a name is.
TEST(AnswerReaderTest, ASightingTakesOnlyARecordThatCanBeNoOneElses)
{
    using answer::Author;
    const auto by = [](const char* who) { return Json{{"by", who}}; };
    // An empty or absent name falls through to unnamed, which is a record that could still be
    // ours.
    const auto author = [](const Json& record) {
        const std::string who = record.value("by", "");
        return who == "us" ? Author::ours : who == "them" ? Author::other : Author::unnamed;
    };
    struct Case
    {
        const char* name;
        std::vector<Json> candidates;
        Seen seen;
    };
    // The last row is not absent: a record like the one sent exists under another name, so the
    // look-up claims neither that ours arrived nor that it did not.
    const std::vector<Case> cases = {
        {"none", {}, Seen::absent},
        {"ours beside theirs", {by("us"), by("them")}, Seen::found},
        {"one without a name", {by("")}, Seen::found},
        {"ours beside one without a name", {by("us"), by("")}, Seen::cannotTell},
        {"two without a name", {by(""), by("")}, Seen::cannotTell},
        {"only theirs", {by("them")}, Seen::cannotTell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test before leaves out the author argument; there one candidate is enough for found,
        // and two cannot be told apart.
        EXPECT_EQ(seenOf([&] { return answer::sighting(c.candidates, author).answer(); }), c.seen);
    }
}
