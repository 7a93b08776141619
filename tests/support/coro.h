#pragma once

#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QCoreApplication>

#include <chrono>
#include <functional>

namespace orvanta::test {

// Runs a task to completion on a local event loop; exceptions propagate.
template<typename T>
T run(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

inline void run(QCoro::Task<>&& task)
{
    QCoro::waitFor(std::move(task));
}

// Spins the event loop until the predicate holds or the time runs out.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline void spin(std::chrono::milliseconds duration)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < duration.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace orvanta::test
