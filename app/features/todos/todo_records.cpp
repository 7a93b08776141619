/*
 * Holds the fixed tables of task statuses, priorities and list colours, and converts between task
 * JSON and the values the rest of the feature works with. The badge lookups and the priority step
 * read those tables, so their order and colours decide both what is drawn and what a tap leads to.
 * TaskDraft::from() turns a task into editable values, and taskBody() turns the draft back into
 * the JSON to send.
 */
#include "features/todos/todo_records.h"

#include "core/l10n/app_formatters.h"

namespace orvanta::todos {

namespace {

const QColor grey(0xEC, 0xEF, 0xF1);
const QColor onGrey(0x45, 0x5A, 0x64);
const QColor blue(0xE3, 0xF2, 0xFD);
const QColor onBlue(0x0D, 0x47, 0xA1);

} // namespace

const QList<TodoOption>& todoStatuses()
{
    // Built on the first call and kept for the rest of the run, so callers may hold the returned
    // reference.
    static const QList<TodoOption> statuses{
        {QStringLiteral("all"), QStringLiteral("همه وضعیت\u200cها"), {}, {}},
        {QStringLiteral("todo"), QStringLiteral("انجام\u200cنشده"), {}, {}},
        {QStringLiteral("doing"), QStringLiteral("در حال انجام"), blue, onBlue},
        {QStringLiteral("done"), QStringLiteral("انجام\u200cشده"), QColor(0xE8, 0xF5, 0xE9), QColor(0x1B, 0x5E, 0x20)},
        {QStringLiteral("cancelled"), QStringLiteral("لغو شده"), grey, onGrey},
    };
    return statuses;
}

const QList<TodoOption>& todoPriorities()
{
    static const QList<TodoOption> priorities{
        {QStringLiteral("low"), QStringLiteral("کم"), grey, onGrey},
        {QStringLiteral("normal"), QStringLiteral("عادی"), blue, onBlue},
        {QStringLiteral("high"), QStringLiteral("بالا"), QColor(0xFF, 0xF3, 0xE0), QColor(0xE6, 0x51, 0x00)},
        {QStringLiteral("urgent"), QStringLiteral("فوری"), QColor(0xFF, 0xEB, 0xEE), QColor(0xB7, 0x1C, 0x1C)},
    };
    return priorities;
}

std::optional<TodoOption> todoStatusBadge(const Json& status)
{
    const QString value = json::text(status);
    for (const TodoOption& option : todoStatuses()) {
        if (option.value == value && option.background.isValid())
            return option;
    }
    return std::nullopt;
}

TodoOption todoPriorityBadge(const Json& priority)
{
    const QString value = json::text(priority);
    for (const TodoOption& option : todoPriorities()) {
        if (option.value == value)
            return option;
    }
    // There is a foreground colour even for an unknown value, which the row needs for its flag as
    // well as for the pill.
    return {value, value, blue, onBlue};
}

QString nextTodoPriority(const Json& priority)
{
    const QString value = priority.is_null() ? QStringLiteral("normal") : json::text(priority);
    const QList<TodoOption>& order = todoPriorities();
    for (int i = 0; i < order.size(); ++i) {
        // The modulo closes the circle: "high" at index 2 gives index 3, and "urgent" at 3 gives
        // (3 + 1) % 4 = 0, which is "low".
        if (order.at(i).value == value)
            return order.at((i + 1) % order.size()).value;
    }
    return order.first().value;
}

QString toggledTodoStatus(const Json& status)
{
    return json::text(status) == QLatin1String("done") ? QStringLiteral("todo") : QStringLiteral("done");
}

const QStringList& todoListColours()
{
    static const QStringList colours{QStringLiteral("#4A90A4"), QStringLiteral("#C45C26"), QStringLiteral("#2E7D32"),
                                     QStringLiteral("#6A1B9A"), QStringLiteral("#D84315"), QStringLiteral("#00838F")};
    return colours;
}

Query todoQuery(const TodoFilters& filters, std::optional<qint64> userId)
{
    Query query;
    if (filters.listId)
        query.append({QStringLiteral("list_id"), QString::number(*filters.listId)});
    if (filters.status != QLatin1String("all"))
        query.append({QStringLiteral("status"), filters.status});
    // Without a user id "mine" adds nothing, and the query is as wide as for "all". List 7,
    // "doing", "mine" and user 3 give list_id=7, status=doing, assignee=3.
    if (filters.scope == QLatin1String("mine") && userId)
        query.append({QStringLiteral("assignee"), QString::number(*userId)});
    if (filters.scope == QLatin1String("overdue"))
        query.append({QStringLiteral("overdue"), QStringLiteral("true")});
    const QString search = filters.search.trimmed();
    if (!search.isEmpty())
        query.append({QStringLiteral("q"), search});
    return query;
}

TaskDraft TaskDraft::from(const Json& task, std::optional<qint64> fallbackList)
{
    TaskDraft draft;
    draft.title = json::text(task, "title");
    draft.description = json::text(task, "description");
    const Json& priority = json::field(task, "priority");
    if (!priority.is_null())
        draft.priority = json::text(priority);
    const Json& status = json::field(task, "status");
    if (!status.is_null())
        draft.status = json::text(status);
    draft.listId = json::readId(json::field(task, "todo_list_id"));
    // The fallback covers a new task and also an existing one without a readable list id.
    if (!draft.listId)
        draft.listId = fallbackList;
    draft.assigneeUserId = json::readId(json::field(task, "assignee_user_id"));
    // Kept in local time for editing; taskBody() converts back to UTC. A date that does not parse
    // leaves the draft without a deadline.
    if (const auto due = AppFormatters::tryParseDate(json::field(task, "due_at")))
        draft.dueAt = due->toLocalTime();
    return draft;
}

Json taskBody(const TaskDraft& draft)
{
    Json body = Json::object();
    body["title"] = json::toStd(draft.title.trimmed());
    const QString description = draft.description.trimmed();
    body["description"] = description.isEmpty() ? Json() : Json(json::toStd(description));
    body["priority"] = json::toStd(draft.priority);
    body["status"] = json::toStd(draft.status);
    if (draft.listId)
        body["todo_list_id"] = *draft.listId;
    body["assignee_user_id"] = draft.assigneeUserId ? Json(*draft.assigneeUserId) : Json();
    // A deadline of 15:30 at UTC+03:30 goes out as 12:00:00Z on the same day.
    body["due_at"] = draft.dueAt ? Json(json::toStd(draft.dueAt->toUTC().toString(Qt::ISODate))) : Json();
    return body;
}

} // namespace orvanta::todos
