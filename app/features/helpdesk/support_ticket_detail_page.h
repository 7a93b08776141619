/*
 * Declares the page that shows and handles one ticket. Data goes one way: load puts the server's
 * answer in m_ticket and render copies it into the widgets, so an action changes the ticket on the
 * server rather than editing m_ticket. The actions are public coroutines, so buttons and tests
 * start them alike, and the getters expose the widgets they act on.
 */
#pragma once

#include "core/widgets/app_page.h"

#include <QList>

#include <optional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvanta {
class ProgressRing;
class RecordListView;
class EditSession;
class SessionState;
} // namespace orvanta

namespace orvanta::helpdesk {

class TicketThreadDelegate;
struct AssigneeChoice;

// One customer ticket: its header, the thread of the customer's messages,
// staff replies and internal notes, and a reply box that answers or notes,
// optionally closing the ticket. Staff take it over, assign it, change its
// status, add a follow-up task and insert FAQ answers from here.
class SupportTicketDetailPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupportTicketDetailPage)

public:
    SupportTicketDetailPage(SessionState& session, qint64 ticketId, QWidget* parent = nullptr);
    ~SupportTicketDetailPage() override;

    qint64 ticketId() const { return m_id; }
    // An empty object until the first load succeeds. The reference stays good while the page
    // lives, but each load replaces what it holds.
    const Json& ticket() const { return m_ticket; }
    bool isInternal() const { return m_internal; }
    bool isSending() const;
    void setInternal(bool internal);

    // Does nothing for blank text or while another action runs. Without a status the request
    // leaves the ticket's status out.
    OwnedTask<> sendReply(std::optional<QString> overrideStatus = std::nullopt);
    OwnedTask<> setStatus(QString status);
    OwnedTask<> claim();
    // Picking a choice without a user id sends a null assignee; closing the picker sends nothing.
    OwnedTask<> assign();
    OwnedTask<> createTodo();
    // Only changes the text in the reply field; sending stays a separate step.
    OwnedTask<> insertFaqAnswer();
    // Seams for tests: what the sheets would answer.
    std::function<QCoro::Task<std::optional<AssigneeChoice>>(QWidget*, Json)> assigneePicker;
    // Gets the fetched categories; no value means nothing was picked and the field stays as it is.
    std::function<QCoro::Task<std::optional<QString>>(QWidget*, Json)> faqPicker;

    QLabel* subjectLabel() const { return m_subject; }
    QFrame* channelTag() const { return m_channelTag; }
    QLabel* channelLabel() const { return m_channel; }
    QLabel* customerLabel() const { return m_customer; }
    QPushButton* phoneButton() const { return m_phone; }
    QLabel* assigneeLabel() const { return m_assignee; }
    QWidget* taskRow() const { return m_taskRow; }
    QList<QLabel*> taskChips() const { return m_taskChips; }
    RecordListView* thread() const { return m_thread; }
    QPushButton* replyModeChip() const { return m_replyMode; }
    QPushButton* noteModeChip() const { return m_noteMode; }
    QPlainTextEdit* replyField() const { return m_reply; }
    QPushButton* sendButton() const { return m_send; }
    QToolButton* statusButton() const { return m_statusButton; }
    QMenu* statusMenu() const { return m_statusMenu; }
    QToolButton* claimButton() const { return m_claim; }
    QToolButton* assignButton() const { return m_assign; }
    QToolButton* todoButton() const { return m_todo; }
    QPushButton* faqButton() const { return m_faq; }
    QToolButton* sendOptionsButton() const { return m_options; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    QWidget* buildHeader();
    QWidget* buildReplyArea();
    void buildAppBarActions();
    void refreshMode();
    void refreshSending();
    void fitReplyHeight();
    OwnedTask<> callCustomer();
    QString path(const QString& suffix = {}) const;

    // Held by reference, so the session must outlive the page.
    SessionState& m_session;
    qint64 m_id;
    Json m_ticket = Json::object();
    // True while the text is to be stored as a note for colleagues, false while it goes to the
    // customer.
    bool m_internal = false;
    // The reply or note being written: leaving asks before it is lost.
    EditSession* m_draft = nullptr;
    // The pointers from here on have no starting value: the constructor's build steps set them,
    // and nothing may read them earlier.
    QLabel* m_subject;
    QFrame* m_channelTag;
    QLabel* m_channel;
    QWidget* m_customerBox;
    QLabel* m_customer;
    QPushButton* m_phone;
    QLabel* m_assignee;
    QWidget* m_taskRow;
    QHBoxLayout* m_tasks;
    // The chips of the last render only; the next one deletes them and fills the list again.
    QList<QLabel*> m_taskChips;
    RecordListView* m_thread;
    TicketThreadDelegate* m_bubbles;
    QWidget* m_replyArea;
    QPushButton* m_replyMode;
    QPushButton* m_noteMode;
    QPushButton* m_faq;
    QPlainTextEdit* m_reply;
    QToolButton* m_options;
    QPushButton* m_send;
    ProgressRing* m_ring;
    QToolButton* m_claim;
    QToolButton* m_assign;
    QToolButton* m_statusButton;
    QMenu* m_statusMenu;
    QToolButton* m_todo;
};

} // namespace orvanta::helpdesk
