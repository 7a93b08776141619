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

// Runs the event loop until the condition holds or the time runs out. The
// condition is checked each time the loop has handled what was pending, and
// every few milliseconds for what other threads change (the local backend);
// in between the thread sleeps in the loop.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    if (done())
        return true;
    QEventLoop loop;
    bool met = false;
    const auto check = [&] {
        if (!met && done()) {
            met = true;
            loop.quit();
        }
    };
    QTimer poll;
    poll.setInterval(std::chrono::milliseconds(5));
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    QTimer deadline;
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
inline bool drainEvents()
{
    const auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
    return waitUntil([&] { return *reached; });
}

} // namespace orvanta::test
