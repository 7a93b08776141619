/*
 * Two dialogs for to-dos: one creates or edits a task and can ask for its deletion, the other
 * creates a list with a colour. The task dialog fills its fields from a TaskDraft, and draft()
 * reads them back; the deadline alone lives in m_deadline, not in a widget. Both submit methods
 * check the required text, then send through PageActions::run. For a new record they add a lookup
 * that compares the server's records with those known beforehand, to find out whether a request
 * whose answer was lost took effect.
 */
#include "features/todos/task_dialog.h"

#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_assets.h"
#include "core/session/session_state.h"
#include "core/session/store_member.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/shamsi_date_picker.h"
#include "core/widgets/text_direction.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

namespace orvanta::todos {

namespace {

// The box is made without a parent, so the caller must put it into a layout, which then owns it.
// Inputs made without a parent get one here in the same way. The layout stays reachable through
// the box, and the dialogs use that to add an error note under the input.
QWidget* labelled(const QString& caption, QWidget* input)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(ui::faLabel(caption, ui::TextStyle::labelLarge, box));
    layout->addWidget(input);
    return box;
}

// Fills a choice with signals blocked and selects the value; a value it does
// not offer is added under the given label, so the task keeps it.
void fill(QComboBox* box, const QList<std::pair<QString, QVariant>>& options, const QVariant& value, const QString& otherLabel)
{
    const QSignalBlocker block(box);
    for (const auto& [label, data] : options)
        box->addItem(label, data);
    int index = box->findData(value);
    // With options 1 and 2 and a value of 7, a third item is added and selected. An invalid value
    // stands for no choice and adds nothing; if no item was found for it, the index of -1 leaves
    // the box without a selection.
    if (index < 0 && value.isValid()) {
        box->addItem(otherLabel, value);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

// An invalid QVariant means that nothing is chosen. Converting it directly would give 0, which
// would pass for an id.
std::optional<qint64> idOf(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    return value.toLongLong();
}

// A list colour to choose: a circle, which wears a white ring and a tick
// when it is the chosen one. Painted, as a style sheet's radius on a theme's
// button is not always honoured.
class ColourDot final : public QAbstractButton
{
public:
    ColourDot(const QString& colour, QWidget* parent)
        : QAbstractButton(parent)
        , m_colour(colour)
    {
        // The paint code counts on this size: the 18-pixel tick at 7 is centred because 7 + 18 + 7
        // = 32.
        setFixedSize(32, 32);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // The button has no text, so the colour's own string is what assistive tools can read.
        setAccessibleName(colour);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(rect()));
        if (!isChecked())
            return;
        painter.setPen(QPen(Qt::white, 3));
        painter.setBrush(Qt::NoBrush);
        // Inset by half of the 3-pixel pen, so that the ring's outer edge stays inside the widget
        // and is not cut off.
        painter.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        const QIcon tick = AppAssets::icon(QStringLiteral("check"), AppAssets::IconStyle::Outlined, Qt::white);
        tick.paint(&painter, QRect(QPoint(7, 7), QSize(18, 18)));
    }

private:
    QColor m_colour;
};

} // namespace

// A task that is an object opens for editing, anything else as a new one with an empty draft. From
// then on m_id makes the difference: with an id there is a delete button and submit changes that
// task, without one submit creates a task.
TaskDialog::TaskDialog(QWidget* parent, SessionState& session, PageActions& pageActions, const Json& task, const Json& lists,
                       const Json& members, std::optional<qint64> fallbackList, Json known)
    : AppDialog(parent, QStringLiteral("taskDialog"), task.is_object() ? QStringLiteral("ویرایش کار") : QStringLiteral("کار جدید"))
    , m_session(session)
    , m_actions(pageActions)
    , m_knownTasks(std::move(known))
    , m_id(task.is_object() ? json::readId(json::field(task, "id")) : std::nullopt)
    , m_title(new QLineEdit)
    , m_titleError(ui::errorLabel())
    , m_description(new QPlainTextEdit)
{
    const TaskDraft draft = TaskDraft::from(task.is_object() ? task : Json::object(), fallbackList);
    m_title->setObjectName(QStringLiteral("titleField"));
    m_title->setPlaceholderText(QStringLiteral("مثال: پیگیری فاکتور مشتری"));
    m_title->setText(draft.title);
    followTypedDirection(m_title);
    m_titleError->setObjectName(QStringLiteral("titleError"));
    // The note goes as soon as there is a title again.
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.trimmed().isEmpty())
            m_titleError->hide();
    });
    auto* titleBox = labelled(QStringLiteral("عنوان کار *"), m_title);
    titleBox->layout()->addWidget(m_titleError);
    body()->addWidget(titleBox);

    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setPlaceholderText(QStringLiteral("جزئیات کار، شماره پیگیری و توضیحات بیشتر..."));
    m_description->setPlainText(draft.description);
    // Tab moves on to the next field instead of typing a tab character into the description.
    m_description->setTabChangesFocus(true);
    // Three lines of text plus 24 pixels: with a line spacing of 20 the field is 84 high.
    m_description->setFixedHeight(3 * m_description->fontMetrics().lineSpacing() + 24);
    followTypedDirection(m_description);
    body()->addWidget(labelled(QStringLiteral("توضیحات (اختیاری)"), m_description));
    body()->addWidget(buildChoices(draft, task, lists, members));

    m_deadline = draft.dueAt;
    auto* deadlineRow = new QHBoxLayout;
    m_deadlineButton = ui::button({}, ui::ButtonKind::text, QStringLiteral("calendar_month"), this);
    m_deadlineButton->setObjectName(QStringLiteral("deadlineButton"));
    connect(m_deadlineButton, &QPushButton::clicked, this, [this] { launch(this, pickDeadline()); });
    m_clearDeadline = ui::iconButton(QStringLiteral("close"), QStringLiteral("حذف مهلت"), this);
    m_clearDeadline->setObjectName(QStringLiteral("clearDeadlineButton"));
    connect(m_clearDeadline, &QToolButton::clicked, this, [this] { setDeadline(std::nullopt); });
    deadlineRow->addWidget(m_deadlineButton);
    deadlineRow->addWidget(m_clearDeadline);
    deadlineRow->addStretch(1);
    body()->addLayout(deadlineRow);
    // Both buttons and m_deadline must be set by now: this gives the first button its text and
    // shows or hides the second.
    refreshDeadline();

    if (m_id) {
        m_delete = addButton(QStringLiteral("حذف"), ui::ButtonKind::text, 0, QStringLiteral("deleteButton"));
        // Asks first; the click does not close the dialog.
        m_delete->disconnect(this);
        m_delete->setProperty("error", true);
        // Has to come after the disconnect above, which would drop this connection too, as the
        // dialog is its receiver as well.
        connect(m_delete, &QPushButton::clicked, this, [this] { launch(this, confirmDelete()); });
    }
    AppDialogActions* actions = addConfirmActions(m_id ? QStringLiteral("ذخیره") : QStringLiteral("ایجاد"));
    actions->cancelButton()->setText(QStringLiteral("انصراف"));
    finishButtons();
    // The callback gets the base class pointer. The cast holds because it is set on a TaskDialog,
    // by the dialog itself.
    setSubmit([](AppDialog* dialog) { return static_cast<TaskDialog*>(dialog)->submit(); });
    ui::rightToLeftDialog(this);
    if (!m_id)
        m_title->setFocus();
}

TaskDialog::~TaskDialog() = default;

QWidget* TaskDialog::buildChoices(const TaskDraft& draft, const Json& task, const Json& lists, const Json& members)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Without lists there is no list choice at all, which is why draft() tests m_list before
    // reading it.
    if (lists.is_array() && !lists.empty()) {
        m_list = new QComboBox;
        m_list->setObjectName(QStringLiteral("listChoice"));
        QList<std::pair<QString, QVariant>> options;
        for (const Json& list : lists) {
            // A list without a readable id is left out, since choosing it would give the task
            // nothing to refer to.
            if (const auto id = json::readId(json::field(list, "id")))
                options.append({json::text(list, "name"), *id});
        }
        fill(m_list, options, draft.listId ? QVariant(*draft.listId) : QVariant(), QStringLiteral("لیست دیگر"));
        layout->addWidget(labelled(QStringLiteral("لیست / دسته\u200cبندی"), m_list));
    }
    m_assignee = new QComboBox;
    m_assignee->setObjectName(QStringLiteral("assigneeChoice"));
    QList<std::pair<QString, QVariant>> people{{QStringLiteral("بدون مسئول"), QVariant()}};
    if (members.is_array()) {
        for (const Json& member : members) {
            // Keyed by the member's "user_id" and not by the membership's own id, because the
            // draft names its assignee by user.
            if (const auto id = json::readId(json::field(member, "user_id")))
                people.append({StoreMember::displayName(member), *id});
        }
    }
    // Someone who has since left the store is not among the members. Their entry takes the name
    // the task itself carries, or a general "former member" label if it has none.
    const QString formerName = json::text(task, "assignee_name").trimmed();
    fill(m_assignee, people, draft.assigneeUserId ? QVariant(*draft.assigneeUserId) : QVariant(),
         formerName.isEmpty() ? QStringLiteral("عضو پیشین") : formerName);
    // The first entry, "no assignee", holds an invalid value, so it is selected by position
    // instead of relying on a search for that value.
    if (!draft.assigneeUserId)
        m_assignee->setCurrentIndex(0);
    layout->addWidget(labelled(QStringLiteral("مسئول انجام"), m_assignee));

    m_priority = new QComboBox;
    m_priority->setObjectName(QStringLiteral("priorityChoice"));
    QList<std::pair<QString, QVariant>> priorities;
    for (const TodoOption& option : todoPriorities())
        priorities.append({option.label, option.value});
    // The value doubles as the label for a priority that is not among the known ones, so the task
    // keeps it and the user sees it as it is. The status below works the same way.
    fill(m_priority, priorities, draft.priority, draft.priority);
    m_status = new QComboBox;
    m_status->setObjectName(QStringLiteral("statusChoice"));
    QList<std::pair<QString, QVariant>> statuses;
    for (const TodoOption& option : todoStatuses()) {
        // "all" is among the statuses on offer but is left out here, so it cannot be picked as a
        // task's status.
        if (option.value != QLatin1String("all"))
            statuses.append({option.label, option.value});
    }
    fill(m_status, statuses, draft.status, draft.status);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(12);
    pair->addWidget(labelled(QStringLiteral("اولویت"), m_priority), 1);
    pair->addWidget(labelled(QStringLiteral("وضعیت"), m_status), 1);
    layout->addLayout(pair);
    return box;
}

// Reads the fields back into a draft. The choices give the data behind their entries, not the
// labels shown, and the texts are taken as typed; submit trims a copy for its blank test.
TaskDraft TaskDialog::draft() const
{
    TaskDraft d;
    d.title = m_title->text();
    d.description = m_description->toPlainText();
    d.priority = m_priority->currentData().toString();
    d.status = m_status->currentData().toString();
    d.listId = m_list ? idOf(m_list->currentData()) : std::nullopt;
    d.assigneeUserId = idOf(m_assignee->currentData());
    d.dueAt = m_deadline;
    return d;
}

// Changes to the deadline after construction go through here, so that the button's text and the
// clear button stay in step with m_deadline.
void TaskDialog::setDeadline(std::optional<QDateTime> deadline)
{
    m_deadline = std::move(deadline);
    refreshDeadline();
}

void TaskDialog::refreshDeadline()
{
    m_deadlineButton->setText(m_deadline ? QStringLiteral("مهلت: ") + AppFormatters::jalaliLong(m_deadline)
                                         : QStringLiteral("تعیین مهلت انجام (اختیاری)"));
    m_clearDeadline->setVisible(m_deadline.has_value());
}

OwnedTask<> TaskDialog::pickDeadline()
{
    // Read once, so that the suggested day and both bounds count from the same moment. Without a
    // deadline the picker gets tomorrow as its starting value.
    const QDateTime now = QDateTime::currentDateTime();
    const std::optional<QDateTime> picked = co_await showShamsiDatePicker(
        this, m_deadline.value_or(now.addDays(1)), now.addDays(-30), now.addDays(730), QStringLiteral("تعیین مهلت انجام کار"));
    // A picker closed without a choice leaves the deadline as it was; removing it is the clear
    // button's job.
    if (picked)
        setDeadline(picked);
}

namespace {

// A task whose answer was lost: one of its list's tasks of that title that
// holds what was sent and that the page did not list before. Without the
// list as it was (filtered, or another list), a like task made earlier
// cannot be told from it.
QCoro::Task<std::optional<Json>> findTask(ApiClient& api, Json known, Json sent)
{
    // A reference into known, which stays valid across the co_await because known is taken by
    // value and lives in the coroutine's frame.
    const Json& before = json::field(known, "tasks");
    const std::optional<qint64> listed = json::readId(json::field(known, "list_id"));
    // Tasks remembered from list 3 say nothing about a task sent to list 5. If no list id was
    // remembered, the tasks are accepted for comparison whatever list the new one went to.
    if (!before.is_array() || (listed && listed != json::readId(json::field(sent, "todo_list_id"))))
        answer::cannotTell();
    GetOptions options;
    Query query;
    // The list and the title narrow down what the server returns; the exact comparison is still
    // made by isSent below.
    if (const std::optional<qint64> list = json::readId(json::field(sent, "todo_list_id")))
        query.append({QStringLiteral("list_id"), QString::number(*list)});
    query.append({QStringLiteral("q"), json::text(sent, "title")});
    options.query = std::move(query);
    const Json tasks = answer::dataList(co_await api.get(QStringLiteral("/todos/items"), std::move(options)));
    // Title, description, priority, list and assignee must all agree. Status and deadline are not
    // compared.
    const auto isSent = [&](const Json& task) {
        const auto same = [&](const char* key) { return json::wholePart(json::field(task, key)) == json::wholePart(json::field(sent, key)); };
        return answer::sameText(json::field(task, "title"), json::text(sent, "title"))
               && answer::sameText(json::field(task, "description"), json::text(sent, "description"))
               && json::text(task, "priority") == json::text(sent, "priority") && same("todo_list_id") && same("assignee_user_id");
    };
    // An unreadable id counts as 0, so the comparison with the earlier tasks has a value to work
    // with in any case.
    const auto id = [](const Json& task) { return Json(json::readId(json::field(task, "id")).value_or(0)); };
    co_return answer::sighting(answer::newSince(before, tasks, isSent, id)).answer();
}

// A list whose answer was lost: one of that name the lists did not hold before.
QCoro::Task<std::optional<Json>> findList(ApiClient& api, Json before, QString name)
{
    const Json after = answer::dataList(co_await api.get(QStringLiteral("/todos/lists")));
    // Goes by the name alone; the colour is not compared. A list of the same name that was there
    // before is ruled out by the comparison with the earlier lists.
    const auto isSent = [&](const Json& list) { return answer::sameText(json::field(list, "name"), name); };
    const auto id = [](const Json& list) { return Json(json::readId(json::field(list, "id")).value_or(0)); };
    co_return answer::sighting(answer::newSince(before, after, isSent, id)).answer();
}

} // namespace

// Checks the title, then creates or changes the task, and returns true when the save gave a
// result. A blank title ends it before any request is made.
OwnedTask<bool> TaskDialog::submit()
{
    // Taken once, before any waiting: the check, the request and the lookup all work from this one
    // reading of the fields.
    const TaskDraft d = draft();
    const bool blank = d.title.trimmed().isEmpty();
    // The same flag sets and clears the note, so one left from an earlier attempt goes away once
    // the title is filled in.
    m_titleError->setText(blank ? QStringLiteral("عنوان کار را بنویسید.") : QString());
    m_titleError->setVisible(blank);
    if (blank) {
        m_title->setFocus();
        co_return false;
    }
    const QString path = m_id ? QStringLiteral("/todos/items/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(*m_id))) : QString();
    const Json body = taskBody(d);
    // A new task goes out once; an edit is written whole again.
    PageActions::Lookup lookup;
    // The known tasks and the body are copied into findTask's own parameters, so the search does
    // not lean on the lambda's captures while it waits. The ApiClient is held by pointer and must
    // outlive it.
    if (path.isEmpty())
        lookup = [api = &m_session.api(), known = m_knownTasks, body] { return findTask(*api, known, body); };
    const std::optional<Json> saved = co_await m_actions.run(
        {.request = [this, path, body] {
             return path.isEmpty() ? m_session.api().post(QStringLiteral("/todos/items"), body) : m_session.api().patch(path, body);
         },
         .reload = false,
         .onFailure = failureHandler(),
         .lookup = std::move(lookup),
         .writeKey = QStringLiteral("task"),
         .sent = body});
    // No value means the save did not go through, which is reported as false.
    co_return saved.has_value();
}

OwnedTask<> TaskDialog::confirmDelete()
{
    const bool confirmed = co_await confirmInPersian(this, QStringLiteral("deleteTaskDialog"), QStringLiteral("حذف کار"),
                                                     QStringLiteral("آیا از حذف این کار اطمینان دارید؟"), QStringLiteral("حذف"));
    // No delete request is sent from here. The dialog ends with deleteCode, and whoever opened it
    // has to act on that code.
    if (confirmed)
        done(deleteCode);
}

// Anything but an array is replaced by an empty one, so findList has an array to compare with.
TodoListDialog::TodoListDialog(QWidget* parent, SessionState& session, PageActions& pageActions, Json known)
    : AppDialog(parent, QStringLiteral("todoListDialog"), QStringLiteral("لیست جدید"))
    , m_session(session)
    , m_known(known.is_array() ? std::move(known) : Json::array())
    , m_actions(pageActions)
    , m_name(new QLineEdit)
    , m_nameError(ui::errorLabel())
{
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(QStringLiteral("مثال: انبارداری، بازاریابی..."));
    followTypedDirection(m_name);
    m_nameError->setObjectName(QStringLiteral("nameError"));
    auto* nameBox = labelled(QStringLiteral("نام لیست"), m_name);
    nameBox->layout()->addWidget(m_nameError);
    body()->addWidget(nameBox);
    auto* colours = new QHBoxLayout;
    colours->setSpacing(10);
    for (const QString& colour : todoListColours()) {
        auto* dot = new ColourDot(colour, this);
        dot->setObjectName(QStringLiteral("colour_") + colour.mid(1));
        // The colour is captured by value, as the loop's reference is gone by the time of a click.
        connect(dot, &QAbstractButton::clicked, this, [this, colour] { chooseColour(colour); });
        colours->addWidget(dot);
        m_colours << dot;
    }
    colours->addStretch(1);
    body()->addLayout(colours);
    AppDialogActions* actions = addConfirmActions(QStringLiteral("ایجاد"));
    actions->cancelButton()->setText(QStringLiteral("انصراف"));
    finishButtons();
    setSubmit([](AppDialog* dialog) { return static_cast<TodoListDialog*>(dialog)->submit(); });
    // Comes after the dots are made, because it marks one of them. It also gives m_colour its
    // first value, so submit has a colour to send even if no dot is clicked. The list of colours
    // must not be empty.
    chooseColour(todoListColours().first());
    ui::rightToLeftDialog(this);
    m_name->setFocus();
}

TodoListDialog::~TodoListDialog() = default;

void TodoListDialog::chooseColour(const QString& colour)
{
    m_colour = colour;
    const QStringList& all = todoListColours();
    for (int i = 0; i < m_colours.size(); ++i) {
        // A click toggles a checkable button by itself, so clicking the chosen dot would uncheck
        // it. Setting all the dots again here keeps exactly the chosen colour marked.
        m_colours.at(i)->setChecked(all.at(i) == colour);
        m_colours.at(i)->update();
    }
}

OwnedTask<bool> TodoListDialog::submit()
{
    // The trimmed name is used throughout: for the blank test, in the request and for finding the
    // list again if the answer is lost.
    const QString name = m_name->text().trimmed();
    m_nameError->setText(name.isEmpty() ? QStringLiteral("نام لیست را بنویسید.") : QString());
    m_nameError->setVisible(name.isEmpty());
    if (name.isEmpty()) {
        m_name->setFocus();
        co_return false;
    }
    const Json body{{"name", json::toStd(name)}, {"color", json::toStd(m_colour)}};
    const std::optional<Json> reply =
        co_await m_actions.run({.request = [this, body] { return m_session.api().post(QStringLiteral("/todos/lists"), body); },
                                 .reload = false,
                                 .onFailure = failureHandler(),
                                 .lookup = [api = &m_session.api(), before = m_known, name] { return findList(*api, before, name); },
                                 .writeKey = QStringLiteral("list"),
                                 .sent = body});
    if (!reply)
        co_return false;
    const Json& data = json::field(*reply, "data");
    // The list has been created by this point, so a reply without a readable id still counts as
    // success; m_created then simply holds no id from it.
    if (data.is_object())
        m_created = json::readId(json::field(data, "id"));
    co_return true;
}

} // namespace orvanta::todos
