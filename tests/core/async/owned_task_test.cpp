/*
 * Exercises coroutines tied to the lifetime of a QObject: what they do when that object dies,
 * finishes its work or sees an exception. A worker's coroutines stop at a gate, so each test can
 * look at the suspended state, or destroy the owner, before opening it. Failures surface through a
 * reporter that the fixture installs and that collects them in a list. The gate is passed by
 * value, yet opening the test's own copy resumes the waiting coroutine.
 */
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/async/owned_task.h"
#include "support/gate.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>
#include <stdexcept>

using namespace orvanta;
using orvanta::test::Gate;

namespace {

class Worker final : public QObject
{
public:
    int steps = 0;

    OwnedTask<> work(Gate gate)
    {
        // Runs during the call itself, before the first suspension, so a count of 1 means started
        // and waiting, and 2 means resumed.
        ++steps;
        co_await gate;
        ++steps; // must never run once the worker is gone
    }

    OwnedTask<int> answer(Gate gate, int value)
    {
        co_await gate;
        co_return value * 2;
    }

    OwnedTask<> sum(Gate gate)
    {
        // Awaits another task of the same owner: 20 doubled in answer() adds 40 once the gate
        // opens.
        steps += co_await answer(gate, 20);
    }

    OwnedTask<> fail(Gate gate, bool api)
    {
        co_await gate;
        if (api)
            throw ApiException(QStringLiteral("سفارش پیدا نشد"), 404);
        throw std::runtime_error("broken invariant");
    }
};

struct Reported
{
    QObject* owner = nullptr;
    QString message;
};

class OwnedTaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setTaskErrorReporter([this](QObject* owner, const QString& message) { reports.push_back({owner, message}); });
    }
    // The reporter captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override { setTaskErrorReporter({}); }

    std::vector<Reported> reports;
};

TEST_F(OwnedTaskTest, ADestroyedOwnerIsNeverResumedNorReported)
{
    for (const bool launched : {false, true}) {
        SCOPED_TRACE(launched ? "launched" : "dropped");
        auto worker = std::make_unique<Worker>();
        Gate gate;
        bool finallyRan = false;
        // The owner's death must stop the coroutine both when launch() holds the task and when the
        // returned task is discarded at once.
        if (launched)
            launch(worker.get(), worker->work(gate), {.context = QStringLiteral("work"), .finally = [&] { finallyRan = true; }});
        else
            (void)worker->work(gate);
        ASSERT_EQ(worker->steps, 1);
        ASSERT_TRUE(gate.hasWaiter());
        worker.reset();
        gate.open(); // under ASan a resumed frame touching the worker would be a use after free
        EXPECT_FALSE(finallyRan);
        EXPECT_TRUE(reports.empty());
    }
}

TEST_F(OwnedTaskTest, ALiveOwnerRunsToTheEndAndValuesFlowBetweenOwnedTasks)
{
    Worker worker;
    Gate gate;
    bool finallyRan = false;
    launch(&worker, worker.sum(gate), {.finally = [&] { finallyRan = true; }});
    EXPECT_EQ(worker.steps, 0);
    gate.open();
    EXPECT_EQ(worker.steps, 40);
    EXPECT_TRUE(finallyRan);
    EXPECT_TRUE(reports.empty());
}

TEST_F(OwnedTaskTest, AFailureIsReportedAndTheBusyStateCleared)
{
    struct Case
    {
        const char* name;
        bool api;
        QString expected;
    };
    const Case cases[] = {
        {"backend error: its own message", true, QStringLiteral("سفارش پیدا نشد")},
        {"unexpected: the generic message", false, unexpectedErrorMessage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one fixture, so the first report must not count towards the second.
        reports.clear();
        Worker worker;
        Gate gate;
        bool busy = true;
        launch(&worker, worker.fail(gate, c.api), {.context = QStringLiteral("fail"), .finally = [&] { busy = false; }});
        gate.open();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].owner, &worker);
        EXPECT_EQ(reports[0].message, c.expected);
        EXPECT_FALSE(busy);
    }
}

TEST_F(OwnedTaskTest, ALambdaIsOwnedByItsFirstObjectParameter)
{
    auto owner = std::make_unique<QObject>();
    Gate gate;
    int after = 0;
    // The captured reference lives in the closure, not in the coroutine frame, so run has to
    // outlive the suspended call.
    auto run = [&after](QObject*, Gate g) -> OwnedTask<> {
        co_await g;
        ++after;
    };
    launch(owner.get(), run(owner.get(), gate));
    owner.reset();
    gate.open();
    EXPECT_EQ(after, 0);
}

TEST_F(OwnedTaskTest, ATaskThatEndsBeforeItIsAwaitedStillGivesItsValue)
{
    Worker worker;
    Gate open;
    // Opened beforehand, the gate lets answer() finish inside the call, with 4 * 2 = 8 stored
    // until take() awaits it.
    open.open();
    OwnedTask<int> ready = worker.answer(open, 4);
    EXPECT_TRUE(ready.isReady());
    int got = 0;
    auto take = [&got](QObject*, OwnedTask<int> task) -> OwnedTask<> { got = co_await std::move(task); };
    launch(&worker, take(&worker, std::move(ready)));
    EXPECT_EQ(got, 8);
}

} // namespace
