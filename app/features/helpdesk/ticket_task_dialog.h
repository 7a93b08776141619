#pragma once

#include "core/widgets/app_dialog.h"

class QLineEdit;
class QPlainTextEdit;

namespace orvanta {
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
    TicketTaskDialog(QWidget* parent, SessionState& session, QString path, const QString& title, const QString& description);
    ~TicketTaskDialog() override;

    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QLabel* titleError() const { return m_titleError; }

private:
    OwnedTask<bool> submit();

    SessionState& m_session;
    // The dialog's write.
    PageActions* m_actions;
    QString m_path;
    QLineEdit* m_title;
    QPlainTextEdit* m_description;
    QLabel* m_titleError;
};

} // namespace orvanta::helpdesk
