#pragma once

#include "core/async/owned_task.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <exception>
#include <functional>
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
