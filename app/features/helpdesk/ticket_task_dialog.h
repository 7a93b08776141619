#pragma once

#include "core/json.h"
#include "core/widgets/app_dialog.h"

class QLineEdit;
class QPlainTextEdit;

namespace orvanta {
class BusyScope;
class PageActions;
class SessionState;
} // namespace orvanta

namespace orvanta::helpdesk {

// A follow-up task for a ticket: a title (required) and a description. It
// stays open with what was typed and the refusal until the task exists.
class TicketTaskDialog final : public AppDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TicketTaskDialog)

public:
    // `ticket`: the ticket as its page holds it (its path and the tasks it
    // already has); the write runs on the page's `actions` under `held`, so
    // that one whose answer was lost stays unsettled after the dialog.
    TicketTaskDialog(QWidget* parent, SessionState& session, QString ticketPath, const Json& ticket, const QString& title,
                     const QString& description, PageActions& actions, const BusyScope& held);
    ~TicketTaskDialog() override;

    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QLabel* titleError() const { return m_titleError; }

private:
    OwnedTask<bool> submit();

    SessionState& m_session;
    PageActions& m_actions;
    const BusyScope& m_held;
    QString m_path;
    Json m_known;
    QLineEdit* m_title;
    QPlainTextEdit* m_description;
    QLabel* m_titleError;
};

} // namespace orvanta::helpdesk
