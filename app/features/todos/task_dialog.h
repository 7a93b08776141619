#pragma once

#include "core/widgets/app_dialog.h"
#include "features/todos/todo_records.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class QAbstractButton;

namespace orvanta {
class PageActions;
class SessionState;
} // namespace orvanta

namespace orvanta::todos {

// A task to create or edit. It sends itself and stays open with what was
// typed and the error until the backend took it; "حذف" (for a task that
// exists) asks first and then closes with deleteCode.
class TaskDialog final : public AppDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaskDialog)

public:
    static constexpr int deleteCode = 2;

    // task: the task to edit, or null for a new one; lists and members as
    // loaded. It writes through the page's actions, so a new task whose
    // outcome is not known is looked for before one goes from another dialog.
    // known: the tasks the page listed before ({"list_id", "tasks"}), null
    // when its filters showed only some of a list's.
    TaskDialog(QWidget* parent, SessionState& session, PageActions& actions, const Json& task, const Json& lists, const Json& members,
               std::optional<qint64> fallbackList, Json known = Json());
    ~TaskDialog() override;

    bool isNew() const { return !m_id; }
    TaskDraft draft() const;
    void setDeadline(std::optional<QDateTime> deadline);
    std::optional<QDateTime> deadline() const { return m_deadline; }
    OwnedTask<> pickDeadline();

    QLineEdit* titleField() const { return m_title; }
    QLabel* titleError() const { return m_titleError; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    // Null when the page has no lists.
    QComboBox* listChoice() const { return m_list; }
    QComboBox* assigneeChoice() const { return m_assignee; }
    QComboBox* priorityChoice() const { return m_priority; }
    QComboBox* statusChoice() const { return m_status; }
    QPushButton* deadlineButton() const { return m_deadlineButton; }
    QToolButton* clearDeadlineButton() const { return m_clearDeadline; }
    // Null for a new task.
    QPushButton* deleteButton() const { return m_delete; }

private:
    QWidget* buildChoices(const TaskDraft& draft, const Json& task, const Json& lists, const Json& members);
    OwnedTask<bool> submit();
    OwnedTask<> confirmDelete();
    void refreshDeadline();

    SessionState& m_session;
    // The page's: the dialog's write runs there.
    PageActions& m_actions;
    Json m_knownTasks;
    std::optional<qint64> m_id;
    std::optional<QDateTime> m_deadline;
    QLineEdit* m_title;
    QLabel* m_titleError;
    QPlainTextEdit* m_description;
    QComboBox* m_list = nullptr;
    QComboBox* m_assignee = nullptr;
    QComboBox* m_priority = nullptr;
    QComboBox* m_status = nullptr;
    QPushButton* m_deadlineButton = nullptr;
    QToolButton* m_clearDeadline = nullptr;
    QPushButton* m_delete = nullptr;
};

// A new list: its name and one of the list colours. Sends itself; the new
// list's id when the answer named one.
class TodoListDialog final : public AppDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TodoListDialog)

public:
    // known: the lists as the page holds them, a list made since is told
    // apart from. It writes through the page's actions (see TaskDialog).
    TodoListDialog(QWidget* parent, SessionState& session, PageActions& actions, Json known);
    ~TodoListDialog() override;

    QLineEdit* nameField() const { return m_name; }
    QLabel* nameError() const { return m_nameError; }
    QList<QAbstractButton*> colourButtons() const { return m_colours; }
    QString colour() const { return m_colour; }
    void chooseColour(const QString& colour);
    std::optional<qint64> createdId() const { return m_created; }

private:
    OwnedTask<bool> submit();

    SessionState& m_session;
    Json m_known;
    // The page's: the dialog's write runs there.
    PageActions& m_actions;
    QLineEdit* m_name;
    QLabel* m_nameError;
    QList<QAbstractButton*> m_colours;
    QString m_colour;
    std::optional<qint64> m_created;
};

} // namespace orvanta::todos
