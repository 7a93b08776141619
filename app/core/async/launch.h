#pragma once

#include "core/async/owned_task.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>

namespace orvanta {

struct LaunchOptions
{
    // What the task does, for the log line of an unexpected failure.
    QString context;
    // Runs when the task ends however it ends, only while the owner lives:
    // the place to clear a busy state.
    std::function<void()> finally;
};

// The one way to start work from an event handler and not wait for it. While
// the owner lives, a failure the task did not handle is reported: an
// ApiException by its message, anything else logged with the context and
// reported with a generic message. Nothing is reported, and `finally` does not
// run, once the owner is gone.
void launch(QObject* owner, OwnedTask<> task, LaunchOptions options = {});
void launch(QObject* owner, QCoro::Task<> task, LaunchOptions options = {});

namespace detail {
template<typename T>
OwnedTask<> discardValue(OwnedTask<T> task)
{
    (void)co_await std::move(task);
}
template<typename T>
QCoro::Task<> discardValue(QCoro::Task<T> task)
{
    (void)co_await std::move(task);
}
} // namespace detail

// A task with a value nobody needs.
template<typename T>
    requires(!std::is_void_v<T>)
void launch(QObject* owner, OwnedTask<T> task, LaunchOptions options = {})
{
    launch(owner, detail::discardValue(std::move(task)), std::move(options));
}
template<typename T>
    requires(!std::is_void_v<T>)
void launch(QObject* owner, QCoro::Task<T> task, LaunchOptions options = {})
{
    launch(owner, detail::discardValue(std::move(task)), std::move(options));
}

// Receives what launch reports: the owner and a message fit to show. The
// widget layer installs one that shows a snack bar; without one the message is
// only logged.
using TaskErrorReporter = std::function<void(QObject* owner, const QString& message)>;
void setTaskErrorReporter(TaskErrorReporter reporter);

// The message of an unexpected failure in the current language.
QString unexpectedErrorMessage();

// Reports a failure as launch does (for code that catches by itself).
void reportTaskError(QObject* owner, const QString& context, std::exception_ptr error);

} // namespace orvanta
