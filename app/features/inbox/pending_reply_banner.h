#pragma once

#include "core/json.h"

#include <QFrame>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orvanta::inbox {

// A reply the smart assistant wrote and holds until staff approve it: its
// text, editable, and "Reject", "Edit & send" and "Send".
class PendingReplyBanner final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PendingReplyBanner)

public:
    explicit PendingReplyBanner(QWidget* parent = nullptr);

    // Shows the reply (null hides the banner). The same reply loaded again
    // keeps what staff typed over it; another one shows its own draft.
    void setReply(const Json& reply);
    const Json& reply() const { return m_reply; }
    std::optional<qint64> replyId() const;
    QString text() const;
    void setBusy(bool busy);

    QLabel* titleLabel() const { return m_title; }
    QPlainTextEdit* field() const { return m_field; }
    QPushButton* rejectButton() const { return m_reject; }
    QPushButton* editSendButton() const { return m_editSend; }
    QPushButton* sendButton() const { return m_send; }

signals:
    void rejectRequested();
    void editSendRequested();
    void sendRequested();

private:
    void fitHeight();

    Json m_reply;
    QLabel* m_title;
    QPlainTextEdit* m_field;
    QPushButton* m_reject;
    QPushButton* m_editSend;
    QPushButton* m_send;
};

} // namespace orvanta::inbox
