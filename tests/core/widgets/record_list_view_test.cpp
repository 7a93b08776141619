#include "core/widgets/record_list_view.h"

#include "core/widgets/app_error_state.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_row_delegate.h"
#include "core/widgets/row_painter.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace orvanta;

namespace {

// Rows as high as their record's "h" (40 by default); remembers what it painted.
class ProbeDelegate final : public RecordRowDelegate
{
public:
    int rowHeight(const Json& record, int) const override
    {
        measured.append(record.value("id", qint64(0)));
        return record.value("h", 40);
    }
    void paintRow(QPainter*, const QRect& rect, const Json& record, const RecordRowState& state, const QWidget*) const override
    {
        const qint64 id = record.value("id", qint64(0));
        painted.append(id);
        states.insert(id, state);
        row_paint::RowLine line(rect, state.rightToLeft);
        starts.insert(id, line.takeStart(20));
    }
    QString accessibleText(const Json& record) const override
    {
        return QStringLiteral("سفارش %1").arg(record.value("id", qint64(0)));
    }

    mutable QList<qint64> painted;
    mutable QList<qint64> measured;
    mutable QHash<qint64, RecordRowState> states;
    mutable QHash<qint64, QRect> starts;
};

Json records(int firstId, int count, int height = 40)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(Json{{"id", firstId + i}, {"h", height}});
    return list;
}

class RecordListViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        delegate = new ProbeDelegate;
        view.setRowDelegate(delegate);
        view.resize(300, 400);
        view.show();
    }

    // Runs what is posted, then a layout still waiting on its timer.
    void settle()
    {
        ASSERT_TRUE(test::drainEvents());
        view.rowRect(0);
    }

    // Waits out the measuring of rows laid out at an estimated height.
    void measureAll()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !view.hasEstimatedRows(); }, 5000));
        settle();
    }

    void fill(Json list)
    {
        view.records()->setRecords(std::move(list));
        settle();
    }

    // Paints the list once and gives the ids painted, in order.
    QList<qint64> paint()
    {
        delegate->painted.clear();
        view.grab();
        return delegate->painted;
    }

    QPoint centreOf(int row) const { return view.rowRect(row).center(); }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, centreOf(row));
    }

    void scrollTo(int value)
    {
        view.verticalScrollBar()->setValue(value);
        settle();
    }

    RecordListView view;
    ProbeDelegate* delegate = nullptr;
};

TEST_F(RecordListViewTest, PaintsOnlyTheRowsOnScreenAndBindsTheOnesScrolledTo)
{
    fill(records(1, 5000));
    // 400 px of 40 px rows: ten rows, eleven when one is cut.
    QList<qint64> shown = paint();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_LE(shown.size(), 11);
    EXPECT_EQ(*std::min_element(shown.begin(), shown.end()), 1);
    EXPECT_LE(*std::max_element(shown.begin(), shown.end()), 11);

    scrollTo(40 * 2500 + 10);
    shown = paint();
    EXPECT_LE(shown.size(), 11);
    EXPECT_TRUE(shown.contains(2501));
    EXPECT_TRUE(shown.contains(2510));
    for (qint64 id : shown)
        EXPECT_TRUE(id >= 2501 && id <= 2511) << id;
    // The row on screen is the record's, where the record says.
    EXPECT_EQ(view.indexAt(QPoint(10, 5)).row(), 2500);
    EXPECT_EQ(view.records()->idAt(view.indexAt(QPoint(10, 395)).row()), 2511);
}

TEST_F(RecordListViewTest, RowsTakeTheirOwnHeightsAndTheGap)
{
    Json list = records(1, 3, 30);
    list[1]["h"] = 120;
    delegate->setRowGap(6);
    fill(list);
    EXPECT_EQ(view.rowRect(0).height(), 36);
    EXPECT_EQ(view.rowRect(1).height(), 126);
    EXPECT_EQ(view.rowRect(2).top(), 36 + 126);
    EXPECT_EQ(view.rowRect(1).width(), view.viewport()->width());
    EXPECT_EQ(view.indexAt(QPoint(10, 36 + 100)).row(), 1);
    EXPECT_EQ(view.records()->data(view.records()->index(1), Qt::AccessibleTextRole).toString(), QStringLiteral("سفارش 2"));
}

// Every layout asks each row's size; a long list must not measure its
// records again for each page appended.
TEST_F(RecordListViewTest, RowsAreMeasuredOnceUntilTheirRecordOrTheWidthChanges)
{
    const auto sorted = [](QList<qint64> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto range = [](qint64 first, qint64 last) {
        QList<qint64> ids;
        for (qint64 id = first; id <= last; ++id)
            ids.append(id);
        return ids;
    };
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The screens around the view are measured at once, the rest while idle:
    // laid out here with no event loop, so the idle measuring cannot start.
    view.records()->setRecords(records(1, 200));
    view.rowRect(0);
    EXPECT_EQ(sorted(delegate->measured), range(1, 21));
    measureAll();
    EXPECT_EQ(sorted(delegate->measured), range(1, 200));

    delegate->measured.clear();
    view.records()->appendRecords(records(201, 20));
    settle();
    measureAll();
    EXPECT_EQ(sorted(delegate->measured), range(201, 220));

    // A changed record is measured again, and only it.
    delegate->measured.clear();
    view.records()->setRecord(4, Json{{"id", 5}, {"h", 100}});
    view.records()->appendRecords(records(221, 1));
    settle();
    measureAll();
    EXPECT_EQ(sorted(delegate->measured), (QList<qint64>{5, 221}));
    EXPECT_EQ(view.rowRect(4).height(), 100);
    EXPECT_EQ(view.rowRect(5).top(), 4 * 40 + 100);

    // Ticks change no height.
    delegate->measured.clear();
    view.records()->setCheckable(true);
    view.records()->setSelected(7, true);
    view.records()->appendRecords(records(222, 1));
    settle();
    measureAll();
    EXPECT_EQ(delegate->measured, (QList<qint64>{222}));

    delegate->measured.clear();
    view.relayoutRows();
    settle();
    measureAll();
    EXPECT_EQ(delegate->measured.size(), 222) << "relayoutRows measures again";

    delegate->measured.clear();
    // (A resize lays out on a timer; the test does it at once.)
    view.resize(250, 400);
    view.doItemsLayout();
    measureAll();
    EXPECT_EQ(sorted(delegate->measured), range(1, 222));
    // Back to the old width (a scroll bar that came and went): still known.
    delegate->measured.clear();
    view.resize(300, 400);
    view.doItemsLayout();
    EXPECT_TRUE(delegate->measured.isEmpty());

    // A new list starts over, a shorter one too.
    delegate->measured.clear();
    fill(records(1, 3, 30));
    EXPECT_EQ(sorted(delegate->measured), range(1, 3));
    EXPECT_EQ(view.rowRect(2).top(), 60);
}

// Rows as high as their text needs at the width: narrower, taller.
class WrappingDelegate final : public RecordRowDelegate
{
public:
    int rowHeight(const Json&, int width) const override { return 20 * ((4000 + width - 1) / qMax(1, width)); }
    void paintRow(QPainter*, const QRect&, const Json&, const RecordRowState&, const QWidget*) const override {}
    QString accessibleText(const Json&) const override { return {}; }
};

TEST(RecordListViewWidthTest, ANarrowerListLaysItsRowsOutAgainAtTheirNewHeights)
{
    RecordListView view;
    auto* delegate = new WrappingDelegate;
    view.setRowDelegate(delegate);
    view.resize(1000, 400);
    view.show();
    view.records()->setRecords(records(1, 3));
    const auto laidOutAtWidth = [&] {
        const int width = view.viewport()->width();
        return view.rowRect(0).height() == delegate->rowHeight(Json(), width) + delegate->rowGap()
            && view.rowRect(1).top() == view.rowRect(0).bottom() + 1;
    };
    ASSERT_TRUE(test::waitUntil(laidOutAtWidth));
    const int wide = view.rowRect(0).height();
    // Only the width changes, as when the window is made narrower beside a
    // list whose height its layout fixes.
    for (const int width : {400, 250, 700}) {
        SCOPED_TRACE(width);
        view.resize(width, 400);
        EXPECT_TRUE(test::waitUntil(laidOutAtWidth)) << view.rowRect(0).height();
    }
    EXPECT_LT(wide, view.rowRect(0).height());
}

TEST_F(RecordListViewTest, LongListsEstimateFarRowsAndMeasureThemBeforeTheyShow)
{
    // Heights of 30 to 70 px: the estimate (their mean) is wrong for most rows.
    const auto heightOf = [](int id) { return 30 + (id % 5) * 10; };
    Json list = Json::array();
    int total = 0;
    for (int id = 1; id <= 2000; ++id) {
        list.push_back(Json{{"id", id}, {"h", heightOf(id)}});
        total += heightOf(id);
    }
    const auto expectExactInView = [&] {
        const int first = view.indexAt(QPoint(10, 0)).row();
        ASSERT_GE(first, 0);
        for (int row = first; row < 2000 && view.rowRect(row).top() < 400; ++row)
            ASSERT_EQ(view.rowRect(row).height(), heightOf(row + 1)) << "row " << row;
    };
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Laid out with no event loop: on a loaded machine a wait may last past
    // the idle delay, and the idle measuring would take the far rows too.
    view.records()->setRecords(list);
    view.rowRect(0);
    EXPECT_LT(delegate->measured.size(), 60);
    EXPECT_TRUE(view.hasEstimatedRows());
    expectExactInView();

    // Scrolled far: the rows that show are measured before they are painted.
    scrollTo(40000);
    expectExactInView();
    for (qint64 id : paint())
        EXPECT_EQ(view.rowRect(int(id) - 1).height(), heightOf(int(id)));

    // Measuring the rest above does not move what is on screen.
    const int anchor = view.indexAt(QPoint(10, 5)).row();
    const int top = view.rowRect(anchor).top();
    measureAll();
    EXPECT_EQ(view.indexAt(QPoint(10, 5)).row(), anchor);
    EXPECT_EQ(view.rowRect(anchor).top(), top);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), total - 400);

    // End goes to the last row, whole, at the bottom, even while estimated.
    delegate->measured.clear();
    view.relayoutRows();
    view.rowRect(0); // laid out at once, before the idle measuring can run
    ASSERT_TRUE(view.hasEstimatedRows());
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Home);
    QTest::keyClick(&view, Qt::Key_End);
    settle();
    EXPECT_EQ(view.currentIndex().row(), 1999);
    EXPECT_EQ(view.rowRect(1999).height(), heightOf(2000));
    EXPECT_EQ(view.rowRect(1999).bottom(), 399);
    expectExactInView();
}

TEST_F(RecordListViewTest, EndPaddingAddsRoomAfterTheLastRow)
{
    fill(records(1, 20)); // 800 px in a 400 px view
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 400);
    view.setEndPadding(88);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 488);
    // A short list scrolls only when the room would not fit.
    fill(records(1, 5));
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    fill(records(1, 9)); // 360 + 88
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 48);
}

TEST_F(RecordListViewTest, ABarNeededOnlyForTheEndPaddingStaysAndTheListSettles)
{
    // Rows that fit without the padding but not with it once made Qt hide
    // the bar and the list show it again, forever.
    int resizes = 0;
    struct Counter : QObject
    {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Resize)
                ++*count;
            return false;
        }
    } counter(&resizes);
    view.viewport()->installEventFilter(&counter);
    view.setEndPadding(88);
    for (const int rows : {9, 5, 9, 20, 9}) {
        SCOPED_TRACE(rows);
        fill(records(1, rows));
        for (int i = 0; i < 5; ++i)
            settle();
        resizes = 0;
        for (int i = 0; i < 20; ++i)
            settle();
        EXPECT_EQ(resizes, 0);
        const int content = rows * 40 + 88;
        EXPECT_EQ(view.verticalScrollBar()->isVisible(), content > 400);
        EXPECT_EQ(view.verticalScrollBar()->maximum(), qMax(0, content - 400));
    }
    // A bar the page turned off stays off.
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fill(records(1, 9));
    settle();
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
}

TEST_F(RecordListViewTest, SelectionIsKeptByIdAcrossPagesAndPrunedOnReload)
{
    view.setSelectionKind(RecordListView::Selection::Multi);
    fill(records(1, 20));
    QSignalSpy changed(view.records(), &RecordListModel::selectionChanged);
    clickRow(2, Qt::ControlModifier);
    clickRow(5, Qt::ControlModifier);
    EXPECT_EQ(view.records()->selectedIds(), (QSet<qint64>{3, 6}));

    view.records()->appendRecords(records(21, 20));
    settle();
    EXPECT_EQ(view.records()->selectedIds(), (QSet<qint64>{3, 6}));
    EXPECT_TRUE(view.records()->isSelected(2));
    EXPECT_FALSE(view.records()->isSelected(22));

    // A new first page holds 6 and not 3.
    Json page = records(4, 10);
    const int before = int(changed.count());
    fill(page);
    EXPECT_EQ(view.records()->selectedIds(), (QSet<qint64>{6}));
    EXPECT_EQ(changed.count(), before + 1);
    // Without a change, no signal.
    fill(records(4, 10));
    EXPECT_EQ(changed.count(), before + 1);
}

TEST_F(RecordListViewTest, ClicksOpenSelectOrTickByTheSelectionKind)
{
    fill(records(1, 10));
    QSignalSpy activated(&view, &RecordListView::rowActivated);
    struct Case
    {
        const char* name;
        RecordListView::Selection kind;
        bool checkMode;
        Qt::KeyboardModifiers modifiers;
        QSet<qint64> selected; // after clicking rows 1 and then 3
        int activations;
    };
    const Case cases[] = {
        {"none opens", RecordListView::Selection::None, false, {}, {}, 2},
        {"none ignores ctrl", RecordListView::Selection::None, false, Qt::ControlModifier, {}, 2},
        {"single selects the last", RecordListView::Selection::Single, false, {}, {4}, 2},
        {"multi opens on a plain click", RecordListView::Selection::Multi, false, {}, {}, 2},
        {"multi adds on ctrl", RecordListView::Selection::Multi, false, Qt::ControlModifier, {2, 4}, 0},
        {"check mode ticks", RecordListView::Selection::Multi, true, {}, {2, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.records()->clearSelection();
        view.setSelectionKind(c.kind);
        view.setCheckMode(c.checkMode);
        activated.clear();
        clickRow(1, c.modifiers);
        clickRow(3, c.modifiers);
        EXPECT_EQ(view.records()->selectedIds(), c.selected);
        EXPECT_EQ(activated.count(), c.activations);
    }
    // Ticked rows are painted ticked, with their check boxes.
    paint();
    EXPECT_TRUE(delegate->states.value(2).checkable);
    EXPECT_TRUE(delegate->states.value(2).selected);
    EXPECT_FALSE(delegate->states.value(3).selected);
    EXPECT_EQ(view.records()->data(view.records()->index(1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // A press that wanders off opens nothing.
    view.setCheckMode(false);
    activated.clear();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, centreOf(1));
    QTest::mouseMove(view.viewport(), centreOf(4));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, centreOf(4));
    EXPECT_EQ(activated.count(), 0);
}

TEST_F(RecordListViewTest, KeysMoveOpenAndTick)
{
    fill(records(1, 100));
    view.setSelectionKind(RecordListView::Selection::Multi);
    view.setFocus();
    view.selectionModel()->clearCurrentIndex();
    QSignalSpy activated(&view, &RecordListView::rowActivated);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.currentIndex().row(), 0);
    EXPECT_TRUE(view.showsKeyboardFocus());
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.currentIndex().row(), 2);
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 2);
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(view.records()->selectedIds(), (QSet<qint64>{3}));

    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(view.currentIndex().row(), 99);
    EXPECT_TRUE(view.viewport()->rect().contains(view.rowRect(99)));
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_LT(view.currentIndex().row(), 95);
    EXPECT_GT(view.currentIndex().row(), 80);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(view.currentIndex().row(), 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    // The row the keys are on is painted with the focus mark; a click clears it.
    paint();
    EXPECT_TRUE(delegate->states.value(1).focused);
    EXPECT_FALSE(delegate->states.value(2).focused);
    clickRow(4);
    EXPECT_FALSE(view.showsKeyboardFocus());
}

TEST_F(RecordListViewTest, HoldRightClickAndMenuKeyOpenTheRowMenu)
{
    fill(records(1, 20));
    QList<int> chosen;
    view.setContextMenu([&](QMenu& menu, int row) {
        if (row == 7)
            return; // nothing to offer for this row: no menu
        QObject::connect(menu.addAction(QStringLiteral("باز کردن")), &QAction::triggered, &view, [&chosen, row] { chosen << row; });
    });
    QSignalSpy held(&view, &RecordListView::rowHeld);
    QSignalSpy activated(&view, &RecordListView::rowActivated);

    QContextMenuEvent right(QContextMenuEvent::Mouse, centreOf(3), view.viewport()->mapToGlobal(centreOf(3)));
    QCoreApplication::sendEvent(view.viewport(), &right);
    ASSERT_EQ(held.count(), 1);
    EXPECT_EQ(held.at(0).at(0).toInt(), 3);
    ASSERT_NE(view.openMenu(), nullptr);
    view.openMenu()->actions().first()->trigger();
    EXPECT_EQ(chosen, QList<int>{3});
    view.openMenu()->close();

    // A long press holds the row; letting go opens nothing.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, centreOf(5));
    EXPECT_EQ(view.pressedRow(), 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.count() == 2; }));
    EXPECT_EQ(held.at(1).at(0).toInt(), 5);
    EXPECT_EQ(view.pressedRow(), -1);
    ASSERT_NE(view.openMenu(), nullptr);
    view.openMenu()->close();
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, centreOf(5));
    EXPECT_EQ(activated.count(), 0);

    // The menu key opens it on the keyboard's row; an empty menu is not shown.
    view.setFocus();
    view.setCurrentIndex(view.records()->index(7));
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QCoreApplication::sendEvent(&view, &key);
    ASSERT_EQ(held.count(), 3);
    EXPECT_EQ(held.at(2).at(0).toInt(), 7);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.openMenu(), nullptr);
}

TEST_F(RecordListViewTest, AsksForMoreOncePerPageWhenTheEndComesIntoView)
{
    view.setLoadMoreThreshold(100);
    view.setCanLoadMore(true);
    QSignalSpy more(&view, &RecordListView::loadMoreRequested);
    fill(records(1, 50)); // 2000 px
    EXPECT_EQ(more.count(), 0);

    scrollTo(view.verticalScrollBar()->maximum() - 50);
    EXPECT_EQ(more.count(), 1);
    EXPECT_TRUE(view.isLoadingMore());
    EXPECT_TRUE(view.moreIndicator()->isVisible());
    // Moving around the end while the page is on its way asks nothing more.
    scrollTo(view.verticalScrollBar()->maximum());
    scrollTo(view.verticalScrollBar()->maximum() - 80);
    EXPECT_EQ(more.count(), 1);

    // The page failed: nothing is asked until the user scrolls again, also
    // when the list lays itself out anew (its rows measured, a taller view).
    view.setLoadingMore(false);
    settle();
    EXPECT_EQ(more.count(), 1);
    EXPECT_FALSE(view.moreIndicator()->isVisible());
    view.relayoutRows();
    view.resize(300, 380);
    settle();
    EXPECT_EQ(more.count(), 1);
    scrollTo(view.verticalScrollBar()->maximum());
    EXPECT_EQ(more.count(), 2);

    // The page came: its rows push the end away; the next is asked at the new end.
    view.records()->appendRecords(records(51, 20));
    view.setLoadingMore(false);
    settle();
    EXPECT_EQ(more.count(), 2);
    scrollTo(view.verticalScrollBar()->maximum());
    EXPECT_EQ(more.count(), 3);

    // A first page too short to fill the view asks for the next at once;
    // without more pages, nothing is asked.
    view.setLoadingMore(false);
    fill(records(1, 3));
    EXPECT_EQ(more.count(), 4);
    view.setLoadingMore(false);
    view.setCanLoadMore(false);
    fill(records(1, 2));
    scrollTo(0);
    EXPECT_EQ(more.count(), 4);
}

// At the end of the list a turn of the wheel or a key toward the end asks a
// page that failed again, as a scroll near the end does, also when the rows
// fit without a bar; toward the start nothing is asked.
TEST_F(RecordListViewTest, AtTheEndAWheelTurnOrAKeyTowardItAsksAFailedPageAgain)
{
    view.setLoadMoreThreshold(100);
    view.setCanLoadMore(true);
    view.setFocus();
    QSignalSpy more(&view, &RecordListView::loadMoreRequested);
    const auto wheel = [this](int delta) {
        const QPoint at = view.viewport()->rect().center();
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &event);
    };
    const struct
    {
        const char* name;
        std::function<void()> press;
    } towardEnd[] = {
        {"wheel down", [&] { wheel(-120); }},
        {"Down", [this] { QTest::keyClick(&view, Qt::Key_Down); }},
        {"PgDown", [this] { QTest::keyClick(&view, Qt::Key_PageDown); }},
        {"End", [this] { QTest::keyClick(&view, Qt::Key_End); }},
        {"Ctrl+End", [this] { QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier); }},
    },
      towardStart[] = {
          {"wheel up", [&] { wheel(120); }},
          {"Up", [this] { QTest::keyClick(&view, Qt::Key_Up); }},
          {"PgUp", [this] { QTest::keyClick(&view, Qt::Key_PageUp); }},
          {"Home", [this] { QTest::keyClick(&view, Qt::Key_Home); }},
      };
    for (const int rows : {50, 3}) {
        SCOPED_TRACE(rows == 50 ? "a long list" : "rows that fit");
        view.setLoadingMore(false);
        more.clear();
        fill(records(1, rows));
        scrollTo(view.verticalScrollBar()->maximum());
        ASSERT_EQ(more.count(), 1);
        EXPECT_EQ(rows == 3, view.verticalScrollBar()->maximum() == 0);
        // The keys go on from the last row, as after a click on it.
        view.selectionModel()->setCurrentIndex(view.records()->index(rows - 1), QItemSelectionModel::NoUpdate);
        for (const auto& step : towardEnd) {
            SCOPED_TRACE(step.name);
            view.setLoadingMore(false); // the page failed
            settle();
            const qsizetype asked = more.count();
            step.press();
            settle();
            EXPECT_EQ(more.count(), asked + 1);
            EXPECT_TRUE(view.isLoadingMore());
        }
    }
    // Rows that fit: nothing moves toward the start, and nothing is asked.
    view.setLoadingMore(false);
    settle();
    const qsizetype asked = more.count();
    for (const auto& step : towardStart) {
        SCOPED_TRACE(step.name);
        step.press();
        settle();
        EXPECT_EQ(more.count(), asked);
    }
}

// With no row current, the first key lands on a row in view: End on the
// last one and Home on the first, the others on the first row in view,
// so the list does not jump back to its top.
TEST_F(RecordListViewTest, TheFirstKeyLandsInView)
{
    fill(records(1, 100));
    view.setFocus();
    const struct
    {
        Qt::Key key;
        int row; // -1: the first row in view
    } keys[] = {{Qt::Key_End, 99}, {Qt::Key_Home, 0}, {Qt::Key_Down, -1}, {Qt::Key_PageDown, -1}, {Qt::Key_Up, -1}};
    for (const auto& press : keys) {
        SCOPED_TRACE(press.key);
        scrollTo(1000);
        view.selectionModel()->clearCurrentIndex();
        const int firstInView = view.indexAt(QPoint(view.viewport()->width() / 2, 1)).row();
        QTest::keyClick(&view, press.key);
        EXPECT_EQ(view.currentIndex().row(), press.row < 0 ? firstInView : press.row);
        EXPECT_TRUE(view.viewport()->rect().intersects(view.rowRect(view.currentIndex().row())));
    }
}

TEST_F(RecordListViewTest, StatesCoverTheRowsAndOneSpinnerAtATime)
{
    fill(records(1, 30));
    view.setCanLoadMore(true);
    QSignalSpy more(&view, &RecordListView::loadMoreRequested);
    view.showLoading();
    auto* loading = qobject_cast<AppLoading*>(view.stateWidget());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->geometry(), view.rect());
    view.showLoading();
    EXPECT_EQ(view.stateWidget(), loading);
    // No request for more under a state.
    scrollTo(view.verticalScrollBar()->maximum());
    EXPECT_EQ(more.count(), 0);

    int retries = 0;
    view.showError(QStringLiteral("خطای سرور"), [&] { ++retries; });
    EXPECT_FALSE(loading->isVisible()); // hidden before it is deleted
    auto* error = qobject_cast<AppErrorState*>(view.stateWidget());
    ASSERT_NE(error, nullptr);
    error->retryButton()->click();
    EXPECT_EQ(retries, 1);

    QPointer<QWidget> errorState = error;
    view.showEmpty(new QWidget);
    view.showContent();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(errorState.isNull());
    EXPECT_EQ(view.stateWidget(), nullptr);
    scrollTo(0);
    scrollTo(view.verticalScrollBar()->maximum());
    EXPECT_EQ(more.count(), 1);
}

TEST_F(RecordListViewTest, RightToLeftRowsStartAtTheRightAndHitTheSameRow)
{
    view.setLayoutDirection(Qt::RightToLeft);
    fill(records(1, 20));
    QSignalSpy activated(&view, &RecordListView::rowActivated);
    const int width = view.viewport()->width();
    for (int x : {3, width / 2, width - 3}) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(x, view.rowRect(4).center().y()));
        ASSERT_EQ(activated.count(), 1) << x;
        EXPECT_EQ(activated.takeFirst().at(0).toInt(), 4);
    }
    paint();
    EXPECT_TRUE(delegate->states.value(5).rightToLeft);
    EXPECT_EQ(delegate->starts.value(5).right(), view.rowRect(4).right());
    view.setLayoutDirection(Qt::LeftToRight);
    paint();
    EXPECT_EQ(delegate->starts.value(5).left(), view.rowRect(4).left());
}

TEST(RowLineTest, CutsFromBothEndsMirroredInRightToLeft)
{
    struct Case
    {
        bool rtl;
        QRect start, end, rest;
    };
    // A 100 x 20 line at (10, 5): 30 from the start, a gap of 5, 20 from the end.
    const Case cases[] = {
        {false, QRect(10, 5, 30, 20), QRect(90, 5, 20, 20), QRect(45, 5, 45, 20)},
        {true, QRect(80, 5, 30, 20), QRect(10, 5, 20, 20), QRect(30, 5, 45, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtl ? "right to left" : "left to right");
        row_paint::RowLine line(QRect(10, 5, 100, 20), c.rtl);
        EXPECT_EQ(line.takeStart(30), c.start);
        line.skipStart(5);
        EXPECT_EQ(line.takeEnd(20), c.end);
        EXPECT_EQ(line.rest(), c.rest);
        // A box shorter than the line is centred in it; nothing is cut past the other end.
        EXPECT_EQ(line.takeStart(10, 10).top(), 10);
        EXPECT_EQ(line.takeEnd(500).width(), 35);
        EXPECT_EQ(line.restWidth(), 0);
    }
}

} // namespace
