#pragma once

#include "core/widgets/app_page.h"
#include "features/todos/todo_records.h"

#include <QList>

class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace orvanta {
class RecordListView;
class RowButtons;
class SessionState;
} // namespace orvanta

namespace orvanta::todos {

class TodoRowDelegate;

// The staff's shared task board: the tasks of one list at a time, narrowed
// by a scope, a status and a search; lists and tasks are made here, a task is
// ticked or its priority stepped with one tap.
class TodosPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TodosPage)

public:
    explicit TodosPage(SessionState& session, QWidget* parent = nullptr);
    ~TodosPage() override;

    const TodoFilters& filters() const { return m_filters; }
    const Json& lists() const { return m_lists; }
    const Json& members() const { return m_members; }
    const Json& tasks() const;
    // The signed-in user's id, when the user record has one.
    std::optional<qint64> userId() const;

    void selectList(qint64 id);
    void setScope(const QString& scope);
    void setStatusFilter(const QString& status);
    void setSearchOpen(bool open);
    bool isSearchOpen() const;
    void submitSearch();
    void clearSearch();

    // A task's dialog (null: a new task), and what follows its closing.
    OwnedTask<> openTask(Json task);
    OwnedTask<> createList();
    OwnedTask<> toggleDone(int row);
    OwnedTask<> cyclePriority(int row);

    RecordListView* list() const { return m_list; }
    RowButtons* rowButtons() const { return m_buttons; }
    QPushButton* newListChip() const { return m_newList; }
    QList<QPushButton*> listChips() const { return m_listChips; }
    QList<QPushButton*> scopeChips() const { return m_scopeChips; }
    QList<QPushButton*> statusChips() const { return m_statusChips; }
    QToolButton* searchButton() const { return m_searchButton; }
    QLineEdit* searchField() const { return m_search; }
    QPushButton* newTaskButton() const { return m_newTask; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    QWidget* chipRow(QHBoxLayout*& layout, const QString& objectName);
    void buildFilters(QWidget* body);
    void rebuildListChips();
    void refreshChips();
    void refreshBody();
    void reloadForFilter();
    void fillMenu(QMenu& menu, int row);
    OwnedTask<> patch(int row, Json body);
    QString itemPath(const Json& task) const;
    std::optional<qint64> fallbackList() const;

    SessionState& m_session;
    TodoFilters m_filters;
    Json m_lists = Json::array();
    Json m_members = Json::array();
    Json m_shownLists;

    QHBoxLayout* m_listRow = nullptr;
    QPushButton* m_newList = nullptr;
    QList<QPushButton*> m_listChips;
    QList<QPushButton*> m_scopeChips;
    QList<QPushButton*> m_statusChips;
    QWidget* m_searchBar = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_searchButton = nullptr;
    QPushButton* m_newTask = nullptr;
    RecordListView* m_list = nullptr;
    TodoRowDelegate* m_rows = nullptr;
    RowButtons* m_buttons = nullptr;
};

} // namespace orvanta::todos
