#include "core/async/signal_or_gone.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QObject>

#include <optional>

using namespace orvanta;

namespace {

QCoro::Task<bool> waitForRename(QObject* object, int& steps)
{
    const bool fired = co_await signalOrGone(object, &QObject::objectNameChanged);
    ++steps;
    co_return fired;
}

// The awaiting coroutine ends whether the signal comes or the object goes, so
// no frame is left waiting for an emitter that no longer exists.
TEST(SignalOrGoneTest, ResumesOnceOnTheSignalOrOnTheObjectsDestruction)
{
    struct Case
    {
        const char* name;
        bool destroy;
    };
    for (const Case c : {Case{"signal", false}, Case{"destroyed", true}}) {
        SCOPED_TRACE(c.name);
        auto* object = new QObject;
        int steps = 0;
        auto task = waitForRename(object, steps);
        EXPECT_FALSE(task.isReady());
        if (c.destroy) {
            delete object;
        } else {
            object->setObjectName(QStringLiteral("a"));
            object->setObjectName(QStringLiteral("b")); // a second emission resumes nothing
        }
        ASSERT_TRUE(test::drainEvents());
        ASSERT_TRUE(task.isReady());
        EXPECT_EQ(test::run(std::move(task)), !c.destroy);
        EXPECT_EQ(steps, 1);
        if (!c.destroy) {
            delete object;
            ASSERT_TRUE(test::drainEvents());
            EXPECT_EQ(steps, 1);
        }
    }
}

} // namespace
