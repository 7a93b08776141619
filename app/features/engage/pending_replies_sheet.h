#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"

#include <QHash>
#include <QWidget>

#include <QCoroTask>
#include <functional>

class QVBoxLayout;

namespace orvanta {
class PageActions;
class PageState;
class RecordListView;
class RowButtons;
class SessionState;
} // namespace orvanta

namespace orvanta::engage {

class PendingReplyDelegate;

// Every pending reply of the store, each with the customer's message and
// the assistant's draft to edit, approve and send, or reject. Drafts the
// user edited survive a reload while the sheet is open.
class PendingRepliesSheet final : public QWidget
{
    Q_OBJECT

public:
    PendingRepliesSheet(SessionState& session, std::function<void()> onChanged, QWidget* parent = nullptr);
    ~PendingRepliesSheet() override;

    OwnedTask<> load();
    OwnedTask<> approve(qint64 id);
    OwnedTask<> reject(qint64 id);
    // Opens the draft's editor; a confirmed text becomes the draft.
    OwnedTask<> editDraft(qint64 id);
    void setDraft(qint64 id, const QString& text);
    // The draft as it will be sent: the user's edit, or the assistant's text.
    QString draftText(qint64 id) const;

    Json replies() const;
    PageState& state() const { return *m_state; }
    PageActions& actions() const { return *m_actions; }
    RecordListView* list() const { return m_list; }

private:
    void render();
    void showRecords();
    void removeReply(qint64 id);
    void onButton(int row, const QString& button);

    SessionState& m_session;
    std::function<void()> m_onChanged;
    PageState* m_state;
    PageActions* m_actions;
    // Texts the user edited, by reply id: kept for the sheet's life.
    QHash<qint64, QString> m_edited;
    Json m_replies = Json::array();
    QVBoxLayout* m_column;
    QWidget* m_stateView = nullptr;
    PendingReplyDelegate* m_delegate;
    RecordListView* m_list;
    RowButtons* m_buttons;
};

// Opens the sheet; completes when it closes.
QCoro::Task<> showPendingReplies(QWidget* context, SessionState& session, std::function<void()> onChanged);

} // namespace orvanta::engage
