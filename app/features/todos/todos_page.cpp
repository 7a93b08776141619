/*
 * Shows a task board whose choices live in m_filters: a chip or the search field changes one of
 * its fields and then reloads. load() hands a copy of the filters to fetchBoard(), which asks for
 * lists, members and tasks in turn, then moves the answer into the page's fields and the list's
 * records. render() draws chips and body from those fields alone. Ticking or stepping a task does
 * not edit its record here: patch() sends the new value to the server through actions(). The
 * dialogs return a result code, and the page decides from it what to reload or delete.
 */
#include "features/todos/todos_page.h"
#include "core/widgets/page_scroll_area.h"

#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/row_buttons.h"
#include "core/widgets/search_field.h"
#include "features/todos/task_dialog.h"
#include "features/todos/todo_row_delegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>

namespace orvanta::todos {

namespace {

struct Scope
{
    QString value;
    QString label;
};

// The order is a rule: refreshChips() pairs chip i with entry i, and buildFilters() hides the chip
// at index 1 as the "mine" one.
const QList<Scope>& scopes()
{
    static const QList<Scope> all{{QStringLiteral("all"), QStringLiteral("همه کارها")},
                                  {QStringLiteral("mine"), QStringLiteral("کارهای من")},
                                  {QStringLiteral("overdue"), QStringLiteral("سررسید گذشته")}};
    return all;
}

// Lists, members and the tasks of the selection, as one answer. The members
// may fail (the assignee choice keeps what it had); the lists and the tasks
// may not. Takes values only: it may outlive the page.
QCoro::Task<Json> fetchBoard(SessionState* session, TodoFilters filters, std::optional<qint64> userId)
{
    Json lists = answer::dataList(co_await session->api().get(QStringLiteral("/todos/lists")));
    // Once lists exist one of them is always shown.
    if (!filters.listId && !lists.empty())
        filters.listId = json::readId(json::field(lists.front(), "id"));
    Json members;
    try {
        members = answer::dataList(co_await session->api().get(QStringLiteral("/stores/current/members")));
    } catch (const std::exception&) {
        // Null, not an empty array, marks the failure: load() takes an empty array as a real
        // answer and replaces the members with it.
        members = nullptr;
    }
    GetOptions options;
    options.query = todoQuery(filters, userId);
    Json tasks = answer::dataList(co_await session->api().get(QStringLiteral("/todos/items"), options));
    // The filters here are a copy, so the list picked above travels back as list_id. It is null
    // when none was chosen and the fallback found none.
    co_return Json{{"lists", std::move(lists)},
                   {"members", std::move(members)},
                   {"tasks", std::move(tasks)},
                   {"list_id", filters.listId ? Json(*filters.listId) : Json()}};
}

} // namespace

TodosPage::TodosPage(SessionState& session, QWidget* parent)
    : AppPage(QStringLiteral("کارها"), parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("todosPage"));
    m_searchButton = ui::iconButton(QStringLiteral("search"), QStringLiteral("جستجو"));
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    connect(m_searchButton, &QToolButton::clicked, this, [this] {
        if (isSearchOpen())
            clearSearch();
        else
            setSearchOpen(true);
    });
    appBar()->addActionWidget(m_searchButton);
    m_newTask = ui::button(QStringLiteral("کار جدید"), ui::ButtonKind::text, QStringLiteral("add"));
    m_newTask->setObjectName(QStringLiteral("newTaskButton"));
    // A null record makes the dialog one for a new task.
    connect(m_newTask, &QPushButton::clicked, this, [this] { launch(this, openTask(Json())); });
    appBar()->addActionWidget(m_newTask);

    auto* body = new QWidget;
    ui::rightToLeft(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(4);
    // Needs the column already set as the body's layout, since it fetches it from there.
    buildFilters(body);
    column->addWidget(ui::divider(body));
    m_list = new RecordListView(body);
    m_list->setObjectName(QStringLiteral("taskList"));
    m_rows = new TodoRowDelegate;
    m_list->setRowDelegate(m_rows);
    // The record is looked up at each call, so the tick box and flag follow what the row holds
    // now, not what it held when the page was built.
    m_buttons = new RowButtons(m_list, [this](int row, const QRect& rect) {
        return m_rows->buttons(m_list->records()->record(row), rect, m_list->isRightToLeft());
    });
    connect(m_buttons, &RowButtons::clicked, this, [this](int row, const QString& id) {
        if (id == TodoRowDelegate::tickButton)
            launch(this, toggleDone(row));
        else if (id == TodoRowDelegate::priorityButton)
            launch(this, cyclePriority(row));
    });
    connect(m_list, &RecordListView::rowActivated, this,
            [this](int row) { launch(this, openTask(m_list->records()->record(row))); });
    m_list->setContextMenu([this](QMenu& menu, int row) { fillMenu(menu, row); });
    column->addWidget(m_list, 1);
    setContent(new AppContentFrame(body, 1280));
    // The lists, filters and search stay in reach while the tasks load or
    // failed: the list draws those states itself.
    setStatesInContent(true);
    actions().guard(m_newTask);
    actions().guard(m_list);
    // Comes last because load() and render() work on the list and chips made above.
    reload();
}

TodosPage::~TodosPage() = default;

// Returns the scroll area to place in the page and hands the inner layout back through the
// reference, for the caller to fill with chips. The scroll area owns the row.
QWidget* TodosPage::chipRow(QHBoxLayout*& layout, const QString& objectName)
{
    auto* row = new QWidget;
    layout = new QHBoxLayout(row);
    // The row never gets narrower than its chips: past the page's width it scrolls.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(8);
    auto* scroll = new PageScrollArea;
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(48);
    scroll->setWidget(row);
    return scroll;
}

void TodosPage::buildFilters(QWidget* body)
{
    // The cast is unchecked: the body must carry a QVBoxLayout, as the constructor sets.
    auto* column = static_cast<QVBoxLayout*>(body->layout());
    column->addWidget(chipRow(m_listRow, QStringLiteral("listChips")));
    m_newList = ui::actionChip(QStringLiteral("لیست جدید"), QStringLiteral("add"));
    m_newList->setObjectName(QStringLiteral("newListChip"));
    connect(m_newList, &QPushButton::clicked, this, [this] { launch(this, createList()); });
    // The add chip stays at index 0 and the stretch stays last; rebuildListChips() inserts the
    // list chips between them.
    m_listRow->addWidget(m_newList);
    m_listRow->addStretch(1);

    m_searchBar = new QWidget(body);
    m_searchBar->setObjectName(QStringLiteral("searchBar"));
    auto* search = new QHBoxLayout(m_searchBar);
    search->setContentsMargins(16, 4, 16, 4);
    auto* field = new SearchField(QStringLiteral("جستجو در کارها..."), m_searchBar);
    m_search = field;
    m_search->setObjectName(QStringLiteral("searchField"));
    connect(m_search, &QLineEdit::returnPressed, this, [this] { submitSearch(); });
    connect(field, &SearchField::clearRequested, this, [this] { clearSearch(); });
    search->addWidget(m_search, 1);
    // Hidden explicitly, so that isSearchOpen() answers false even before the page is first shown.
    m_searchBar->hide();
    column->addWidget(m_searchBar);

    QHBoxLayout* scopeRow = nullptr;
    column->addWidget(chipRow(scopeRow, QStringLiteral("scopeChips")));
    for (const Scope& scope : scopes()) {
        QPushButton* chip = ui::choiceChip(scope.label, scope.value == m_filters.scope);
        chip->setObjectName(QStringLiteral("scopeChip_") + scope.value);
        connect(chip, &QPushButton::clicked, this, [this, value = scope.value] { setScope(value); });
        scopeRow->addWidget(chip);
        m_scopeChips << chip;
    }
    scopeRow->addStretch(1);
    // "Mine" needs to know who is asking.
    m_scopeChips.at(1)->setVisible(userId().has_value());

    QHBoxLayout* statusRow = nullptr;
    column->addWidget(chipRow(statusRow, QStringLiteral("statusChips")));
    for (const TodoOption& status : todoStatuses()) {
        QPushButton* chip = ui::choiceChip(status.label, status.value == m_filters.status);
        chip->setObjectName(QStringLiteral("statusChip_") + status.value);
        connect(chip, &QPushButton::clicked, this, [this, value = status.value] { setStatusFilter(value); });
        statusRow->addWidget(chip);
        m_statusChips << chip;
    }
    statusRow->addStretch(1);
}

const Json& TodosPage::tasks() const
{
    return m_list->records()->records();
}

std::optional<qint64> TodosPage::userId() const
{
    return json::readId(json::field(m_session.user(), "id"));
}

std::optional<qint64> TodosPage::fallbackList() const
{
    // The same choice as in fetchBoard(): the selected list, or else the first one. Before lists
    // have loaded there may be neither, and the dialog gets no preset list.
    if (m_filters.listId)
        return m_filters.listId;
    if (!m_lists.empty())
        return json::readId(json::field(m_lists.front(), "id"));
    return std::nullopt;
}

OwnedTask<> TodosPage::load(LoadMode mode)
{
    // The filters and the user id are copied when the load starts, so a chip tapped while the
    // request runs does not change the query already under way.
    co_await state().load(
        mode, [session = &m_session, filters = m_filters, user = userId()] { return fetchBoard(session, filters, user); },
        [](const Json& board) { return board; },
        [this](Json&& board) {
            m_lists = std::move(board["lists"]);
            // A failed members request arrives as null and leaves the earlier members in place.
            if (board["members"].is_array())
                m_members = std::move(board["members"]);
            // Fills only an unset choice, so a list selected while the request ran is not
            // overwritten by the answer.
            if (!m_filters.listId)
                m_filters.listId = json::readId(board["list_id"]);
            m_list->records()->setRecords(std::move(board["tasks"]));
        });
}

void TodosPage::reloadForFilter()
{
    // Done before the reload, so the tapped chip looks selected at once instead of when the answer
    // arrives.
    refreshChips();
    // The list shows its loading view until this filter's tasks are there.
    reload(LoadMode::loud);
}

void TodosPage::selectList(qint64 id)
{
    m_filters.listId = id;
    reloadForFilter();
}

void TodosPage::setScope(const QString& scope)
{
    m_filters.scope = scope;
    reloadForFilter();
}

void TodosPage::setStatusFilter(const QString& status)
{
    m_filters.status = status;
    reloadForFilter();
}

bool TodosPage::isSearchOpen() const
{
    // Asks for the bar's own flag. isVisible() would also be false while the page around it is
    // hidden, and an open search would then read as closed.
    return !m_searchBar->isHidden();
}

void TodosPage::setSearchOpen(bool open)
{
    m_searchBar->setVisible(open);
    m_searchButton->setIcon(AppAssets::icon(open ? QStringLiteral("search_off") : QStringLiteral("search")));
    if (open)
        m_search->setFocus();
}

void TodosPage::submitSearch()
{
    // Typing alone does not filter; the text reaches the filters here, on Enter. Submitting an
    // empty field drops the search.
    m_filters.search = m_search->text();
    reloadForFilter();
}

void TodosPage::clearSearch()
{
    // The field and the filter are separate copies, so both are emptied before the reload reads
    // the filter.
    m_search->clear();
    m_filters.search.clear();
    setSearchOpen(false);
    reloadForFilter();
}

void TodosPage::render()
{
    // Chips are rebuilt only when the lists differ. m_shownLists starts as null and m_lists as an
    // empty array, so the first render counts as a difference too.
    if (m_shownLists != m_lists)
        rebuildListChips();
    refreshChips();
    refreshBody();
}

void TodosPage::rebuildListChips()
{
    m_shownLists = m_lists;
    // Deleting a widget also takes it out of its layout, which leaves just the add chip and the
    // stretch, so inserting from index 1 is right again.
    qDeleteAll(m_listChips);
    m_listChips.clear();
    int at = 1;
    for (const Json& list : m_lists) {
        const auto id = json::readId(json::field(list, "id"));
        // Without a readable id the list could not be selected, so it gets no chip. The insert
        // position does not advance either: if the second of three lists is skipped, the others
        // land at 1 and 2.
        if (!id)
            continue;
        // Built unselected; render() calls refreshChips() right after, which marks the chosen one.
        QPushButton* chip = ui::choiceChip(json::text(list, "name"), false);
        chip->setObjectName(QStringLiteral("listChip_") + QString::number(*id));
        chip->setProperty("listId", *id);
        // Choosing the list on screen again only reloads.
        connect(chip, &QPushButton::clicked, this, [this, id = *id] { selectList(id); });
        m_listRow->insertWidget(at++, chip);
        m_listChips << chip;
    }
}

void TodosPage::refreshChips()
{
    // With no list chosen, none of these chips is selected.
    for (QPushButton* chip : std::as_const(m_listChips))
        ui::setChipSelected(chip, m_filters.listId && chip->property("listId").toLongLong() == *m_filters.listId);
    for (int i = 0; i < m_scopeChips.size(); ++i)
        ui::setChipSelected(m_scopeChips.at(i), scopes().at(i).value == m_filters.scope);
    for (int i = 0; i < m_statusChips.size(); ++i)
        ui::setChipSelected(m_statusChips.at(i), todoStatuses().at(i).value == m_filters.status);
}

void TodosPage::refreshBody()
{
    const QString message = m_filters.search.isEmpty()
                                ? QStringLiteral("کاری در این لیست نیست")
                                : QStringLiteral("موردی برای «") + m_filters.search + QStringLiteral("» یافت نشد");
    // The empty view of another search gives way to this one's.
    if (auto* shown = qobject_cast<AppEmptyState*>(m_list->stateWidget()); shown && shown->messageLabel()->text() != message)
        m_list->showContent();
    m_list->showState(state(), [this] { reload(LoadMode::loud); },
                      {.message = message, .icon = QStringLiteral("checklist"), .objectName = QStringLiteral("tasksEmpty")});
}

QString TodosPage::itemPath(const Json& task) const
{
    // Encoding keeps the id a single path segment: "a/b" becomes "a%2Fb" and cannot add a level to
    // the path.
    return QStringLiteral("/todos/items/") + QString::fromLatin1(QUrl::toPercentEncoding(json::text(task, "id")));
}

OwnedTask<> TodosPage::patch(int row, Json body)
{
    // A copy, so the id check and the path concern the same task. A row without a readable id
    // sends nothing.
    const Json task = m_list->records()->record(row);
    if (!json::readId(json::field(task, "id")))
        co_return;
    // The request holds its path and body by value and points at the session, not at the page.
    co_await actions().run({.request = [session = &m_session, path = itemPath(task), body] { return session->api().patch(path, body); }});
}

OwnedTask<> TodosPage::toggleDone(int row)
{
    // The new status is worked out from the record before the request starts, and the server gets
    // that value rather than an order to toggle.
    co_await patch(row, Json{{"status", json::toStd(toggledTodoStatus(json::field(m_list->records()->record(row), "status")))}});
}

OwnedTask<> TodosPage::cyclePriority(int row)
{
    co_await patch(row, Json{{"priority", json::toStd(nextTodoPriority(json::field(m_list->records()->record(row), "priority")))}});
}

OwnedTask<> TodosPage::openTask(Json task)
{
    if (actions().isBusy())
        co_return;
    // What the page lists tells a new task from an earlier like one only
    // when no filter but the list hid any.
    Json known;
    // A search of blanks counts as none. If one of these conditions fails, known stays null and
    // the dialog is told nothing about the listed tasks.
    if (state().hasContent() && m_filters.status == QLatin1String("all") && m_filters.scope == QLatin1String("all")
        && m_filters.search.trimmed().isEmpty())
        known = Json{{"list_id", m_filters.listId ? Json(*m_filters.listId) : Json()}, {"tasks", tasks()}};
    ScopedDialog<TaskDialog> dialog(new TaskDialog(this, m_session, actions(), task, m_lists, m_members, fallbackList(), std::move(known)));
    const int result = co_await dialog.exec();
    // A save whose outcome is unknown may have happened: the list shows whether.
    if (result == QDialog::Accepted || dialog->outcomeUnknown()) {
        co_await actions().reload();
    } else if (result == TaskDialog::deleteCode) {
        // The dialog only reports the wish to delete; the request is made here, after it has
        // closed. The task is the coroutine's own copy, so its id still holds after the wait.
        co_await actions().run({.request = [session = &m_session, path = itemPath(task)] { return session->api().del(path); }});
    }
}

OwnedTask<> TodosPage::createList()
{
    ScopedDialog<TodoListDialog> dialog(new TodoListDialog(this, m_session, actions(), m_lists));
    if (co_await dialog.exec() != QDialog::Accepted) {
        if (dialog->outcomeUnknown())
            co_await actions().reload();
        co_return;
    }
    // Selected before the reload, so the next load asks for the new list's tasks. Without an id
    // the earlier selection stays.
    if (const auto id = dialog->createdId())
        m_filters.listId = id;
    reloadForFilter();
}

void TodosPage::fillMenu(QMenu& menu, int row)
{
    const Json task = m_list->records()->record(row);
    // The label names the state the tap leads to; a status other than "done" offers to mark the
    // task done.
    const bool done = json::field(task, "status") == Json("done");
    menu.addAction(done ? QStringLiteral("انجام\u200cنشده") : QStringLiteral("انجام\u200cشده"), this,
                   [this, row] { launch(this, toggleDone(row)); });
    menu.addAction(QStringLiteral("تغییر اولویت سریع"), this, [this, row] { launch(this, cyclePriority(row)); });
    // Editing opens the record as it was when the menu was filled, while the two actions above
    // read the row again when chosen.
    menu.addAction(QStringLiteral("ویرایش"), this, [this, task] { launch(this, openTask(task)); });
}

} // namespace orvanta::todos
