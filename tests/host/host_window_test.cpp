/*
 * Tests the window class beneath the engine window: geometry scaled by monitor DPI, hidden
 * creation, one child widget that fills the client area, replacement and closing. ProbeWindow
 * overrides the two hooks to count their calls and to refuse creation on demand. The closing tests
 * run a real event loop and tell the outcomes apart by its exit code.
 */
#include "host/host_window.h"
#include "host/platform.h"

#include "support/coro.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace orvanta::host {
namespace {

TEST(ScaledWindowGeometry, ScalesByDpiAndCutsTowardZero)
{
    struct Case
    {
        qreal dpi;
        QPoint origin;
        QRect expected;
    };
    // The factor is dpi / 96 and applies to origin and size alike. At 120 it is 1.25, so 1280
    // becomes 1600. At 130, -10 becomes -13.54 and is cut to -13, where rounding down would give
    // -14.
    const Case cases[] = {
        {96, {10, 10}, {10, 10, 1280, 720}},
        {120, {10, 10}, {12, 12, 1600, 900}},    // 12.5 → 12
        {144, {10, 10}, {15, 15, 1920, 1080}},
        {130, {10, 10}, {13, 13, 1733, 975}},    // 13.54 → 13, 1733.33 → 1733
        {130, {-10, -10}, {-13, -13, 1733, 975}}, // toward zero, not down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(scaledWindowGeometry(c.origin, QSize(1280, 720), c.dpi), c.expected);
    }
}

// Records what the base class does and lets a test refuse creation.
class ProbeWindow final : public HostWindow
{
public:
    // Destroying here lets the onDestroyed override still be reached. In the base destructor the
    // derived part is already gone, and a virtual call would end in the base version.
    ~ProbeWindow() override { destroy(); }

    bool createResult = true;
    int created = 0;
    int destroyed = 0;

protected:
    bool onCreated() override
    {
        ++created;
        // The base hook stands first so that its work is done even when the test then refuses the
        // creation.
        return HostWindow::onCreated() && createResult;
    }
    void onDestroyed() override { ++destroyed; }
};

class HostWindowTest : public ::testing::Test
{
protected:
    // The last test needs the loop to go on after its window closes. Qt's default would quit with
    // 0 before the timer could return 7.
    void SetUp() override { QApplication::setQuitOnLastWindowClosed(false); }
    void TearDown() override { QApplication::setQuitOnLastWindowClosed(true); }
};

TEST_F(HostWindowTest, CreatesAHiddenWindowScaledForItsMonitor)
{
    ProbeWindow window;
    EXPECT_EQ(window.window(), nullptr);
    ASSERT_TRUE(window.create(QStringLiteral("orvanta"), QPoint(10, 10), QSize(1280, 720)));

    QWidget* top = window.window();
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->isWindow());
    EXPECT_FALSE(top->isVisible());
    EXPECT_EQ(top->windowTitle(), QStringLiteral("orvanta"));
    // The expected value uses the DPI the platform reports for the same point, so the test holds
    // on monitors of any scale.
    const QRect expected = scaledWindowGeometry(QPoint(10, 10), QSize(1280, 720), platform::dpiNearestPoint(QPoint(10, 10)));
    EXPECT_EQ(top->pos(), expected.topLeft());
    EXPECT_EQ(top->size(), expected.size());
    // The client area is in the window's own coordinates: it starts at 0, 0 wherever the window
    // stands on screen.
    EXPECT_EQ(window.clientArea(), QRect(QPoint(0, 0), expected.size()));
    EXPECT_EQ(window.created, 1);

    window.show();
    EXPECT_TRUE(top->isVisible());
}

TEST_F(HostWindowTest, CreationFailsWhenTheHookRefuses)
{
    ProbeWindow window;
    // Must be set before create, because the hook that reads it runs inside that call.
    window.createResult = false;
    EXPECT_FALSE(window.create(QStringLiteral("x"), QPoint(0, 0), QSize(100, 100)));
}

TEST_F(HostWindowTest, CreatingAgainReplacesTheWindow)
{
    ProbeWindow window;
    ASSERT_TRUE(window.create(QStringLiteral("first"), QPoint(0, 0), QSize(100, 100)));
    const QPointer<QWidget> first = window.window();
    ASSERT_TRUE(window.create(QStringLiteral("second"), QPoint(0, 0), QSize(100, 100)));
    // No events ran in between, so the old window is deleted within the second create and not
    // later.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(window.window()->windowTitle(), QStringLiteral("second"));
    EXPECT_EQ(window.destroyed, 2); // each create first destroys what was there
}

TEST_F(HostWindowTest, ChildContentFillsTheClientAreaAndFollowsResizes)
{
    ProbeWindow window;
    ASSERT_TRUE(window.create(QStringLiteral("x"), QPoint(0, 0), QSize(300, 200)));
    // There is no delete in this test: setChildContent puts the widget under the window, and a Qt
    // parent deletes its children.
    auto* content = new QWidget;
    window.setChildContent(content);
    EXPECT_EQ(content->parentWidget(), window.window());
    EXPECT_EQ(content->geometry(), window.clientArea());

    window.show();
    window.window()->resize(500, 400);
    // The child may follow the resize only when events are processed, so the test waits instead of
    // comparing at once.
    EXPECT_TRUE(test::waitUntil([&] { return content->geometry() == QRect(0, 0, 500, 400); }));
    EXPECT_EQ(content->geometry(), QRect(0, 0, 500, 400));
}

TEST_F(HostWindowTest, ClosingWithQuitOnCloseEndsTheLoopWithZero)
{
    ProbeWindow window;
    ASSERT_TRUE(window.create(QStringLiteral("x"), QPoint(0, 0), QSize(200, 100)));
    window.setQuitOnClose(true);
    window.show();
    // Creation has already raised the counter, since create begins by destroying, so the close is
    // measured against this value.
    const int destroyedBefore = window.destroyed;
    const QPointer<QWidget> top = window.window();
    QTimer::singleShot(0, top, [top] { top->close(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(42); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(window.window(), nullptr);
    EXPECT_EQ(window.destroyed, destroyedBefore + 1);
    // The closed widget may still be waiting for its deferred deletion. With the loop over,
    // nothing would deliver that, so it is sent by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(top.isNull());
}

TEST_F(HostWindowTest, ClosingWithoutQuitOnCloseLeavesTheLoopRunning)
{
    ProbeWindow window;
    ASSERT_TRUE(window.create(QStringLiteral("x"), QPoint(0, 0), QSize(200, 100)));
    window.show();
    const int destroyedBefore = window.destroyed;
    const QPointer<QWidget> top = window.window();
    QTimer::singleShot(0, top, [top] { top->close(); });
    // Ends the loop from outside. Getting 7 back shows that the close, well before it, did not
    // quit with 0.
    QTimer::singleShot(100, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 7);
    EXPECT_EQ(window.window(), nullptr);
    EXPECT_EQ(window.destroyed, destroyedBefore + 1);
}

} // namespace
} // namespace orvanta::host
