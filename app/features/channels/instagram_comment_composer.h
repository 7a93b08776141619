#pragma once

#include "core/async/owned_task.h"
#include "core/inbox/inbox_settings.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvanta {
class PageActions;
} // namespace orvanta

namespace orvanta::channels {

// The reply to one comment: its text, how it goes out (publicly under the
// comment, as a private message to its author, or both), the inbox's canned
// replies and an AI draft; it asks before it sends.
class InstagramCommentComposer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramCommentComposer)

public:
    struct Callbacks
    {
        // Sends the reply; whether it went out.
        std::function<QCoro::Task<bool>(QString message, QString mode)> onSend;
        std::function<QCoro::Task<std::optional<QString>>(QString mode)> onSuggestAi;
        std::function<QCoro::Task<>()> onEditQuickReplies;
        std::function<void()> onCancel;
    };

    static constexpr int maxLength = 2000;
    // Narrower than this the mode is chosen with chips.
    static constexpr int segmentedMinWidth = 420;

    InstagramCommentComposer(QString authorLabel, QString commentText, QList<InboxQuickReply> quickReplies, Callbacks callbacks,
                             bool inlineForm, QWidget* parent = nullptr);
    ~InstagramCommentComposer() override;

    QString mode() const { return m_mode; }
    void setMode(const QString& mode);
    bool usesSegments() const;
    PageActions& actions() const { return *m_actions; }

    QPlainTextEdit* field() const { return m_field; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* aiButton() const { return m_ai; }
    QToolButton* closeButton() const { return m_close; }
    QWidget* segments() const { return m_segments; }
    QWidget* chips() const { return m_chips; }
    QList<QPushButton*> quickReplyChips() const { return m_replyChips; }
    QPushButton* cannedRepliesChip() const { return m_canned; }

    // Offers these canned replies; the text and the mode stay as they are.
    void setQuickReplies(const QList<InboxQuickReply>& quickReplies);

    OwnedTask<> submit();
    OwnedTask<> suggestAi();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void tell(const QString& text);

    QString m_mode = QStringLiteral("public");
    Callbacks m_callbacks;
    PageActions* m_actions;
    QToolButton* m_close;
    QWidget* m_segments;
    QWidget* m_chips;
    QList<QPushButton*> m_modeButtons;
    QPushButton* m_canned;
    QHBoxLayout* m_replyRow;
    QList<QPushButton*> m_replyChips;
    QPlainTextEdit* m_field;
    QLabel* m_counter;
    QPushButton* m_ai;
    QPushButton* m_send;
};

} // namespace orvanta::channels
