#pragma once

#include "core/widgets/app_page.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orvanta {
class EditSession;
class PagePoll;
class ProgressRing;
class RecordListView;
class SessionState;
} // namespace orvanta

namespace orvanta::support {

class MessageBubbleDelegate;

// One ticket to the operator: its messages top to bottom and, until it is
// closed, a reply box. The operator's answers show while it is open (a poll,
// or the app bar's refresh).
class PlatformTicketDetailPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlatformTicketDetailPage)

public:
    PlatformTicketDetailPage(SessionState& session, qint64 ticketId, QWidget* parent = nullptr);
    ~PlatformTicketDetailPage() override;

    qint64 ticketId() const { return m_id; }
    const Json& ticket() const { return m_ticket; }
    bool isSending() const;
    bool isClosed() const;

    OwnedTask<> sendReply();

    QLabel* headerChip() const { return m_chip; }
    RecordListView* messages() const { return m_messages; }
    MessageBubbleDelegate* bubbles() const { return m_bubbles; }
    QWidget* replyBar() const { return m_replyBar; }
    QLabel* closedNote() const { return m_closed; }
    QPlainTextEdit* replyField() const { return m_reply; }
    QPushButton* sendButton() const { return m_send; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    QString path(const QString& suffix = {}) const;
    void refreshSending(bool sending);
    void fitReplyHeight();
    OwnedTask<> poll(quint64 mark);

    SessionState& m_session;
    qint64 m_id;
    Json m_ticket = Json::object();
    // The reply being written: leaving asks before it is lost.
    EditSession* m_draft = nullptr;
    QLabel* m_chip;
    RecordListView* m_messages;
    MessageBubbleDelegate* m_bubbles;
    QWidget* m_bottom;
    QWidget* m_replyBar;
    QLabel* m_closed;
    QPlainTextEdit* m_reply;
    QPushButton* m_send;
    ProgressRing* m_ring;
    PagePoll* m_poll = nullptr;
};

} // namespace orvanta::support
