#pragma once

#include "core/json.h"
#include "core/widgets/app_dialog.h"

#include <QCoroTask>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvanta {
class PageActions;
class SessionState;
} // namespace orvanta

namespace orvanta::team {

// Copies a text that is not blank and tells "<label> کپی شد"; a blank text does nothing.
void copyText(QWidget* context, const QString& text, const QString& label);
// Opens an http, https or tg link with the system; anything else, or a link
// the system did not open, is copied instead.
QCoro::Task<> openOrCopy(QWidget* context, QString text, QString label);

// A labelled value with a copy button and, when it can be opened, shown as a
// link with an open button beside it.
class CopyableLinkRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CopyableLinkRow)

public:
    CopyableLinkRow(const QString& label, const QString& value, std::function<void()> onCopy,
                    std::function<void()> onOpen = {}, QWidget* parent = nullptr);

    QLabel* valueLabel() const { return m_value; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* openButton() const { return m_open; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onOpen;
    QLabel* m_value;
    QPushButton* m_copy;
    QPushButton* m_open = nullptr;
};

// The link and token of a new or open invitation, to copy or open.
class InviteShareDialog final : public AppDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InviteShareDialog)

public:
    InviteShareDialog(QWidget* parent, const QString& link, const QString& recipient, const QString& token);

    CopyableLinkRow* linkRow() const { return m_link; }
    CopyableLinkRow* tokenRow() const { return m_token; }
    QPushButton* copyBothButton() const { return m_both; }

private:
    CopyableLinkRow* m_link;
    CopyableLinkRow* m_token;
    QPushButton* m_both;
};

// The connection of the user's own Telegram: a direct link and a token.
class TelegramConnectDialog final : public AppDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TelegramConnectDialog)

public:
    TelegramConnectDialog(QWidget* parent, const QString& deepLink, const QString& token);

    CopyableLinkRow* linkRow() const { return m_link; }
    CopyableLinkRow* tokenRow() const { return m_token; }

private:
    CopyableLinkRow* m_link = nullptr;
    CopyableLinkRow* m_token = nullptr;
};

// An invitation to another store, by its token or pasted link. Sends itself
// and stays open with the error until the backend took it.
class AcceptInvitationDialog final : public AppDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AcceptInvitationDialog)

public:
    // `actions`: the page's, which keep an acceptance whose answer was lost
    // unsettled after the dialog.
    AcceptInvitationDialog(QWidget* parent, SessionState& session, PageActions& actions);

    QLineEdit* tokenField() const { return m_field; }
    QLabel* tokenError() const { return m_error; }
    // The answer's "message" after the acceptance.
    const QString& message() const { return m_message; }

private:
    OwnedTask<bool> submit();

    SessionState& m_session;
    PageActions& m_actions;
    QLineEdit* m_field;
    QLabel* m_error;
    QString m_message;
};

} // namespace orvanta::team
