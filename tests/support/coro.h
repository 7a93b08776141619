#pragma once

#include "core/async/owned_task.h"

#include <QCoroTask>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <utility>
#include <algorithm>
#include <memory>
#include <optional>

namespace orvanta::test {

namespace detail {

// QCoro::waitFor never returns when the task throws; these catch instead.
template<typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* error, bool* done,
                    QEventLoop* loop)
{
    try {
        result->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline QCoro::Task<> drive(QCoro::Task<> task, std::exception_ptr* error, bool* done, QEventLoop* loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

} // namespace detail

// Runs a task to completion on a local event loop; exceptions propagate.
template<typename T>
T run(QCoro::Task<T>&& task)
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto driver = detail::drive(std::move(task), &result, &error, &done, &loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void run(QCoro::Task<>&& task)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    auto driver = detail::drive(std::move(task), &error, &done, &loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

namespace detail {
template<typename T>
QCoro::Task<T> asTask(OwnedTask<T> task)
{
    co_return co_await std::move(task);
}
inline QCoro::Task<> asTask(OwnedTask<> task)
{
    co_await std::move(task);
}
} // namespace detail

template<typename T>
T run(OwnedTask<T>&& task)
{
    return run(detail::asTask(std::move(task)));
}

inline void run(OwnedTask<>&& task)
{
    run(detail::asTask(std::move(task)));
}

namespace detail {

// The waits' own timers: what they deliver is not the code under test working.
inline const QString& waitTimerName()
{
    static const QString name = QStringLiteral("orvanta.test.wait");
    return name;
}

} // namespace detail

// Runs the event loop until the condition holds or the time runs out. The
// condition is checked each time the loop has handled what was pending, and
// every few milliseconds for what other threads change (the local backend);
// in between the thread sleeps in the loop.
// The limit only ends a wait that failed: a passing test never waits it out,
// and the stress stage runs several sanitized copies on each CPU.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    if (done())
        return true;
    QEventLoop loop;
    bool met = false;
    const auto check = [&] {
        // As QTest::qWaitFor: objects closed with deleteLater() go here, not
        // only once the outer loop (where the test body runs) gets control.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!met && done()) {
            met = true;
            loop.quit();
        }
    };
    QTimer poll;
    poll.setObjectName(detail::waitTimerName());
    poll.setInterval(std::chrono::milliseconds(5));
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    QTimer deadline;
    deadline.setObjectName(detail::waitTimerName());
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, check);
    poll.start();
    deadline.start(limit);
    loop.exec();
    return met || done();
}

// Runs the event loop until every event posted before this call (queued
// calls and zero-time single shots among them) has been handled.
inline bool drainEvents(std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    const auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
    return waitUntil([&] { return *reached; }, limit);
}

namespace detail {

// Counts what the main thread's event loop does for the code under test:
// every event it delivers (queued calls, deletions, window events, a
// coroutine's queued resume) except its waits' own timers and the timers of
// the toolkit's animations and cursors, which tick on while nothing happens.
// A timeout of a QTimer counts: it runs code.
class LoopActivity final : public QObject
{
public:
    LoopActivity() { QCoreApplication::instance()->installEventFilter(this); }
    ~LoopActivity() override { QCoreApplication::instance()->removeEventFilter(this); }
    LoopActivity(const LoopActivity&) = delete;
    LoopActivity& operator=(const LoopActivity&) = delete;

    int take() { return std::exchange(m_count, 0); }
    // What a pass posts to see the queue through; not activity itself.
    QObject& marker() { return m_marker; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (receiver == &m_marker)
            return false;
        if (event->type() == QEvent::Timer) {
            const auto* timer = qobject_cast<const QTimer*>(receiver);
            if (!timer || timer->objectName() == waitTimerName())
                return false;
        }
        ++m_count;
        return false;
    }

private:
    QObject m_marker;
    int m_count = 0;
};

} // namespace detail

// Runs the event loop until the code under test has nothing left to run:
// `busy` counts none (no request in flight), and a whole pass through the
// posted events handled nothing but the pass's own marker. So every
// coroutine an answer resumed has run on to its next wait, queued resumes
// and settles included, and posted nothing more. Work on other threads and
// timers still to fire are not waited for.
inline bool waitUntilIdle(const std::function<int()>& busy, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    const auto left = [&] {
        return std::max(std::chrono::milliseconds(0),
                        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    };
    detail::LoopActivity activity;
    for (;;) {
        if (!waitUntil([&] { return busy() == 0; }, left()))
            return false;
        activity.take();
        bool reached = false;
        QMetaObject::invokeMethod(&activity.marker(), [&reached] { reached = true; }, Qt::QueuedConnection);
        if (!waitUntil([&] { return reached; }, left())) {
            // Never resumed later: the marker's call dies with the counter.
            return false;
        }
        if (activity.take() == 0 && busy() == 0)
            return true;
    }
}

// waitUntilIdle with nothing in flight to count: for tests without a backend.
inline bool waitUntilQuiet(std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    return waitUntilIdle([] { return 0; }, limit);
}

} // namespace orvanta::test
