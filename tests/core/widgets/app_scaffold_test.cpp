/*
 * Checks how a page is put together: the scaffold stacks the app bar, body and bottom bar and
 * floats a button over the end corner, while the app bar handles the title and the back button.
 * Without a callback, the back button pops the navigator that holds the page; with one, it runs
 * the callback. Both widgets mirror with the layout direction.
 */
#include "core/widgets/app_scaffold.h"

#include "core/widgets/app_bar.h"
#include "core/widgets/navigator.h"

#include "support/coro.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvanta;

TEST(AppScaffoldTest, StacksBarBodyAndBottomBarWithTheButtonAtTheEndCorner)
{
    auto* body = new QLabel(QStringLiteral("body"));
    AppScaffold scaffold(body, new AppBar(QStringLiteral("<b>سفارش‌ها</b>")));
    auto* bottom = new QWidget;
    bottom->setFixedHeight(80);
    scaffold.setBottomBar(bottom);
    auto* fab = new QPushButton(QStringLiteral("+"));
    fab->setFixedSize(56, 56);
    scaffold.setFloatingActionButton(fab);
    scaffold.resize(400, 700);
    scaffold.show();

    EXPECT_EQ(scaffold.appBar()->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(scaffold.appBar()->height(), 64);
    EXPECT_EQ(body->y(), 64);
    EXPECT_EQ(bottom->geometry().bottom(), 699);
    // The button keeps 16 from the side and from the bottom bar: x is 400 - 16 - 56 = 328 and y is
    // 700 - 80 - 16 - 56 = 548.
    EXPECT_EQ(fab->geometry(), QRect(400 - 16 - 56, 700 - 80 - 16 - 56, 56, 56));

    scaffold.setLayoutDirection(Qt::RightToLeft);
    // The end corner is now on the left, so only the margin of 16 remains.
    EXPECT_EQ(fab->x(), 16);

    QPointer<QWidget> old = body;
    scaffold.setBody(new QLabel(QStringLiteral("new")));
    // No events run between the two lines, so the old body must be deleted within setBody itself;
    // a deleteLater would leave the pointer set.
    EXPECT_TRUE(old.isNull());
}

TEST(AppBarTest, BackButtonPopsTheNavigatorUnlessToldOtherwise)
{
    Navigator navigator;
    navigator.setRoot(new QWidget);
    auto* bar = new AppBar(QStringLiteral("جزئیات"));
    auto* page = new AppScaffold(new QWidget, bar);
    auto task = navigator.push(page);
    navigator.show();
    QTest::mouseClick(bar->showBackButton(), Qt::LeftButton);
    // The push made the depth 2, and the pop leaves only the root page.
    EXPECT_EQ(navigator.depth(), 1);
    // The push completes with the pop.
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));

    int backs = 0;
    // This bar sits in no navigator, so the click can only have an effect through the callback.
    AppBar custom(QStringLiteral("x"));
    QTest::mouseClick(custom.showBackButton([&] { ++backs; }), Qt::LeftButton);
    EXPECT_EQ(backs, 1);
}

// The title sits at the start edge of the screen whatever its script: a
// Persian store name on the left of an English screen, on the right of a
// Persian one; the back arrow points the same way round.
TEST(AppBarTest, TitleAndBackFollowTheScreenNotTheTitlesScript)
{
    struct Case
    {
        Qt::LayoutDirection direction;
        QString title;
        Qt::AlignmentFlag side;
    };
    const Case cases[] = {
        {Qt::LeftToRight, QStringLiteral("گالری نقش"), Qt::AlignLeft},
        {Qt::LeftToRight, QStringLiteral("Naghsh Gallery"), Qt::AlignLeft},
        {Qt::RightToLeft, QStringLiteral("گالری نقش"), Qt::AlignRight},
        {Qt::RightToLeft, QStringLiteral("Naghsh Gallery"), Qt::AlignRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        QWidget screen;
        screen.setLayoutDirection(c.direction);
        auto* bar = new AppBar(c.title);
        auto* layout = new QVBoxLayout(&screen);
        layout->addWidget(bar);
        bar->showBackButton([] {});
        screen.resize(600, 64);
        screen.show();
        const Qt::Alignment alignment = bar->titleLabel()->alignment();
        EXPECT_TRUE(alignment & c.side);
        // Without AlignAbsolute, Qt would swap left and right on a right-to-left screen and the
        // checked side would not be the one drawn.
        EXPECT_TRUE(alignment & Qt::AlignAbsolute);
        // The back button at the same edge as the title's start.
        const bool backOnLeft = bar->backButton()->x() < bar->titleLabel()->x();
        EXPECT_EQ(backOnLeft, c.direction == Qt::LeftToRight);
    }
}
