#pragma once

#include "core/inbox/inbox_settings.h"
#include "core/widgets/app_dialog.h"

#include "core/async/owned_task.h"
#include <QList>

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvanta {

class SessionState;

// The store's canned replies of the Instagram inbox (the chat's composer and
// the comments page use them), one card each (button label and message
// text), saved whole. A card with only one of the two filled is marked and
// nothing is sent until it is completed or emptied; empty cards drop.
class QuickRepliesDialog final : public AppDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickRepliesDialog)

public:
    static constexpr int maxCards = 20;

    QuickRepliesDialog(SessionState& session, const QList<InboxQuickReply>& replies, QWidget* parent);

    int cardCount() const { return int(m_drafts.size()); }
    QLineEdit* labelField(int card) const { return m_drafts[card].label; }
    QPlainTextEdit* bodyField(int card) const { return m_drafts[card].body; }
    QPushButton* removeButton(int card) const { return m_drafts[card].remove; }
    QWidget* card(int index) const { return m_drafts[index].card; }
    QPushButton* addCardButton() const { return m_add; }
    // What the last successful save sent.
    const QList<InboxQuickReply>& saved() const { return m_saved; }

    void addCard(const InboxQuickReply& reply = {});
    void removeCard(int index);
    // The complete replies, trimmed, in card order; none when a card is half filled (it is marked).
    std::optional<QList<InboxQuickReply>> kept();
    // Not while the save runs: its answer decides.
    void reject() override;

private:
    struct Draft
    {
        QString id;
        QWidget* card = nullptr;
        QLabel* number = nullptr;
        QLineEdit* label = nullptr;
        QPlainTextEdit* body = nullptr;
        QLabel* error = nullptr;
        QPushButton* remove = nullptr;
    };
    void renumber();
    OwnedTask<bool> save();

    SessionState& m_session;
    QList<Draft> m_drafts;
    QVBoxLayout* m_cards;
    QPushButton* m_add;
    QList<InboxQuickReply> m_saved;
};

// A new reply's id: "qr_" and the time in milliseconds.
QString newQuickReplyId();

// Opens the editor; the list as saved, or none when it is closed otherwise.
OwnedTask<std::optional<QList<InboxQuickReply>>> showInboxQuickRepliesSheet(QWidget* context, QList<InboxQuickReply> quickReplies,
                                                                             SessionState& session);

} // namespace orvanta
