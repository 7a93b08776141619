#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <QCoroTask>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace orvanta {
class SessionState;
}

namespace orvanta::engage {

// Every pending reply of the store, each with the customer's message and
// the assistant's draft to edit, approve and send, or reject. Drafts the
// user edited survive a reload while the sheet is open.
class PendingRepliesSheet final : public QWidget
{
    Q_OBJECT

public:
    PendingRepliesSheet(SessionState& session, std::function<void()> onChanged, QWidget* parent = nullptr);

    OwnedTask<> load();
    OwnedTask<> approve(qint64 id);
    OwnedTask<> reject(qint64 id);
    const Json& replies() const { return m_replies; }
    QPlainTextEdit* draft(qint64 id) const { return m_drafts.value(id); }

private:
    void render();
    void snack(const QString& text);

    SessionState& m_session;
    std::function<void()> m_onChanged;
    bool m_loading = true;
    QString m_error;
    Json m_replies = Json::array();
    QHash<qint64, QPlainTextEdit*> m_drafts;
    // Records whose own request is on its way (their buttons wait; others' do not).
    QSet<qint64> m_sending;
    QVBoxLayout* m_list;
};

// Opens the sheet; completes when it closes.
QCoro::Task<> showPendingReplies(QWidget* context, SessionState& session, std::function<void()> onChanged);

} // namespace orvanta::engage
