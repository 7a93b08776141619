#pragma once

#include "core/api/api_client.h"
#include "core/inbox/inbox_settings.h"
#include "core/json.h"
#include "core/widgets/app_page.h"
#include "features/inbox/inbox_chat_panel.h"

#include <QPointer>

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace orvanta {
class PagePoll;
class RecordListView;
class SessionState;
class WidthClassWatcher;
} // namespace orvanta

namespace orvanta::inbox {

class ConversationRowDelegate;

// The store's Instagram direct messages: a searchable list of conversations
// with two filters ("Needs reply", "Window expiring") that follows what
// changed every three seconds, and the chat of the chosen one beside it from
// 1024 wide (narrower, a chat opens on a page of its own). As a shell tab it
// draws its own title row; pushed, it has an app bar.
class InboxPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InboxPage)

public:
    // initialFilter: "needs_reply" or "expiring", or none.
    InboxPage(SessionState& session, bool embedded, std::optional<QString> initialFilter = std::nullopt, QWidget* parent = nullptr);
    ~InboxPage() override;

    const Json& conversations() const { return m_conversations; }
    const std::optional<InboxSettings>& settings() const { return m_settings; }
    std::optional<qint64> selectedId() const { return m_selectedId; }
    const std::optional<QString>& filter() const { return m_filter; }
    bool isInstagramConnected() const { return m_connected; }
    const QString& newestMessageAt() const { return m_newestMessageAt; }
    qint64 unreadTotal() const { return m_unreadTotal; }
    // Owners and admins may clear the whole history.
    bool canClearHistory() const;
    bool isSplit() const;

    void setFilter(std::optional<QString> filter);
    // The chat beside the list (a wide window) or on its own page.
    void select(qint64 id);
    OwnedTask<> openConversation(qint64 id);
    // One poll for the conversations changed since the newest one shown.
    OwnedTask<> pollList();
    OwnedTask<> deleteConversation(qint64 id);
    OwnedTask<> clearHistory();

    QLineEdit* searchField() const { return m_search; }
    QPushButton* needsReplyChip() const { return m_needsReply; }
    QPushButton* expiringChip() const { return m_expiring; }
    RecordListView* list() const { return m_list; }
    ConversationRowDelegate* rowDelegate() const { return m_rows; }
    InboxChatPanel* chatPanel() const { return m_panel; }
    QWidget* selectPrompt() const { return m_prompt; }
    QToolButton* refreshButton() const { return m_refresh; }
    QToolButton* cannedRepliesButton() const { return m_canned; }
    OwnedTask<> editQuickReplies();
    QToolButton* menuButton() const { return m_menuButton; }
    QAction* clearHistoryAction() const { return m_clearAction; }
    PagePoll* poll() const { return m_poll; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    struct Loaded
    {
        bool connected = false;
        Json rows;
        std::optional<InboxSettings> settings;
    };

    QWidget* buildFrame(bool embedded);
    QWidget* buildListColumn(QWidget* parent);
    void applyWidth();
    Query listQuery() const;
    OwnedTask<> poll(quint64 mark);
    void store(Json rows);
    void showRows();
    void refreshChips();
    void dropConversation(qint64 id);
    void showPanel();
    QWidget* emptyState();
    OwnedTask<> openConnect();

    SessionState& m_session;
    std::optional<QString> m_filter;
    Json m_conversations = Json::array();
    std::optional<InboxSettings> m_settings;
    std::optional<qint64> m_selectedId;
    QString m_newestMessageAt;
    qint64 m_unreadTotal = 0;
    bool m_connected = false;
    PagePoll* m_poll = nullptr;
    WidthClassWatcher* m_watcher = nullptr;

    QWidget* m_frame = nullptr;
    QWidget* m_listColumn = nullptr;
    QWidget* m_divider = nullptr;
    QStackedWidget* m_chatHost = nullptr;
    QWidget* m_prompt = nullptr;
    QPointer<InboxChatPanel> m_panel;
    QLineEdit* m_search = nullptr;
    QPushButton* m_needsReply = nullptr;
    QPushButton* m_expiring = nullptr;
    RecordListView* m_list = nullptr;
    ConversationRowDelegate* m_rows = nullptr;
    QToolButton* m_refresh = nullptr;
    QToolButton* m_canned = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_clearAction = nullptr;
};

} // namespace orvanta::inbox
