#pragma once

#include "core/json.h"
#include "core/widgets/app_dialog.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace orvanta {
class PageActions;
class SessionState;
} // namespace orvanta

namespace orvanta::support {

// A new ticket to the operator: subject and first message. It sends itself
// and stays open with what was typed and the error until the ticket exists.
class NewTicketDialog final : public AppDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewTicketDialog)

public:
    // `actions`: the opener's, which keep a ticket whose answer was lost
    // unsettled after the dialog closes; `known`: the tickets it listed
    // before (null when it showed only some of them).
    NewTicketDialog(QWidget* parent, SessionState& session, PageActions* actions = nullptr, Json known = Json());
    ~NewTicketDialog() override;

    QLineEdit* subjectField() const { return m_subject; }
    QPlainTextEdit* bodyField() const { return m_body; }
    QLabel* subjectError() const { return m_subjectError; }
    QLabel* bodyError() const { return m_bodyError; }
    // The new ticket's id, when the answer named one.
    std::optional<qint64> createdId() const { return m_created; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OwnedTask<bool> submit();

    SessionState& m_session;
    // The dialog's one write.
    PageActions* m_actions;
    Json m_known;
    QLineEdit* m_subject;
    QPlainTextEdit* m_body;
    QLabel* m_subjectError;
    QLabel* m_bodyError;
    std::optional<qint64> m_created;
};

} // namespace orvanta::support
