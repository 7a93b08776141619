#pragma once

#include "core/media/picked_instagram_media.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvanta {
class ProgressRing;
}

namespace orvanta::inbox {

// The reply box at the foot of a chat: the picked media waiting to be sent
// (its thumbnail, what it is and a button that drops it), then the attach
// and assistant buttons, the text (the media's caption while media waits)
// and the send button. Enter sends; Shift+Enter breaks the line.
class ChatComposer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChatComposer)

public:
    explicit ChatComposer(QWidget* parent = nullptr);

    QString text() const;
    // Text set by the program (a failed send's, restored).
    void setText(const QString& text);
    void clearText();
    // The assistant's draft in place of what was typed, undoable with Ctrl+Z.
    void replaceText(const QString& text);

    void setPendingMedia(const std::optional<PickedInstagramMedia>& media);
    // Whether the customer can be answered and whether the chat is busy
    // writing: the row's controls follow both, the strip's button only the second.
    void setControls(bool canReply, bool busy);
    // The spinners of the button whose work runs.
    void setSending(bool sending);
    void setPicking(bool picking);
    void setDrafting(bool drafting);

    QPlainTextEdit* field() const { return m_field; }
    QToolButton* attachButton() const { return m_attach; }
    QToolButton* draftButton() const { return m_draft; }
    QPushButton* sendButton() const { return m_send; }
    QWidget* mediaStrip() const { return m_strip; }
    QLabel* mediaText() const { return m_stripText; }
    QLabel* mediaThumbnail() const { return m_thumbnail; }
    QToolButton* clearMediaButton() const { return m_clearMedia; }

    // The strip's text of a kind of media ("Photo ready to send" …).
    static QString readyText(const QString& type);

signals:
    void sendRequested();
    void attachRequested();
    void draftRequested();
    void clearMediaRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();
    void placeholder();

    QWidget* m_strip;
    QLabel* m_thumbnail;
    QLabel* m_stripText;
    QToolButton* m_clearMedia;
    QToolButton* m_attach;
    QToolButton* m_draft;
    QPlainTextEdit* m_field;
    QPushButton* m_send;
    ProgressRing* m_sendRing;
    ProgressRing* m_attachRing;
    ProgressRing* m_draftRing;
    bool m_hasMedia = false;
};

} // namespace orvanta::inbox
