#include "core/widgets/record_list_model.h"

#include "support/coro.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <limits>

using namespace orvanta;

namespace {

// Records of the shapes the backend sends, with what a packed copy must keep:
// the key order, text in any script, every kind of number, nesting, nulls.
Json awkwardRecords()
{
    Json list = Json::array();
    list.push_back(Json::parse(R"({"id": 7, "status": "pending", "total": 1250000, "customer": {"name": "مریم کاظمی",
        "phone": "09121110001"}, "items": [{"title": "کاسه سفالی", "quantity": 2, "unit_price": 185000.5}],
        "note": null, "paid": false, "tags": []})"));
    // Keys out of alphabetical order: some rules read "the first" entry.
    list.push_back(Json::parse(R"({"id": 8, "z": 1, "a": 2, "m": {"y": true, "b": null}})"));
    list.push_back(Json::parse(R"({"id": 9, "big": 9007199254740992, "negative": -45, "fraction": -0.125,
        "text": "emoji 🛍 and \"quotes\" and \\ and \n", "empty": "", "object": {}})"));
    list.push_back(Json{{"id", 10}, {"built", "in code"}, {"count", std::numeric_limits<qint64>::max()}});
    return list;
}

TEST(RecordListModelTest, PackedRecordsReadBackAsTheyCame)
{
    RecordListModel model;
    const Json original = awkwardRecords();
    model.setRecords(original);
    EXPECT_EQ(model.packedRowCount(), 0) << "packing waits until the list is idle";
    model.packNow();
    ASSERT_EQ(model.packedRowCount(), int(original.size()));
    for (int row = 0; row < model.rowCount(); ++row) {
        const Json& record = model.record(row);
        EXPECT_EQ(record, original[size_t(row)]) << row;
        // Equal and in the same order, key by key.
        EXPECT_EQ(record.dump(), original[size_t(row)].dump()) << row;
    }
    EXPECT_TRUE(model.record(-1).is_null());
    EXPECT_TRUE(model.record(model.rowCount()).is_null());
}

TEST(RecordListModelTest, ListsPackWhenIdleAndReadRowsCloseAgain)
{
    RecordListModel model;
    Json many = Json::array();
    for (int i = 1; i <= 300; ++i)
        many.push_back(Json{{"id", i}, {"name", "مشتری " + std::to_string(i)}});
    model.setRecords(many);
    ASSERT_TRUE(test::waitUntil([&] { return model.packedRowCount() == 300; }));
    // A row read stays valid for the code that read it, and reads the same later.
    const Json& first = model.record(0);
    EXPECT_EQ(first.value("name", ""), "مشتری 1");
    test::drainEvents();
    EXPECT_EQ(model.record(0).value("name", ""), "مشتری 1");
    // Appended rows are packed too; the old ones stay as they were.
    Json more = Json::array();
    for (int i = 301; i <= 320; ++i)
        more.push_back(Json{{"id", i}});
    model.appendRecords(more);
    ASSERT_TRUE(test::waitUntil([&] { return model.packedRowCount() == 320; }));
    EXPECT_EQ(model.idAt(319), 320);
    EXPECT_EQ(model.record(150).value("name", ""), "مشتری 151");
}

TEST(RecordListModelTest, IdsAndSelectionHoldForPackedRows)
{
    RecordListModel model;
    model.setRecords(Json::parse(R"([{"id": 1}, {"id": 2}, {"id": 3}, {"code": "x"}])"));
    model.packNow();
    EXPECT_EQ(model.idAt(1), 2);
    EXPECT_EQ(model.idAt(3), std::nullopt);
    EXPECT_EQ(model.rowOf(3), 2);
    model.setSelected(2, true);
    EXPECT_TRUE(model.isSelected(1));
    EXPECT_FALSE(model.isSelected(0));

    // A reader set after packing reads the packed rows again.
    model.setIdReader([](const Json& record) -> std::optional<qint64> {
        return record.contains("code") ? std::optional<qint64>(99) : std::nullopt;
    });
    EXPECT_EQ(model.idAt(3), 99);
    EXPECT_EQ(model.idAt(0), std::nullopt);
    EXPECT_EQ(model.rowOf(99), 3);

    // A new first page keeps only the selected ids it still holds.
    model.setIdReader([](const Json& record) { return json::readId(json::field(record, "id")); });
    model.setSelected(3, true);
    QSignalSpy changed(&model, &RecordListModel::selectionChanged);
    model.setRecords(Json::parse(R"([{"id": 3}, {"id": 4}])"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.selectedIdsInOrder(), (QList<qint64>{3}));
}

// A packed row read is opened in place; its id, a new id reader and the whole
// array still see it as the others.
TEST(RecordListModelTest, AnOpenedRowKeepsItsIdAndReadsBackWithTheRest)
{
    RecordListModel model;
    const Json original = awkwardRecords();
    model.setRecords(original);
    model.packNow();
    EXPECT_EQ(model.record(1), original[1]);
    EXPECT_EQ(model.idAt(1), 8);
    EXPECT_EQ(model.rowOf(8), 1);

    model.setIdReader([](const Json& record) -> std::optional<qint64> {
        return record.contains("z") ? std::optional<qint64>(record.value("z", 0) + 100) : std::nullopt;
    });
    EXPECT_EQ(model.idAt(1), 101);
    EXPECT_EQ(model.idAt(0), std::nullopt);
    EXPECT_EQ(model.packedRowCount(), int(original.size()));

    // Replacing a packed row that was never opened unpacks only that row.
    model.setRecord(2, Json{{"id", 90}, {"z", 5}});
    EXPECT_EQ(model.packedRowCount(), int(original.size()) - 1);
    EXPECT_EQ(model.idAt(2), 105);
    Json expected = original;
    expected[2] = Json{{"id", 90}, {"z", 5}};
    EXPECT_EQ(model.records().dump(), expected.dump());
}

TEST(RecordListModelTest, ARowReplacedIsReadNewAndPackedAgain)
{
    RecordListModel model;
    model.setRecords(Json::parse(R"([{"id": 1, "status": "open"}, {"id": 2, "status": "open"}])"));
    model.packNow();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const Json& row = model.record(1);
    model.setRecord(1, Json{{"id", 2}, {"status", "done"}});
    EXPECT_EQ(changed.count(), 1);
    // The reference taken before sees the new record, as it always did.
    EXPECT_EQ(row.value("status", ""), "done");
    EXPECT_EQ(model.packedRowCount(), 1);
    model.packNow();
    EXPECT_EQ(model.packedRowCount(), 2);
    EXPECT_EQ(model.record(1), (Json{{"id", 2}, {"status", "done"}}));
}

// records() keeps the whole array live from then on, for code that holds it.
TEST(RecordListModelTest, TheWholeArrayStaysTheLiveOne)
{
    RecordListModel model;
    const Json original = awkwardRecords();
    model.setRecords(original);
    model.packNow();
    const Json& all = model.records();
    EXPECT_EQ(all, original);
    EXPECT_EQ(model.packedRowCount(), 0);

    model.appendRecords(Json::array({Json{{"id", 11}}}));
    EXPECT_EQ(all.size(), original.size() + 1);
    model.setRecord(0, Json{{"id", 70}});
    EXPECT_EQ(all[0], (Json{{"id", 70}}));
    EXPECT_EQ(model.idAt(0), 70);
    model.setRecords(Json::array({Json{{"id", 5}}}));
    EXPECT_EQ(all, Json::array({Json{{"id", 5}}}));
    test::drainEvents();
    EXPECT_EQ(model.packedRowCount(), 0);
    EXPECT_EQ(&model.records(), &all);
}

TEST(RecordListModelTest, AnythingButAnArrayReadsAsNoRecords)
{
    RecordListModel model;
    for (const Json& notAList : {Json(), Json::object(), Json("text"), Json(3)}) {
        model.setRecords(notAList);
        EXPECT_EQ(model.rowCount(), 0) << notAList.dump();
        model.packNow();
        EXPECT_EQ(model.packedRowCount(), 0);
    }
    model.appendRecords(Json::object());
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
