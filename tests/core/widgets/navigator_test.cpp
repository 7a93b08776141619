/*
 * Checks the page stack of the Navigator. Pushing a page returns a task that stays pending while
 * the page is on the stack, and it ends with the popped value, or with an invalid QVariant when
 * the page goes away without one. The tests remove pages by popping, by deleting them from outside
 * and by destroying the navigator, and look at both the stack and the tasks. The root page lies at
 * the bottom and cannot be popped.
 */
#include "core/widgets/navigator.h"

#include "support/coro.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>

using namespace orvanta;

namespace {

// Waits for the task to become ready, since a result may arrive only after the event loop has run.
// Call it before test::run, so a task that never ends fails the test within two seconds.
bool finishes(const QCoro::Task<QVariant>& task)
{
    return test::waitUntil([&] { return task.isReady(); }, std::chrono::seconds(2));
}

// Carries out pending deleteLater calls at once. Plain event processing may leave them waiting,
// because Qt ties them to the loop level they were posted from.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class NavigatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        navigator = std::make_unique<Navigator>();
        root = new QWidget;
        navigator->setRoot(root);
        navigator->show();
    }

    std::unique_ptr<Navigator> navigator;
    QWidget* root = nullptr;
};

} // namespace

TEST_F(NavigatorTest, PushShowsThePageAndPopDeliversItsResult)
{
    QSignalSpy changes(navigator.get(), &Navigator::currentPageChanged);
    // A QPointer turns null when the page is destroyed, which lets the test prove the deletion
    // after the pop.
    QPointer<QWidget> page = new QWidget;
    auto task = navigator->push(page);
    EXPECT_TRUE(navigator->isCurrent(page));
    EXPECT_FALSE(navigator->isCurrent(root));
    EXPECT_EQ(navigator->currentWidget(), page.data());
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_FALSE(task.isReady());

    EXPECT_TRUE(navigator->pop(QVariant(QStringLiteral("saved"))));
    EXPECT_TRUE(navigator->isCurrent(root));
    ASSERT_TRUE(finishes(task));
    EXPECT_EQ(test::run(std::move(task)).toString(), QStringLiteral("saved"));
    flushDeletes();
    EXPECT_TRUE(page.isNull());
    // One change for the push and one for the pop.
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(NavigatorTest, TheRootRouteIsNeverPopped)
{
    EXPECT_FALSE(navigator->canPop());
    EXPECT_FALSE(navigator->pop(1));
    EXPECT_TRUE(navigator->isCurrent(root));
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(NavigatorTest, APageDeletedWhilePushedGivesAnEmptyResult)
{
    auto* lower = new QWidget;
    auto* upper = new QWidget;
    auto lowerTask = navigator->push(lower);
    auto upperTask = navigator->push(upper);

    delete lower; // not the top: the top stays current
    EXPECT_TRUE(navigator->isCurrent(upper));
    ASSERT_TRUE(finishes(lowerTask));
    // An invalid QVariant is how an awaiter learns that its page left without a result.
    EXPECT_FALSE(test::run(std::move(lowerTask)).isValid());

    delete upper;
    EXPECT_TRUE(navigator->isCurrent(root));
    EXPECT_EQ(navigator->currentWidget(), root);
    ASSERT_TRUE(finishes(upperTask));
    EXPECT_FALSE(test::run(std::move(upperTask)).isValid());
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(NavigatorTest, PopUntilRootAndPopPage)
{
    auto* a = new QWidget;
    auto* b = new QWidget;
    auto* c = new QWidget;
    auto taskA = navigator->push(a);
    auto taskB = navigator->push(b);
    auto taskC = navigator->push(c);

    // The value 5 belongs to b alone. c, which lay above it, is closed on the way and gives an
    // empty result.
    EXPECT_TRUE(navigator->popPage(b, 5)); // b and everything above it
    EXPECT_TRUE(navigator->isCurrent(a));
    ASSERT_TRUE(finishes(taskB));
    ASSERT_TRUE(finishes(taskC));
    EXPECT_EQ(test::run(std::move(taskB)).toInt(), 5);
    EXPECT_FALSE(test::run(std::move(taskC)).isValid());

    navigator->popUntilRoot();
    EXPECT_TRUE(navigator->isCurrent(root));
    ASSERT_TRUE(finishes(taskA));
    EXPECT_FALSE(test::run(std::move(taskA)).isValid());
    EXPECT_FALSE(navigator->popPage(root));
}

TEST_F(NavigatorTest, DestroyingTheNavigatorResumesPendingAwaiters)
{
    bool resumed = false;
    // Starts valid, so the invalid value at the end must have come from the resumed push.
    QVariant seen = 1;
    auto waiter = [](Navigator* nav, bool* resumed, QVariant* seen) -> QCoro::Task<> {
        *seen = co_await nav->push(new QWidget);
        *resumed = true;
    };
    auto task = waiter(navigator.get(), &resumed, &seen);
    // The push is still pending here. The awaiter may resume only later, from the event loop,
    // because code run inside the destructor would meet a half-destroyed navigator.
    navigator.reset();
    EXPECT_FALSE(resumed); // never inside the destructor
    ASSERT_TRUE(test::waitUntil([&] { return resumed; }, std::chrono::seconds(2)));
    EXPECT_FALSE(seen.isValid());
}

TEST(NavigatorLookupTest, PagesFindTheirNavigator)
{
    Navigator navigator;
    auto* page = new QWidget;
    auto* inner = new QWidget(page);
    navigator.setRoot(page);
    EXPECT_EQ(Navigator::of(inner), &navigator);
    // Has no navigator among its parents, so the lookup gives null.
    QWidget outside;
    EXPECT_EQ(Navigator::of(&outside), nullptr);
}
