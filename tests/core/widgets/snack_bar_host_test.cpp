/*
 * Drives SnackBarHost in a real shown window and checks its queue, the bar's placement, the action
 * button and the lookup by widget. The fixture builds a fresh window and host for each test; the
 * tests call show() and read the result back through currentBar(), lastShown() and queuedCount().
 * Whatever follows a timeout or a hide is awaited, because it need not happen within the call.
 */
#include "core/widgets/snack_bar_host.h"

#include "support/coro.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace orvanta;
using namespace std::chrono_literals;

namespace {

class SnackBarHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root.resize(800, 600);
        root.show();
        host = new SnackBarHost(&root);
    }

    // Asks for the current bar each time, since the next message may have its own; null while none
    // is up.
    QLabel* textOf() const { return host->currentBar() ? host->currentBar()->findChild<QLabel*>() : nullptr; }

    QWidget root;
    SnackBarHost* host = nullptr;
};

} // namespace

TEST_F(SnackBarHostTest, QueuesMessagesInOrderAsPlainText)
{
    QStringList seen;
    QObject::connect(host, &SnackBarHost::shown, [&](const QString& text) { seen << text; });
    host->show(QStringLiteral("اول"), 40ms);
    host->show(QStringLiteral("<b>دوم</b>"), 10s); // hidden by hand: a slow machine may not see a short one
    EXPECT_EQ(host->lastShown(), QStringLiteral("اول"));
    // The message on screen is not counted: two were shown, so one is waiting.
    EXPECT_EQ(host->queuedCount(), 1);

    ASSERT_TRUE(test::waitUntil([&] { return host->lastShown() == QStringLiteral("<b>دوم</b>"); }));
    ASSERT_NE(textOf(), nullptr);
    EXPECT_EQ(textOf()->textFormat(), Qt::PlainText);
    EXPECT_EQ(textOf()->text(), QStringLiteral("<b>دوم</b>"));
    host->hideCurrent();
    ASSERT_TRUE(test::waitUntil([&] { return !host->isShowing(); }));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("اول"), QStringLiteral("<b>دوم</b>")}));
}

TEST_F(SnackBarHostTest, SitsAtTheBottomAndFollowsTheWindow)
{
    host->show(QStringLiteral("پیام"), 10s);
    QWidget* bar = host->currentBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // QRect::bottom() is the last row inside the bar, hence the extra 1: a 12 pixel margin in a
    // 600 pixel window ends the bar at 587.
    EXPECT_EQ(bar->geometry().bottom(), 600 - 12 - 1);
    EXPECT_EQ(bar->geometry().center().x(), root.rect().center().x());
    root.resize(400, 500);
    EXPECT_EQ(bar->geometry().bottom(), 500 - 12 - 1);
    EXPECT_EQ(bar->width(), 400 - 24);

    root.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(bar->layoutDirection(), Qt::RightToLeft);
}

TEST_F(SnackBarHostTest, ActionRunsHidesAndLetsTheNextOneIn)
{
    int undo = 0;
    host->show(QStringLiteral("حذف شد"), 10s, {QStringLiteral("بازگردانی"), [&] { ++undo; }});
    host->show(QStringLiteral("بعدی"), 10s);
    auto* action = host->currentBar()->findChild<QPushButton*>();
    ASSERT_NE(action, nullptr);
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(undo, 1);
    ASSERT_TRUE(test::waitUntil([&] { return host->lastShown() == QStringLiteral("بعدی"); }));
    EXPECT_EQ(host->currentBar()->findChild<QPushButton*>(), nullptr); // no action without a callback
}

TEST_F(SnackBarHostTest, OfFallsBackToTheWidgetsWindow)
{
    auto* inner = new QWidget(&root);
    EXPECT_EQ(SnackBarHost::of(inner), host);
    QWidget other;
    SnackBarHost* made = SnackBarHost::of(&other);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->root(), &other);
    // A second lookup must find the host made by the first, or one window would get two queues.
    EXPECT_EQ(SnackBarHost::of(&other), made);
}
