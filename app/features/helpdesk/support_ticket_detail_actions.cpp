// What staff do on a ticket: reply or note, status, take over, assign, a
// follow-up task and FAQ answers.
#include "features/helpdesk/support_ticket_detail_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/session/session_state.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/page_actions.h"
#include "features/helpdesk/helpdesk_labels.h"
#include "features/helpdesk/ticket_sheets.h"
#include "features/helpdesk/ticket_task_dialog.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <optional>
#include <vector>

namespace orvanta::helpdesk {

namespace {

Json listOf(const Json& answer)
{
    const Json& data = json::field(answer, "data");
    return data.is_array() ? data : Json::array();
}

// A reply or note whose answer was lost, in the thread read again: among the
// messages added after those the page showed, one of the staff's own side
// (a note when a note was sent) with this text. When several could be it,
// the one named as the signed-in member's.
QCoro::Task<std::optional<Json>> findReply(ApiClient& api, QString path, QString text, bool internal, Json known, QString me)
{
    const Json ticket = answer::dataObject(co_await api.get(path));
    const auto same = [](const Json& a, const Json& b) {
        return json::text(a, "author_type") == json::text(b, "author_type") && json::text(a, "direction") == json::text(b, "direction")
               && json::text(a, "body") == json::text(b, "body");
    };
    const std::optional<std::vector<Json>> added = answer::appendedAfter(json::field(ticket, "messages"), known, same);
    if (!added)
        answer::cannotTell();
    const helpdesk::MessageKind kind = internal ? helpdesk::MessageKind::note : helpdesk::MessageKind::staff;
    std::vector<Json> candidates;
    for (const Json& message : *added) {
        if (helpdesk::messageKind(message) == kind && json::text(message, "body").trimmed() == text)
            candidates.push_back(message);
    }
    co_return answer::sighting(candidates, [me](const Json& message) {
        const QString name = json::text(message, "user_name").trimmed();
        if (name.isEmpty() || me.isEmpty())
            return answer::Author::unnamed;
        return name == me ? answer::Author::ours : answer::Author::other;
    }).answer();
}

} // namespace

OwnedTask<> SupportTicketDetailPage::sendReply(std::optional<QString> overrideStatus)
{
    const QString text = m_reply->toPlainText().trimmed();
    // Not beside another action on the ticket.
    if (text.isEmpty() || actions().isBusy())
        co_return;
    Json body{{"body", json::toStd(text)}, {"is_internal", m_internal}};
    if (overrideStatus)
        body["status"] = json::toStd(*overrideStatus);
    // What was typed and the mode stay for another try when it is refused.
    // One whose answer was lost is looked for in the thread, never sent twice.
    const bool sent = co_await m_draft->save(
        {.request = [this, body](const Json&) { return m_session.api().post(path(QStringLiteral("/messages")), body); },
         .quiet = true,
         .reload = true,
         .lookup = [api = &m_session.api(), path = path(), text, internal = m_internal, known = json::field(m_ticket, "messages"),
                    me = json::text(m_session.user(), "name").trimmed()] { return findReply(*api, path, text, internal, known, me); }});
    if (!sent)
        co_return;
    m_reply->clear();
    m_draft->setLoaded({{"body", ""}});
    setInternal(false);
    if (overrideStatus == QStringLiteral("closed"))
        showSnack(QStringLiteral("پاسخ ارسال و تیکت بسته شد"));
}

OwnedTask<> SupportTicketDetailPage::setStatus(QString status)
{
    co_await actions().run({.request = [this, status] {
        return m_session.api().patch(path(), Json{{"status", json::toStd(status)}});
    }});
}

OwnedTask<> SupportTicketDetailPage::claim()
{
    co_await actions().run({.request = [this] { return m_session.api().post(path(QStringLiteral("/claim")), Json::object()); },
                            .successText = QStringLiteral("تیکت با موفقیت برعهده شما قرار گرفت")});
}

OwnedTask<> SupportTicketDetailPage::assign()
{
    Json members;
    {
        const BusyScope busy = actions().hold();
        if (!busy)
            co_return;
        try {
            members = listOf(co_await m_session.api().get(QStringLiteral("/stores/current/members")));
        } catch (const ApiException& e) {
            showSnack(e.message());
            co_return;
        }
    }
    const std::optional<AssigneeChoice> choice = co_await assigneePicker(this, std::move(members));
    if (!choice)
        co_return;
    const Json chosen = choice->userId ? Json(*choice->userId) : Json(nullptr);
    co_await actions().run({.request = [this, chosen] {
        return m_session.api().post(path(QStringLiteral("/assign")), Json{{"assignee_user_id", chosen}});
    }});
}

OwnedTask<> SupportTicketDetailPage::createTodo()
{
    int result = QDialog::Rejected;
    bool outcomeUnknown = false;
    {
        const BusyScope busy = actions().hold();
        if (!busy)
            co_return;
        ScopedDialog<TicketTaskDialog> dialog(new TicketTaskDialog(this, m_session, path(QString()), m_ticket, helpdesk::taskTitle(m_ticket, m_id),
                                                                   json::text(m_ticket, "subject"), actions(), busy));
        result = co_await dialog.exec();
        outcomeUnknown = dialog->outcomeUnknown();
    }
    if (result != QDialog::Accepted) {
        // The task may have been made: the ticket shows whether.
        if (outcomeUnknown)
            co_await load(LoadMode::quiet);
        co_return;
    }
    co_await load(LoadMode::quiet);
    showSnack(QStringLiteral("کار با موفقیت در لیست پشتیبانی ساخته شد"));
}

OwnedTask<> SupportTicketDetailPage::insertFaqAnswer()
{
    Json categories;
    {
        const BusyScope busy = actions().hold();
        if (!busy)
            co_return;
        try {
            categories = listOf(co_await m_session.api().get(QStringLiteral("/faq")));
        } catch (const ApiException& e) {
            showSnack(e.message());
            co_return;
        }
    }
    const std::optional<QString> answer = co_await faqPicker(this, std::move(categories));
    if (!answer)
        co_return;
    m_reply->setPlainText(helpdesk::withAnswer(m_reply->toPlainText(), *answer));
    m_reply->moveCursor(QTextCursor::End);
    m_reply->setFocus();
}

} // namespace orvanta::helpdesk
