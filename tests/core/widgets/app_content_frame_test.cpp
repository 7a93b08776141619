/*
 * Places a frame that caps its child's width into windows and a scroll area and reads back the
 * child's geometry. The child is expected to fill a narrower space, to be centred in a wider one,
 * and to have a height that follows from the capped width.
 */
#include "core/widgets/app_content_frame.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using orvanta::AppContentFrame;

namespace {

// A frame as the whole content of a window of the given size.
struct Framed
{
    explicit Framed(QSize space)
    {
        window.resize(space);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        child = new QLabel(QStringLiteral("content"));
        frame = new AppContentFrame(child, 1280);
        layout->addWidget(frame);
        window.show();
        // Runs the layout at once, so the tests can read geometry without waiting for the event
        // loop.
        layout->activate();
    }

    QWidget window;
    QLabel* child;
    AppContentFrame* frame;
};

} // namespace

TEST(AppContentFrameTest, NarrowerSpaceGivesTheChildAllOfIt)
{
    Framed f(QSize(1000, 700));
    EXPECT_EQ(f.child->geometry(), QRect(0, 0, 1000, 700));
}

TEST(AppContentFrameTest, WiderSpaceCentresAMaxWidthChildAtTheTop)
{
    Framed f(QSize(1600, 700));
    // The space left over is split evenly: (1600 - 1280) / 2 = 160 on the left.
    EXPECT_EQ(f.child->geometry(), QRect(160, 0, 1280, 700));
}

TEST(AppContentFrameTest, HorizontallyUnboundedScrollGivesExactlyTheMaximum)
{
    QScrollArea scroll;
    scroll.resize(300, 300);
    auto* child = new QLabel(QStringLiteral("x"));
    scroll.setWidget(new AppContentFrame(child, 1280)); // not resizable: the frame gets its natural size
    scroll.show();
    // The viewport is at most 300 wide, yet it does not limit the child.
    EXPECT_EQ(child->width(), 1280);
}

TEST(AppContentFrameTest, HeightFollowsAWrappingChildAtTheClampedWidth)
{
    // Turns 400 letters into 100 words of three letters, since a label needs spaces to wrap at.
    auto* child = new QLabel(QString(400, QLatin1Char('w')).replace(QStringLiteral("wwww"), QStringLiteral("www ")));
    child->setWordWrap(true);
    AppContentFrame frame(child, 300);
    EXPECT_TRUE(frame.hasHeightForWidth());
    EXPECT_EQ(frame.heightForWidth(900), frame.heightForWidth(300)); // no wider than the maximum
    EXPECT_GT(frame.heightForWidth(150), frame.heightForWidth(300));
}
