#include "features/todos/todos_page.h"

#include "core/async/launch.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/shamsi_date_picker.h"
#include "features/todos/task_dialog.h"
#include "features/todos/todo_records.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

using namespace orvanta::todos;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

// Joins the pairs in their given order without percent-encoding, so the expected strings stay
// readable but also fix the order of the parameters. An empty query gives an empty string.
QString text(const Query& query)
{
    QStringList parts;
    for (const auto& [key, value] : query)
        parts << key + QLatin1Char('=') + value;
    return parts.join(QLatin1Char('&'));
}

TEST(TodoRecordsTest, QueryOfTheFilters)
{
    struct Case
    {
        TodoFilters filters;
        std::optional<qint64> user;
        QString query;
    };
    // Default filters add no parameter. "mine" needs a user id and is dropped without one, while
    // "overdue" becomes a flag of its own. The search text is trimmed, and a blank one is left
    // out. The last row fixes the order: list, status, scope, search.
    const Case cases[] = {
        {{}, 7, QString()},
        {{.listId = 3}, 7, QStringLiteral("list_id=3")},
        {{.listId = 3, .status = QStringLiteral("doing")}, 7, QStringLiteral("list_id=3&status=doing")},
        {{.scope = QStringLiteral("mine")}, 7, QStringLiteral("assignee=7")},
        {{.scope = QStringLiteral("mine")}, std::nullopt, QString()},
        {{.scope = QStringLiteral("overdue")}, 7, QStringLiteral("overdue=true")},
        {{.search = QStringLiteral("  فاکتور ")}, 7, QStringLiteral("q=فاکتور")},
        {{.search = QStringLiteral("   ")}, 7, QString()},
        {{.listId = 1, .status = QStringLiteral("done"), .scope = QStringLiteral("overdue"), .search = QStringLiteral("x")}, 7,
         QStringLiteral("list_id=1&status=done&overdue=true&q=x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(todoQuery(c.filters, c.user)), c.query) << c.query.toStdString();
}

TEST(TodoRecordsTest, PriorityStepsAndTicks)
{
    // The steps form a ring: low, normal, high, urgent, then low again. A null priority counts as
    // "normal" and so moves to "high"; an unknown one starts over at "low".
    const std::pair<Json, QString> steps[] = {
        {Json("low"), QStringLiteral("normal")}, {Json("normal"), QStringLiteral("high")}, {Json("high"), QStringLiteral("urgent")},
        {Json("urgent"), QStringLiteral("low")}, {Json(), QStringLiteral("high")},         {Json("critical"), QStringLiteral("low")},
    };
    for (const auto& [priority, next] : steps)
        EXPECT_EQ(nextTodoPriority(priority), next) << priority.dump();

    const std::pair<Json, QString> ticks[] = {
        {Json("done"), QStringLiteral("todo")}, {Json("todo"), QStringLiteral("done")}, {Json("doing"), QStringLiteral("done")},
        {Json("cancelled"), QStringLiteral("done")}, {Json(), QStringLiteral("done")},
    };
    for (const auto& [status, next] : ticks)
        EXPECT_EQ(toggledTodoStatus(status), next) << status.dump();

    EXPECT_FALSE(todoStatusBadge(Json("todo")).has_value());
    EXPECT_FALSE(todoStatusBadge(Json("archived")).has_value());
    // The zero-width non-joiner is written as an escape because it would be invisible in the
    // source, yet it is part of the label.
    EXPECT_EQ(todoStatusBadge(Json("done"))->label, QStringLiteral("انجام\u200cشده"));
    // A priority, unlike a status, gets a badge even when it is unknown, with the raw value as its
    // label; null gives an empty label.
    EXPECT_EQ(todoPriorityBadge(Json("critical")).label, QStringLiteral("critical"));
    EXPECT_EQ(todoPriorityBadge(Json()).label, QString());
}

TEST(TodoRecordsTest, TaskBody)
{
    TaskDraft d;
    d.title = QStringLiteral("  پیگیری  ");
    d.description = QStringLiteral("   ");
    Json body = taskBody(d);
    EXPECT_EQ(body.dump(), R"({"title":"پیگیری","description":null,"priority":"normal","status":"todo","assignee_user_id":null,"due_at":null})");

    d.description = QStringLiteral(" جزئیات ");
    d.listId = 2;
    d.assigneeUserId = 3;
    // 08:30 in Tehran (UTC+3:30) is 05:00 UTC.
    d.dueAt = QDateTime(QDate(2026, 12, 20), QTime(8, 30), QTimeZone("Asia/Tehran"));
    body = taskBody(d);
    // Title and description are trimmed. The list key appears now that a list is set, and the
    // deadline is written in UTC with a "Z".
    EXPECT_EQ(body.dump(),
              R"({"title":"پیگیری","description":"جزئیات","priority":"normal","status":"todo","todo_list_id":2,"assignee_user_id":3,"due_at":"2026-12-20T05:00:00Z"})");

    // Starting values: the task's, else the fallback list, "normal" and "todo".
    const TaskDraft fromTask = TaskDraft::from(Json{{"title", "x"}, {"due_at", "2026-12-20T05:00:00Z"}, {"todo_list_id", nullptr}}, 4);
    // A null list id counts as none, so the fallback 4 is used.
    EXPECT_EQ(fromTask.listId, 4);
    EXPECT_EQ(fromTask.priority, QStringLiteral("normal"));
    EXPECT_EQ(fromTask.status, QStringLiteral("todo"));
    ASSERT_TRUE(fromTask.dueAt.has_value());
    EXPECT_EQ(fromTask.dueAt->toUTC(), QDateTime(QDate(2026, 12, 20), QTime(5, 0), Qt::UTC));
    // A date that cannot be parsed gives a draft without a deadline rather than an error.
    EXPECT_FALSE(TaskDraft::from(Json{{"due_at", "soon"}}, std::nullopt).dueAt.has_value());
}

// Opens the page and offers the waits and lookups that the page tests share.
class TodosPageTest : public test::PageTest
{
protected:
    TodosPage* open()
    {
        auto* page = show(new TodosPage(*session));
        // EXPECT is used because a fatal ASSERT returns without a value and so does not compile in
        // a function that returns a pointer.
        EXPECT_TRUE(settled(page));
        return page;
    }

    // Waits until the page has content and no fetch is running, then until the fixture is idle. If
    // the first wait times out, the second is skipped and the result is false.
    bool settled(TodosPage* page)
    {
        return test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }) && waitForIdle();
    }

    std::vector<devserver::RecordedRequest> sent(const std::string& method, const std::string& path) const
    {
        return sentToEither(method, path);
    }

    // Polls for a visible dialog with this object name, since dialogs open asynchronously. Hidden
    // ones are passed over, so a closed dialog that still exists is not returned. The result is
    // null when none appears in time, and callers must check it.
    template<typename Dialog>
    Dialog* dialog(const char* name)
    {
        Dialog* found = nullptr;
        test::waitUntil([&] {
            for (Dialog* d : root->findChildren<Dialog*>(QString::fromLatin1(name)))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }

    // Finds a task's current row by its id, or returns -1 if the page does not show it. A row
    // number holds only until the next reload, so look it up again afterwards.
    int rowOf(TodosPage* page, qint64 id) const
    {
        const Json& tasks = page->tasks();
        for (size_t i = 0; i < tasks.size(); ++i)
            if (tasks[i].value("id", 0LL) == id)
                return int(i);
        return -1;
    }
};

TEST_F(TodosPageTest, FirstLoadSelectsTheFirstListAndFiltersReload)
{
    signIn();
    auto* page = open();
    EXPECT_EQ(page->filters().listId, 1);
    // back() on an empty vector is undefined behaviour, so at least one request has to exist
    // before the next line.
    ASSERT_FALSE(sent("GET", "/todos/items").empty());
    EXPECT_EQ(sent("GET", "/todos/items").back().rawQuery, "list_id=1");
    for (const Json& task : page->tasks())
        EXPECT_EQ(task.value("todo_list_id", 0), 1);

    page->setScope(QStringLiteral("overdue"));
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(sent("GET", "/todos/items").back().query.find("overdue")->second, "true");
    // With no tasks the loop below would pass without checking anything.
    ASSERT_FALSE(page->tasks().empty());
    for (const Json& task : page->tasks())
        EXPECT_EQ(task.value("is_overdue", false), true) << task.dump();

    // Typing alone does not filter; submitting does, and the empty view quotes the text.
    page->setScope(QStringLiteral("all"));
    ASSERT_TRUE(settled(page));
    page->setSearchOpen(true);
    // Counted after the search field is opened, so a request sent for the typed text alone would
    // raise the number.
    const size_t before = sent("GET", "/todos/items").size();
    page->searchField()->setText(QStringLiteral("نیست‌چنین‌کاری"));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sent("GET", "/todos/items").size(), before);
    page->submitSearch();
    ASSERT_TRUE(settled(page));
    EXPECT_TRUE(page->tasks().empty());
    auto* empty = page->findChild<QWidget*>(QStringLiteral("tasksEmpty"));
    ASSERT_NE(empty, nullptr);
    bool quoted = false;
    // The text may sit in any label inside the empty view, so all of them are searched and one
    // match is enough.
    for (QLabel* l : empty->findChildren<QLabel*>())
        quoted |= l->text() == QStringLiteral("موردی برای «نیست‌چنین‌کاری» یافت نشد");
    EXPECT_TRUE(quoted);
    page->clearSearch();
    ASSERT_TRUE(settled(page));
    EXPECT_FALSE(page->isSearchOpen());
    // Clearing the search also closes the field. The scope is "all" by now and adds no parameter,
    // so only the list remains in the query.
    EXPECT_EQ(sent("GET", "/todos/items").back().rawQuery, "list_id=1");
}

TEST_F(TodosPageTest, TicksAndStepsOneTaskAtATap)
{
    signIn();
    auto* page = open();
    const int row = rowOf(page, 2); // "urgent", "doing"
    ASSERT_GE(row, 0);
    // The lambda's captures live in the closure, not in the coroutine. The closure is a temporary
    // that lasts until the end of this full expression, so the coroutine has to finish inside
    // test::run.
    test::run([&]() -> QCoro::Task<> { co_await page->cyclePriority(row); }());
    ASSERT_TRUE(settled(page));
    // The row is looked up again because the reload after the first change may have moved the
    // task.
    test::run([&]() -> QCoro::Task<> { co_await page->toggleDone(rowOf(page, 2)); }());
    ASSERT_TRUE(settled(page));
    const auto patches = sent("PATCH", "/todos/items/2");
    ASSERT_EQ(patches.size(), 2u);
    // Each PATCH carries just the field that changed. "urgent" is the last step, so the priority
    // wraps round to "low".
    EXPECT_EQ(patches[0].json(), (Json{{"priority", "low"}}));
    EXPECT_EQ(patches[1].json(), (Json{{"status", "done"}}));
    const Json& task = page->tasks()[size_t(rowOf(page, 2))];
    EXPECT_EQ(task.value("priority", ""), "low");
    EXPECT_EQ(task.value("status", ""), "done");
}

TEST_F(TodosPageTest, TaskDialogKeepsTheInputUntilTheTaskExists)
{
    signIn();
    auto* page = open();
    // Launched rather than run to its end, because the test itself has to answer the dialog that
    // this opens. A null task asks for a new one.
    launch(page, page->openTask(Json()));
    auto* d = dialog<TaskDialog>("taskDialog");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isNew());
    // The list selected on the page, id 1, is already chosen in the dialog.
    EXPECT_EQ(d->listChoice()->currentData().toLongLong(), 1);
    auto* confirm = d->findChild<QPushButton*>(QStringLiteral("confirmButton"));

    // Spaces only: an error under the title, nothing sent, the description kept.
    d->titleField()->setText(QStringLiteral("   "));
    d->descriptionField()->setPlainText(QStringLiteral("جزئیات مهم"));
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return !d->isSubmitting(); }));
    EXPECT_TRUE(d->titleError()->isVisibleTo(d));
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(sent("POST", "/todos/items").empty());

    // Refused by the backend: its message in the dialog, the input kept.
    primary->script("POST", "/todos/items", Reply::validation("title", "عنوان بسیار طولانی است."), 1);
    d->titleField()->setText(QStringLiteral("بسته‌بندی سفارش‌ها"));
    // A title typed takes the note away before anything is pressed.
    EXPECT_FALSE(d->titleError()->isVisibleTo(d));
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return d->errorLabel()->text() == QStringLiteral("عنوان بسیار طولانی است."); }));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->descriptionField()->toPlainText(), QStringLiteral("جزئیات مهم"));

    // The deadline picker lies over the task dialog; Enter takes its day and
    // never reaches the dialog's own "ایجاد".
    d->deadlineButton()->click();
    ShamsiDatePickerDialog* picker = nullptr;
    // The picker is created some time after the click, so the condition assigns the pointer on
    // each try; it is null until findChild succeeds.
    ASSERT_TRUE(test::waitUntil([&] { return (picker = d->findChild<ShamsiDatePickerDialog*>()) && picker->isVisible(); }));
    picker->quickChoices().at(3)->click(); // a week from now
    QTest::keyClick(picker->quickChoices().at(3), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return d->deadline().has_value(); }));
    EXPECT_EQ(d->deadline()->date(), QDate::currentDate().addDays(7));
    EXPECT_TRUE(d->isVisible());
    // The one request is the refused attempt from before. A Return key that got through to the
    // task dialog would have made it two.
    EXPECT_EQ(sent("POST", "/todos/items").size(), 1u);

    const QDateTime deadline = QDateTime::currentDateTime().addDays(2);
    d->setDeadline(deadline);
    d->priorityChoice()->setCurrentIndex(d->priorityChoice()->findData(QStringLiteral("high")));
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return sent("POST", "/todos/items").size() == 2; }));
    // The request is recorded before the page has reloaded, so the new task needs a wait of its
    // own.
    ASSERT_TRUE(test::waitUntil([&] { return rowOf(page, 9) >= 0 || page->tasks().size() > 4; }));
    const Json body = sent("POST", "/todos/items").back().json();
    EXPECT_EQ(body["title"], "بسته‌بندی سفارش‌ها");
    EXPECT_EQ(body["todo_list_id"], 1);
    EXPECT_EQ(body["priority"], "high");
    EXPECT_TRUE(body["due_at"].get<std::string>().ends_with("Z"));
    // The deadline comes from the current time and may carry milliseconds, which the sent text
    // does not keep, so the two are compared in whole seconds.
    EXPECT_EQ(QDateTime::fromString(QString::fromStdString(body["due_at"].get<std::string>()), Qt::ISODate).toSecsSinceEpoch(),
              deadline.toSecsSinceEpoch());
    bool shown = false;
    // The server assigns the id, so the new task is recognised by its title. A missing due_at
    // falls back to null and does not count as a string.
    for (const Json& task : page->tasks())
        shown |= task.value("title", "") == "بسته‌بندی سفارش‌ها" && task.value("due_at", Json()).is_string();
    EXPECT_TRUE(shown);
}

// The task was stored but its answer lost, and the read that looks for it
// failed too: the dialog keeps what was typed and offers no second send; once
// it is closed the list shows the task, once.
TEST_F(TodosPageTest, ATaskWhoseAnswerWasLostIsNeverSentTwice)
{
    signIn();
    auto* page = open();
    const QString title = QStringLiteral("پیگیری بسته گمشده");
    // Counts the copies on the server, where a number rather than a flag reveals a duplicate. The
    // lock is needed because the server may be changing the same data while the test reads it.
    const auto stored = [&] {
        std::lock_guard lock(primary->mutex());
        int copies = 0;
        for (const Json& task : primary->data()["todos"]["items"])
            copies += task.value("title", "") == title.toStdString();
        return copies;
    };
    // Counts the copies on the page. It can differ from stored() until the page has reloaded.
    const auto shown = [&] {
        int copies = 0;
        for (const Json& task : page->tasks())
            copies += task.value("title", "") == title.toStdString();
        return copies;
    };
    launch(page, page->openTask(Json()));
    auto* d = dialog<TaskDialog>("taskDialog");
    ASSERT_NE(d, nullptr);
    auto* confirm = d->findChild<QPushButton*>(QStringLiteral("confirmButton"));
    // Both replies are scripted for one use, and only after the page has loaded; set earlier, the
    // failing GET would be spent on the first load instead of on the read that follows the lost
    // answer.
    scriptEither("POST", "/todos/items", Reply::answerLost(), 1);
    scriptEither("GET", "/todos/items", Reply::error(500, "خطای سرور (500)"), 1);
    d->titleField()->setText(title);
    d->descriptionField()->setPlainText(QStringLiteral("کد رهگیری ۱۲۳"));
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return !d->errorLabel()->text().isEmpty() && !d->isSubmitting(); }));
    ASSERT_TRUE(waitForIdle());
    // The server has the task although the dialog reports an error, so sending it again would
    // create a second copy.
    EXPECT_EQ(stored(), 1);
    EXPECT_TRUE(d->outcomeUnknown());
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->outcomeUnknownLabel()->isVisible());
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_EQ(d->titleField()->text(), title);
    EXPECT_EQ(d->descriptionField()->toPlainText(), QStringLiteral("کد رهگیری ۱۲۳"));

    // A QPointer becomes null when its object is deleted, so the test can tell whether the dialog
    // survived the click without touching a dead object.
    const QPointer<TaskDialog> kept(d);
    confirm->click();
    if (kept) {
        d->titleField()->setFocus();
        // Return in the title field is a second way to submit. It has to be blocked as well as the
        // disabled button, on which click() does nothing.
        QTest::keyClick(d->titleField(), Qt::Key_Return);
    }
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sent("POST", "/todos/items").size(), 1u);
    EXPECT_EQ(stored(), 1);

    ASSERT_TRUE(kept);
    d->confirmActions()->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown() == 1; }));
    // The count is read again after the page settles, since a later reload could still bring in a
    // second copy.
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(sent("POST", "/todos/items").size(), 1u);
}

TEST_F(TodosPageTest, NewListIsSelected)
{
    signIn();
    auto* page = open();
    launch(page, page->createList());
    auto* d = dialog<TodoListDialog>("todoListDialog");
    ASSERT_NE(d, nullptr);
    // Six 32-pixel circles; the first, chosen at the start, ringed in white.
    ASSERT_EQ(d->colourButtons().size(), 6);
    for (int i = 0; i < 6; ++i) {
        QAbstractButton* dot = d->colourButtons().at(i);
        ASSERT_EQ(dot->size(), QSize(32, 32));
        // What it paints itself, over nothing.
        QImage shot(dot->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so it must be filled before the alpha checks
        // mean anything.
        shot.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, which would otherwise cover the
        // corners.
        dot->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        SCOPED_TRACE(dot->accessibleName().toStdString());
        // A round button leaves opposite corners of its square transparent.
        EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(shot.pixel(31, 31)), 0);
        // The pixel near the top edge lies on the ring, which only the chosen first circle has.
        // The one four pixels further in shows the fill, whose colour is also the button's
        // accessible name.
        EXPECT_EQ(shot.pixelColor(16, 1) == QColor(Qt::white), i == 0);
        EXPECT_EQ(shot.pixelColor(16, 5), QColor(dot->accessibleName()));
    }
    auto* confirm = d->findChild<QPushButton*>(QStringLiteral("confirmButton"));
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return !d->isSubmitting(); }));
    EXPECT_TRUE(d->nameError()->isVisibleTo(d));
    EXPECT_TRUE(sent("POST", "/todos/lists").empty());

    d->nameField()->setText(QStringLiteral(" بسته‌بندی "));
    d->chooseColour(QStringLiteral("#2E7D32"));
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return sent("POST", "/todos/lists").size() == 1; }));
    // The name is trimmed before it is sent, and the chosen colour replaces the preselected one.
    EXPECT_EQ(sent("POST", "/todos/lists")[0].json(), (Json{{"name", "بسته‌بندی"}, {"color", "#2E7D32"}}));
    // The filter leaves list 1 only after the new list has been created, which is later than the
    // moment its request is recorded.
    ASSERT_TRUE(test::waitUntil([&] { return page->filters().listId != 1; }));
    ASSERT_TRUE(settled(page));
    const qint64 id = *page->filters().listId;
    // The server assigns the id, so it is taken from the filter and compared with the last list on
    // the page.
    EXPECT_EQ(page->lists().back().value("id", 0LL), id);
    EXPECT_EQ(sent("GET", "/todos/items").back().rawQuery, "list_id=" + std::to_string(id));
    EXPECT_TRUE(page->tasks().empty());
}

TEST_F(TodosPageTest, AStoreWithoutListsSendsNoListId)
{
    signIn();
    // Changed before the page opens, so that its first load already finds no lists.
    primary->data()["todos"]["lists"] = Json::array();
    auto* page = open();
    EXPECT_FALSE(page->filters().listId.has_value());
    EXPECT_TRUE(page->listChips().isEmpty());
    EXPECT_EQ(sent("GET", "/todos/items").back().query.count("list_id"), 0u);
    TaskDialog d(page, *session, page->actions(), Json(), page->lists(), page->members(), std::nullopt);
    // Without lists the dialog has no list choice at all, so code that uses listChoice() must
    // allow for null.
    EXPECT_EQ(d.listChoice(), nullptr);
    d.titleField()->setText(QStringLiteral("x"));
    EXPECT_FALSE(taskBody(d.draft()).contains("todo_list_id"));
}

TEST_F(TodosPageTest, LateOlderAnswerIsDropped)
{
    signIn();
    auto* page = open();
    // The "doing" reload is held; the "done" one after it answers first.
    const auto hold = primary->hold("GET", "/todos/items");
    page->setStatusFilter(QStringLiteral("doing"));
    // The held request must have reached the server before the filter changes again; otherwise
    // there might be no older answer to arrive late.
    ASSERT_TRUE(test::waitUntil([&] { return hold->arrived() == 1; }));
    // The list shows its loading view, not the tasks of before; the chips stay in reach.
    EXPECT_NE(qobject_cast<AppLoading*>(page->list()->stateWidget()), nullptr);
    EXPECT_TRUE(page->listChips().first()->isVisible());
    page->setStatusFilter(QStringLiteral("done"));
    // Waits until the newer answer is on the page. The "doing" request is still held at this
    // point, yet it must not keep isFetching() true.
    ASSERT_TRUE(test::waitUntil([&] {
        return !page->state().isFetching() && !page->tasks().empty() && page->tasks()[0].value("status", "") == "done";
    }));
    // Released only now, so that the older answer comes last. Waiting for idle then gives it time
    // to do harm: if it were applied, "doing" tasks would replace the "done" ones checked below.
    hold->release();
    ASSERT_TRUE(waitForIdle());
    for (const Json& task : page->tasks())
        EXPECT_EQ(task.value("status", ""), "done") << task.dump();
    EXPECT_EQ(page->filters().status, QStringLiteral("done"));
}

} // namespace
