#include "core/api/answer_reader.h"
#include "core/api/api_exception.h"

#include <gtest/gtest.h>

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

TEST(AnswerReaderTest, AWrongShapeIsAnUnreadableAnswerNeverATypeError)
{
    for (const auto& [name, answer] : kWrongShapes) {
        SCOPED_TRACE(name);
        for (const auto& read : {+[](const Json& a) { (void)answer::dataObject(a); },
                                 +[](const Json& a) { (void)answer::dataList(a); },
                                 +[](const Json& a) { (void)answer::listPage(a); }}) {
            try {
                read(answer);
                ADD_FAILURE() << "no error";
            } catch (const ApiException& e) {
                EXPECT_EQ(e.statusCode(), 500);
                EXPECT_EQ(e.message(), answer::unreadableMessage());
            }
        }
    }
    // A list where an object is meant, and the other way round.
    EXPECT_THROW(answer::dataObject(Json{{"data", Json::array()}}), ApiException);
    EXPECT_THROW(answer::dataList(Json{{"data", Json::object()}}), ApiException);
}

TEST(AnswerReaderTest, ListPagesReadPagingAtTheTopOrUnderMetaAndSkipNonObjects)
{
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
    const answer::ListPage absent = answer::listPage(odd);
    EXPECT_FALSE(absent.lastPage);
    EXPECT_FALSE(absent.currentPage);
    EXPECT_FALSE(absent.total);
}

} // namespace
