#pragma once

#include "core/api/api_client.h"
#include "core/json.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orvanta::todos {

// A value of a task field with its label and the colours of its badge (none
// for a value without a badge).
struct TodoOption
{
    QString value;
    QString label;
    QColor background;
    QColor foreground;
};

// "all" first (the filter's no-filter value), then the four statuses.
const QList<TodoOption>& todoStatuses();
// low, normal, high, urgent: the dialog's order and the one-tap step's.
const QList<TodoOption>& todoPriorities();
// The badge of a status; none for a missing or unknown one.
std::optional<TodoOption> todoStatusBadge(const Json& status);
// The badge of a priority; an unknown or missing one is blue with its raw value.
TodoOption todoPriorityBadge(const Json& priority);
// The step after a priority: missing counts as "normal", "urgent" wraps to
// "low", a value outside the order steps to "low".
QString nextTodoPriority(const Json& priority);
// A tick sets a done task back to "todo" and any other to "done".
QString toggledTodoStatus(const Json& status);
// The colours a new list may take, the default first.
const QStringList& todoListColours();

// What narrows the tasks on screen.
struct TodoFilters
{
    std::optional<qint64> listId;
    QString status = QStringLiteral("all");
    QString scope = QStringLiteral("all"); // "all", "mine" or "overdue"
    QString search;                        // as submitted
};
Query todoQuery(const TodoFilters& filters, std::optional<qint64> userId);

// A task as its dialog edits it.
struct TaskDraft
{
    QString title;
    QString description;
    QString priority = QStringLiteral("normal");
    QString status = QStringLiteral("todo");
    std::optional<qint64> listId;
    std::optional<qint64> assigneeUserId;
    std::optional<QDateTime> dueAt;

    // The dialog's starting values for a task (none: a new one).
    static TaskDraft from(const Json& task, std::optional<qint64> fallbackList);
};
// The body of a create or an edit, in its order: trimmed texts (a blank
// description is null), the list only when one is chosen, the assignee and
// the deadline (in UTC) always, null when none.
Json taskBody(const TaskDraft& draft);

} // namespace orvanta::todos
