/*
 * Checks how FlowLayout wraps fixed-size boxes into rows and where each row sits for the two
 * alignments and both reading directions. A Flow builds the container, takes its height from the
 * layout and shows it; the tests then compare box positions with positions worked out by hand.
 */
#include "core/widgets/flow_layout.h"

#include <gtest/gtest.h>

#include <QWidget>

using orvanta::FlowLayout;

namespace {

// Three 80 x 30 boxes 8 px apart in a 200 px wide container: two fit a row.
struct Flow
{
    explicit Flow(Qt::LayoutDirection direction, FlowLayout::RowAlignment alignment)
    {
        container.setLayoutDirection(direction);
        layout = new FlowLayout(&container, 8, 8);
        layout->setRowAlignment(alignment);
        for (auto*& box : boxes) {
            box = new QWidget;
            box->setFixedSize(80, 30);
            layout->addWidget(box);
        }
        // The layout itself gives the height: two rows at 200 px, so 30 + 8 + 30 = 68.
        container.resize(200, layout->heightForWidth(200));
        container.show();
        // Places the boxes now, so geometry can be read without running the event loop.
        layout->activate();
    }

    QWidget container;
    FlowLayout* layout;
    QWidget* boxes[3];
};

} // namespace

TEST(FlowLayoutTest, WrapsWhenTheRowIsFull)
{
    Flow f(Qt::LeftToRight, FlowLayout::RowAlignment::Start);
    // Two boxes need 80 + 8 + 80 = 168 px and fit in 200; three need 256, which fits only at 300.
    EXPECT_EQ(f.layout->heightForWidth(200), 30 + 8 + 30);
    EXPECT_EQ(f.layout->heightForWidth(300), 30);
    EXPECT_EQ(f.boxes[0]->geometry(), QRect(0, 0, 80, 30));
    EXPECT_EQ(f.boxes[1]->geometry(), QRect(88, 0, 80, 30));
    EXPECT_EQ(f.boxes[2]->geometry(), QRect(0, 38, 80, 30));
}

TEST(FlowLayoutTest, AlignmentAndDirection)
{
    struct Case
    {
        Qt::LayoutDirection direction;
        FlowLayout::RowAlignment alignment;
        int firstX, secondX, wrappedX;
    };
    // Worked from 200 px: a box alone at the right edge starts at 200 - 80 = 120, and its
    // neighbour to the left at 120 - 88 = 32.
    const Case cases[] = {
        // End of a 168 px row in 200 px: starts at 32.
        {Qt::LeftToRight, FlowLayout::RowAlignment::End, 32, 120, 120},
        // Right to left: the start is the right edge.
        {Qt::RightToLeft, FlowLayout::RowAlignment::Start, 120, 32, 120},
        {Qt::RightToLeft, FlowLayout::RowAlignment::End, 88, 0, 0},
    };
    for (const Case& c : cases) {
        Flow f(c.direction, c.alignment);
        EXPECT_EQ(f.boxes[0]->x(), c.firstX);
        EXPECT_EQ(f.boxes[1]->x(), c.secondX);
        EXPECT_EQ(f.boxes[2]->x(), c.wrappedX);
        EXPECT_EQ(f.boxes[2]->y(), 38);
    }
}
