/*
 * Runs tasks that no caller waits for and routes their failures. Both launch overloads hand the
 * task to drive, a coroutine that awaits it, catches what it throws and, if the owner still lives,
 * reports the error and then runs the finally callback. Reports go through one process-wide
 * reporter, which setTaskErrorReporter replaces.
 */
#include "core/async/launch.h"

#include "core/api/api_exception.h"
#include "core/l10n/app_localizations.h"

#include <QLoggingCategory>
#include <QPointer>

namespace orvanta {

namespace {

Q_LOGGING_CATEGORY(lcTasks, "orvanta.tasks")

TaskErrorReporter& reporter()
{
    // Built on first use, so it can be reached at any point of program start-up.
    static TaskErrorReporter instance;
    return instance;
}

void deliver(QObject* owner, const QString& message)
{
    if (const TaskErrorReporter& report = reporter())
        report(owner, message);
}

// The parameters are taken by value because they must live in the coroutine frame: launch returns
// at the first suspension, while its own arguments die. A null owner counts as gone, so the task
// runs but nothing is reported.
template<typename Task>
QCoro::Task<> drive(QPointer<QObject> owner, Task task, LaunchOptions options)
{
    std::exception_ptr error;
    try {
        co_await std::move(task);
    } catch (const OwnerGone&) {
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (!owner)
        co_return;
    if (error)
        reportTaskError(owner, options.context, error);
    // The owner is tested again because the reporter runs foreign code that may have destroyed it.
    if (owner && options.finally)
        options.finally();
}

} // namespace

void launch(QObject* owner, OwnedTask<> task, LaunchOptions options)
{
    // Dropping the returned QCoro task does not cancel it; the coroutine runs on and frees its
    // frame when it ends.
    drive(QPointer<QObject>(owner), std::move(task), std::move(options));
}

void launch(QObject* owner, QCoro::Task<> task, LaunchOptions options)
{
    drive(QPointer<QObject>(owner), std::move(task), std::move(options));
}

void setTaskErrorReporter(TaskErrorReporter newReporter)
{
    reporter() = std::move(newReporter);
}

QString unexpectedErrorMessage()
{
    return AppLocalizations::current().isFa() ? QStringLiteral("خطای غیرمنتظره‌ای رخ داد. دوباره تلاش کنید.")
                                              : QStringLiteral("Something went wrong. Please try again.");
}

void reportTaskError(QObject* owner, const QString& context, std::exception_ptr error)
{
    try {
        // Rethrowing lets the catch clauses sort the error by type, so the pointer must not be
        // null. An ApiException shows its own message; the others log the detail and show only the
        // generic text.
        std::rethrow_exception(error);
    } catch (const OwnerGone&) {
    } catch (const ApiException& e) {
        deliver(owner, e.message());
    } catch (const std::exception& e) {
        qCWarning(lcTasks).noquote() << "task failed:" << (context.isEmpty() ? QStringLiteral("(no context)") : context)
                                     << "-" << e.what();
        deliver(owner, unexpectedErrorMessage());
    } catch (...) {
        qCWarning(lcTasks).noquote() << "task failed:" << (context.isEmpty() ? QStringLiteral("(no context)") : context)
                                     << "- unknown exception";
        deliver(owner, unexpectedErrorMessage());
    }
}

namespace detail {

// Reached from OwnedTask's noexcept release() and from final suspension, so the rethrown error
// must end in one of these clauses.
void reportOrphanedException(std::exception_ptr error) noexcept
{
    // A dropped task failed: nobody can show it, but it must not vanish.
    try {
        std::rethrow_exception(error);
    } catch (const OwnerGone&) {
    } catch (const std::exception& e) {
        qCWarning(lcTasks).noquote() << "a task nobody awaited failed:" << e.what();
    } catch (...) {
        qCWarning(lcTasks).noquote() << "a task nobody awaited failed with an unknown exception";
    }
}

} // namespace detail

} // namespace orvanta
