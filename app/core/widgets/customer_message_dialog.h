#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"

#include <QCoroTask>
#include <QByteArray>
#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvanta {

class TelegramTextView;

// What the composer hands back: the message in the Telegram HTML subset and
// an optional photo (JPEG).
struct CustomerMessageDraft
{
    QString body;
    std::optional<QByteArray> photoBytes;
    std::optional<QString> photoName;

    bool hasContent() const { return !body.trimmed().isEmpty() || photoBytes.has_value(); }
    // What a send of it carries, to tell it from another draft: the text and
    // the photo (by its name and content).
    Json sentValues() const;
};

// The link dialog of the composer: link text and address; "درج" takes only
// http, https and tg addresses.
class TelegramLinkDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TelegramLinkDialog)

public:
    TelegramLinkDialog(const QString& initialText, QWidget* parent = nullptr);

    QLineEdit* textField() const { return m_text; }
    QLineEdit* addressField() const { return m_address; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* insertButton() const { return m_insert; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The link as it goes into the message; "" until "درج" succeeded.
    const QString& link() const { return m_link; }

private:
    void tryInsert();

    QLineEdit* m_text;
    QLineEdit* m_address;
    QLabel* m_error;
    QPushButton* m_insert;
    QPushButton* m_cancel;
    QString m_link;
};

// Composes a message to a customer: formatting toolbar, text, optional photo
// and a live preview. It sends nothing itself.
class CustomerMessageDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerMessageDialog)

public:
    static constexpr int textLimit = 3500;
    static constexpr int captionLimit = 1024;

    explicit CustomerMessageDialog(QWidget* parent = nullptr);

    // Wraps the selection (or the cursor) in the two tags.
    void wrap(const QString& open, const QString& close);
    // Asks for a link and puts it in place of the selection.
    OwnedTask<> insertLink();
    // Lets the user choose a photo through the file selector.
    OwnedTask<> pickImage();
    void setPhoto(std::optional<QByteArray> bytes);
    // Puts a message back to be sent again (its text and photo).
    void setDraft(const CustomerMessageDraft& draft);
    void submit();

    // The body as it would be sent now.
    QString finalBody() const;
    int limit() const { return m_photo ? captionLimit : textLimit; }
    const std::optional<CustomerMessageDraft>& draft() const { return m_draft; }
    const std::optional<QByteArray>& photoBytes() const { return m_photo; }
    bool isPicking() const { return m_picking; }

    QPlainTextEdit* field() const { return m_field; }
    QToolButton* boldButton() const { return m_bold; }
    QToolButton* italicButton() const { return m_italic; }
    QToolButton* underlineButton() const { return m_underline; }
    QToolButton* strikeButton() const { return m_strike; }
    QToolButton* codeButton() const { return m_code; }
    QToolButton* linkButton() const { return m_link; }
    QToolButton* photoButton() const { return m_photoButton; }
    QToolButton* removePhotoButton() const { return m_removePhoto; }
    QLabel* counterLabel() const { return m_counter; }
    QLabel* previewPlaceholder() const { return m_previewEmpty; }
    TelegramTextView* preview() const { return m_preview; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QToolButton* toolButton(const QString& icon, const QString& tooltip);
    void refresh();

    QPlainTextEdit* m_field;
    QToolButton* m_bold;
    QToolButton* m_italic;
    QToolButton* m_underline;
    QToolButton* m_strike;
    QToolButton* m_code;
    QToolButton* m_link;
    QToolButton* m_photoButton;
    QToolButton* m_removePhoto;
    QLabel* m_counter;
    QLabel* m_previewEmpty;
    TelegramTextView* m_preview;
    QPushButton* m_send;
    QPushButton* m_cancel;
    std::optional<QByteArray> m_photo;
    std::optional<CustomerMessageDraft> m_draft;
    bool m_picking = false;
};

// Opens the composer over the context's window (holding `initial`, a
// message still to be sent, when given); completes with the draft when the
// user sends, nothing when the user cancels.
QCoro::Task<std::optional<CustomerMessageDraft>> showCustomerMessageDialog(QWidget* context,
                                                                           std::optional<CustomerMessageDraft> initial = std::nullopt);

} // namespace orvanta
