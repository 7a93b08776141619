/*
 * Asks for a subject and a first message and posts them as a new ticket. Submitting checks both
 * fields, then hands PageActions the request together with a lookup that can find the ticket if
 * the answer is lost. That lookup compares the list read again with the tickets known before, so
 * the list given by the opener must date from before the post. A successful reply ends the submit
 * and leaves the new id, if readable, for the opener.
 */
#include "features/support/new_ticket_dialog.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/session/session_state.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/text_direction.h"

#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <vector>

namespace orvanta::support {

namespace {

const QString requiredText = QStringLiteral("موضوع و متن الزامی است");

// A ticket whose answer was lost: one of the subject sent that the list did
// not hold before, whose first message is the text sent (the list names no
// message, so each such ticket is read).
QCoro::Task<std::optional<Json>> findTicket(ApiClient& api, Json before, Json sent)
{
    const Json after = answer::dataList(co_await api.get(QStringLiteral("/platform/tickets")));
    // The subject narrows the new tickets first, since each one left costs a request of its own
    // for its messages.
    const auto isSent = [&](const Json& ticket) { return answer::sameText(json::field(ticket, "subject"), json::text(sent, "subject")); };
    // A ticket without a readable id is compared as 0; if it is among those to check, the loop
    // stops at it.
    const auto id = [](const Json& ticket) { return Json(json::readId(json::field(ticket, "id")).value_or(0)); };
    std::vector<Json> made;
    for (const Json& ticket : answer::newSince(before, after, isSent, id)) {
        const std::optional<qint64> ticketId = json::readId(json::field(ticket, "id"));
        // The call must not return: the id is dereferenced right after it.
        if (!ticketId)
            answer::cannotTell();
        const Json detail = answer::dataObject(co_await api.get(QStringLiteral("/platform/tickets/") + QString::number(*ticketId)));
        const Json& messages = json::field(detail, "messages");
        // The emptiness test has to stand before front(), which needs at least one message. A
        // later message with the same text does not make a match.
        if (messages.is_array() && !messages.empty() && answer::sameText(json::field(messages.front(), "body"), json::text(sent, "body")))
            made.push_back(ticket);
    }
    co_return answer::sighting(made).answer();
}

} // namespace

// Without the opener's actions the dialog makes its own as a child, and they are destroyed with
// it.
NewTicketDialog::NewTicketDialog(QWidget* parent, SessionState& session, PageActions* actions, Json known)
    : AppDialog(parent, QStringLiteral("newTicketDialog"), QStringLiteral("تیکت جدید"))
    , m_session(session)
    , m_actions(actions ? actions : new PageActions(this))
    , m_known(std::move(known))
    , m_subject(new QLineEdit)
    , m_body(new QPlainTextEdit)
    , m_subjectError(ui::errorLabel())
    , m_bodyError(ui::errorLabel())
{
    ui::rightToLeftDialog(this);
    m_subject->setObjectName(QStringLiteral("subjectField"));
    followTypedDirection(m_subject);
    m_body->setObjectName(QStringLiteral("bodyField"));
    // Tab moves to the next control instead of being typed into the message.
    m_body->setTabChangesFocus(true);
    followTypedDirection(m_body);
    // Three to six lines plus 24 pixels: with a line spacing of 20 the field stands between 84 and
    // 144 high.
    const int line = m_body->fontMetrics().lineSpacing();
    m_body->setMinimumHeight(3 * line + 24);
    m_body->setMaximumHeight(6 * line + 24);
    body()->addWidget(ui::faLabel(QStringLiteral("موضوع"), ui::TextStyle::labelLarge, this));
    body()->addWidget(m_subject);
    body()->addWidget(m_subjectError);
    body()->addWidget(ui::faLabel(QStringLiteral("متن پیام"), ui::TextStyle::labelLarge, this));
    body()->addWidget(m_body);
    body()->addWidget(m_bodyError);
    // Enter in the subject goes on to the message; the dialog must not hear
    // it too and submit a ticket with no message yet.
    m_subject->installEventFilter(this);
    // Persian in either language, the cancel button too.
    addConfirmActions(QStringLiteral("ثبت"))->cancelButton()->setText(QStringLiteral("انصراف"));
    finishButtons();
    // The cast holds because the callback is set on this very dialog.
    setSubmit([](AppDialog* dialog) { return static_cast<NewTicketDialog*>(dialog)->submit(); });
    m_subject->setFocus();
}

NewTicketDialog::~NewTicketDialog() = default;

bool NewTicketDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_subject && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_body->setFocus(Qt::TabFocusReason);
            // Returning true consumes the key, for the main Enter as well as the keypad's.
            return true;
        }
    }
    return AppDialog::eventFilter(watched, event);
}

// Checks the trimmed texts, then waits for the write. False means that no ticket is confirmed,
// either because a field was empty or because the actions gave no reply.
OwnedTask<bool> NewTicketDialog::submit()
{
    const QString subject = m_subject->text().trimmed();
    const QString text = m_body->toPlainText().trimmed();
    // Both errors are set anew on every try, so one from an earlier try disappears once its field
    // is filled.
    m_subjectError->setText(subject.isEmpty() ? requiredText : QString());
    m_subjectError->setVisible(subject.isEmpty());
    m_bodyError->setText(text.isEmpty() ? requiredText : QString());
    m_bodyError->setVisible(text.isEmpty());
    if (subject.isEmpty() || text.isEmpty()) {
        (subject.isEmpty() ? static_cast<QWidget*>(m_subject) : m_body)->setFocus();
        co_return false;
    }
    const Json body{{"subject", json::toStd(subject)}, {"body", json::toStd(text)}};
    // The lookup holds copies of the known list and the body, and the address of the API client,
    // but not the dialog. It can therefore work without the dialog's fields, and it compares with
    // what was sent even if they have changed since.
    const std::optional<Json> reply =
        co_await m_actions->run({.request = [this, body] { return m_session.api().post(QStringLiteral("/platform/tickets"), body); },
                                 .reload = false,
                                 .onFailure = failureHandler(),
                                 .lookup = [api = &m_session.api(), before = m_known, body] { return findTicket(*api, before, body); },
                                 .writeKey = QStringLiteral("ticket"),
                                 .sent = body});
    if (!reply)
        co_return false;
    // A reply without a readable id still counts as success; createdId() is then empty.
    m_created = json::readId(json::field(json::field(*reply, "data"), "id"));
    co_return true;
}

} // namespace orvanta::support
