/*
 * Collects a title and a description and posts them as a new task under a ticket. The constructor
 * builds the form and registers submit(), which checks the title and then runs the write through
 * the page's PageActions. If the answer is lost, findTask reads the ticket again and compares its
 * tasks with those known when the dialog was built. The page's actions, its busy scope and the
 * session are held by reference and must outlive the dialog.
 */
#include "features/helpdesk/ticket_task_dialog.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/session/session_state.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"

#include <QLabel>
#include <QLineEdit>
#include "core/widgets/page_actions.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <optional>

namespace orvanta::helpdesk {

// The tasks are copied out of the ticket here, as the state from before the write. The fields are
// created without a parent and get one when they are added to the body's layout.
TicketTaskDialog::TicketTaskDialog(QWidget* parent, SessionState& session, QString ticketPath, const Json& ticket, const QString& title,
                                   const QString& description, PageActions& actions, const BusyScope& held)
    : AppDialog(parent, QStringLiteral("ticketTaskDialog"), QStringLiteral("ایجاد کار مرتبط با تیکت"))
    , m_session(session)
    , m_actions(actions)
    , m_held(held)
    , m_path(std::move(ticketPath))
    , m_known(json::field(ticket, "todos"))
    , m_title(new QLineEdit(title))
    , m_description(new QPlainTextEdit(description))
    , m_titleError(ui::errorLabel())
{
    ui::rightToLeftDialog(this);
    m_title->setObjectName(QStringLiteral("taskTitle"));
    followTypedDirection(m_title);
    m_description->setObjectName(QStringLiteral("taskDescription"));
    // Tab moves on to the next control and is not typed into the description.
    m_description->setTabChangesFocus(true);
    followTypedDirection(m_description);
    // Room for about two lines, with 24 for the margins: a line spacing of 20 gives a maximum of
    // 64. Longer text scrolls.
    m_description->setMaximumHeight(2 * m_description->fontMetrics().lineSpacing() + 24);
    body()->addWidget(ui::faLabel(QStringLiteral("عنوان کار"), ui::TextStyle::labelLarge, this));
    body()->addWidget(m_title);
    body()->addWidget(m_titleError);
    body()->addWidget(ui::faLabel(QStringLiteral("توضیحات"), ui::TextStyle::labelLarge, this));
    body()->addWidget(m_description);
    addConfirmActions(QStringLiteral("ایجاد کار"));
    finishButtons();
    // The base class hands back a plain AppDialog, and the cast holds because the function is
    // registered on this very object.
    setSubmit([](AppDialog* dialog) { return static_cast<TicketTaskDialog*>(dialog)->submit(); });
    m_title->setFocus();
}

TicketTaskDialog::~TicketTaskDialog() = default;

namespace {

// A task whose answer was lost: the ticket's tasks name only their titles,
// so it is one of the title sent that the ticket did not hold before.
QCoro::Task<std::optional<Json>> findTask(ApiClient& api, QString ticketPath, Json before, QString title)
{
    const Json ticket = answer::dataObject(co_await api.get(ticketPath));
    const Json& after = json::field(ticket, "todos");
    const auto isSent = [&](const Json& task) { return answer::sameText(json::field(task, "title"), title); };
    const auto key = [](const Json& task) { return json::field(task, "title"); };
    co_return answer::sighting(answer::newSince(before.is_array() ? before : Json::array(), after.is_array() ? after : Json::array(), isSent, key))
        .answer();
}

} // namespace

// Gives true once there is a task to show for the write, and false for an empty title or a write
// that yielded none. A title of spaces counts as empty, since it is trimmed first; the description
// may be empty.
OwnedTask<bool> TicketTaskDialog::submit()
{
    const QString title = m_title->text().trimmed();
    // An emptied title is caught here, with the dialog still open.
    m_titleError->setText(title.isEmpty() ? QStringLiteral("عنوان کار را وارد کنید.") : QString());
    m_titleError->setVisible(title.isEmpty());
    if (title.isEmpty()) {
        m_title->setFocus();
        co_return false;
    }
    const Json body{{"title", json::toStd(title)}, {"description", json::toStd(m_description->toPlainText().trimmed())}};
    const std::optional<Json> made = co_await m_actions.run(
        {.request = [api = &m_session.api(), path = m_path + QStringLiteral("/todos"), body] { return api->post(path, body); },
         .reload = false,
         .onFailure = failureHandler(),
         .lookup = [api = &m_session.api(), path = m_path, before = m_known, title] { return findTask(*api, path, before, title); },
         .writeKey = QStringLiteral("ticketTask"),
         .sent = body},
        m_held);
    co_return made.has_value();
}

} // namespace orvanta::helpdesk
