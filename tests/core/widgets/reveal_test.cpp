/*
 * Checks where a scroll area ends up after ui::revealWhenLaidOut is asked to show a widget. Each
 * table case stacks fixed-height boxes in a fresh Column, names one as the target and computes the
 * expected scroll value from the geometry. The reveal is requested before events are drained, so
 * it has to cope with layout that is still pending. A separate test covers a null widget and one
 * deleted early.
 */
#include "core/widgets/reveal.h"

#include "support/coro.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace orvanta;

namespace {

// A column in a scroll area 200 px high: boxes stacked without spacing.
struct Column
{
    Column()
    {
        auto* content = new QWidget;
        layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The content's minimum height follows the boxes, so the resizable area gets a scroll
        // range once they outgrow the viewport.
        layout->setSizeConstraint(QLayout::SetMinimumSize);
        area.setWidgetResizable(true);
        area.setWidget(content);
        area.resize(300, 200);
        area.show();
    }

    QWidget* box(int height)
    {
        auto* widget = new QWidget;
        widget->setFixedHeight(height);
        layout->addWidget(widget);
        return widget;
    }

    int scrolled() const { return area.verticalScrollBar()->value(); }
    int room() const { return area.viewport()->height(); }
    // Measured from the content's top, not the viewport's, so it doesn't change with scrolling and
    // compares directly with scrollbar values.
    int topOf(const QWidget* widget) const { return widget->mapTo(area.widget(), QPoint(0, 0)).y(); }

    QScrollArea area;
    QVBoxLayout* layout = nullptr;
};

// One table row: arrange runs before the reveal is requested, expected after it, on the geometry
// of that moment.
struct RevealCase
{
    const char* name;
    // Builds the column's boxes and returns the one to reveal; what runs
    // before the reveal's own pass happens there too.
    std::function<QWidget*(Column&)> arrange;
    ui::RevealOptions options;
    // Where the view should end, once everything is laid out.
    std::function<int(const Column&, const QWidget*)> expected;
};

} // namespace

TEST(RevealTest, BringsTheWidgetIntoTheViewOfItsScrollArea)
{
    const std::vector<RevealCase> cases = {
        {"already in view: nothing moves",
         [](Column& c) {
             QWidget* first = c.box(40);
             c.box(2000);
             return first;
         },
         {},
         [](const Column&, const QWidget*) { return 0; }},
        {"below the fold: its bottom and the margin at the view's bottom",
         [](Column& c) {
             // The target spans 2000 to 2040, so the view's bottom belongs at 2064 and the scroll
             // value is 2064 less the viewport height.
             c.box(2000);
             QWidget* last = c.box(40);
             c.box(2000);
             return last;
         },
         {.margin = 24},
         [](const Column& c, const QWidget* w) { return c.topOf(w) + 40 + 24 - c.room(); }},
        {"added at the bottom and revealed before any layout placed it",
         [](Column& c) {
             // The target ends the content at 2040, so 2040 + 8 lies past it and the expectation
             // is capped at the scrollbar's maximum.
             c.box(2000);
             test::drainEvents();
             // Not yet laid out: it sits at the content's top.
             return c.box(40);
         },
         {.margin = 8},
         [](const Column& c, const QWidget* w) { return c.topOf(w) + 40 + 8 - c.room(); }},
        {"taller than the view: its top shows",
         [](Column& c) {
             c.box(1000);
             QWidget* tall = c.box(600);
             c.box(1000);
             return tall;
         },
         {.margin = 0},
         [](const Column& c, const QWidget* w) { return c.topOf(w); }},
        {"above the view: its top and the margin at the view's top",
         [](Column& c) {
             c.box(1000);
             QWidget* middle = c.box(40);
             c.box(2000);
             // The layout must run first: without a scroll range, setValue(2000) would be clamped
             // and the view would not start below the target.
             test::drainEvents();
             c.area.verticalScrollBar()->setValue(2000);
             return middle;
         },
         {.margin = 8},
         [](const Column& c, const QWidget* w) { return c.topOf(w) - 8; }},
        {"a part of a tall widget: only that part",
         [](Column& c) {
             // The part is in the target's own coordinates: it ends at 700 + 40 = 740, which is
             // 1740 in the content.
             c.box(1000);
             QWidget* tall = c.box(1000);
             c.box(1000);
             return tall;
         },
         {.margin = 8, .part = [] { return QRect(0, 700, 10, 40); }},
         [](const Column& c, const QWidget* w) { return c.topOf(w) + 740 + 8 - c.room(); }},
        {"an empty part reveals nothing",
         [](Column& c) {
             // The target starts at 1000, below the view, so revealing the whole widget instead
             // would move the scrollbar off 0.
             c.box(1000);
             return c.box(40);
         },
         {.part = [] { return QRect(); }},
         [](const Column&, const QWidget*) { return 0; }},
        {"the range grows after the layout: a second pass follows",
         [](Column& c) {
             QWidget* above = c.box(10);
             c.box(1000);
             QWidget* last = c.box(40);
             // Grows after the reveal's first pass (queued behind it), as a
             // list sizing itself to its rows does.
             QTimer::singleShot(0, above, [above] {
                 // Moves the target's top from 1010 to 2500, which leaves a position computed
                 // earlier out of date.
                 QTimer::singleShot(0, above, [above] { above->setFixedHeight(1500); });
             });
             return last;
         },
         {.margin = 8},
         [](const Column& c, const QWidget* w) { return c.topOf(w) + 40 + 8 - c.room(); }},
    };

    for (const RevealCase& test : cases) {
        SCOPED_TRACE(test.name);
        Column column;
        ASSERT_TRUE(test::waitUntil([&] { return column.area.isVisible(); }));
        QWidget* target = test.arrange(column);
        ui::revealWhenLaidOut(target, test.options);
        // Cases expecting 0 would pass the wait below at once, so events are drained first to let
        // a wrong scroll happen.
        ASSERT_TRUE(test::drainEvents());
        ASSERT_TRUE(test::drainEvents());
        // The margin past the content's end cannot show: the view stops there.
        const auto expected = [&] { return std::min(test.expected(column, target), column.area.verticalScrollBar()->maximum()); };
        // Each poll computes expected() again, because the target's top and the scrollbar's
        // maximum can still change while the layout settles.
        EXPECT_TRUE(test::waitUntil([&] { return column.scrolled() == expected(); }))
            << "scrolled to " << column.scrolled() << ", expected " << expected();
    }
}

TEST(RevealTest, AWidgetOutsideAnyScrollAreaOrGoneIsLeftAlone)
{
    auto* loose = new QWidget;
    ui::revealWhenLaidOut(loose);
    ui::revealWhenLaidOut(nullptr);
    // Deleted before events are drained, so work still queued for the widget would run after it is
    // gone.
    delete loose;
    EXPECT_TRUE(test::drainEvents());
}
