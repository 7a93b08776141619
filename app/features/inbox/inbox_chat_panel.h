#pragma once

#include "core/inbox/inbox_settings.h"
#include "core/async/owned_task.h"
#include "core/json.h"
#include "core/media/picked_instagram_media.h"
#include "core/page/page_state.h"
#include "core/widgets/app_page.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace orvanta {
class ApiClient;
class ApiException;
class PageActions;
class PagePoll;
class RecordListView;
class SessionState;
} // namespace orvanta

namespace orvanta::inbox {

class ChatComposer;
class ChatMessageDelegate;
class PendingReplyBanner;

// A send of a chat whose answer was lost, read back from `path`: the one
// outbound message after the last one known that `isSent` takes for it
// (nullopt: it may be it or not), as the answer the send would have given.
// Nothing when none could be; the cannot-tell failure when more than one
// could be, or one may be it or not; an ApiException when the chat cannot be
// read. The assistant's own replies are never it.
QCoro::Task<std::optional<Json>> findSentMessage(ApiClient& api, QString path, std::optional<qint64> lastKnown,
                                                 std::function<std::optional<bool>(const Json&)> isSent);

// One Instagram conversation as it grows: its messages (asked for every
// two seconds after the last one shown), whether the customer can still be
// answered and whether the automation is paused, the assistant's pending
// reply, and the reply box that sends text, photos, videos, voice notes and
// files. Beside the inbox's list it has a header row of its own; on its own
// page (ConversationDetailPage) the page's app bar carries its title and
// buttons. It keeps its own page state (only the latest load is applied)
// and actions (one write at a time, the controls disabled meanwhile), so
// that beside the list neither waits for the other.
class InboxChatPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InboxChatPanel)

public:
    struct Callbacks
    {
        // The conversation changed as the list shows it (new messages, a send, …).
        std::function<void()> onChanged;
        // The conversation was deleted.
        std::function<void()> onDeleted;
    };

    InboxChatPanel(SessionState& session, qint64 conversationId, std::optional<InboxSettings> settings, bool embedded,
                   Callbacks callbacks = {}, QWidget* parent = nullptr);
    ~InboxChatPanel() override;

    PageState& state() const { return *m_state; }
    PageActions& actions() const { return *m_actions; }
    bool isEmbedded() const { return m_panelEmbedded; }
    void reload(LoadMode mode = LoadMode::loud);
    OwnedTask<> load(LoadMode mode);

    qint64 conversationId() const { return m_id; }
    // The user left the chat: the panel goes now, or, while a send of it
    // runs, out of sight (kept by the window) until the send ends, so that
    // what became of it is still told in the window's snack bar.
    void retire();
    const Json& conversation() const { return m_conversation; }
    // Oldest first; temporary messages of sends on their way have negative ids.
    const Json& messages() const;
    const std::optional<InboxSettings>& settings() const { return m_settings; }
    // Settings the caller holds now; none keeps the panel's own.
    void setSettings(const std::optional<InboxSettings>& settings);
    const std::optional<PickedInstagramMedia>& pendingMedia() const { return m_pendingMedia; }
    const Json& pendingReply() const;
    bool canReply() const;

    // One poll for messages after the last one shown.
    OwnedTask<> pollMessages();
    // Sends a text; the reply box's own text clears at once and comes back
    // when the send fails and nothing new was typed. Texts of other controls
    // leave the reply box alone.
    OwnedTask<> sendText(QString text, bool fromReplyBox = false);
    OwnedTask<> sendFromReplyBox();
    OwnedTask<> sendMedia();
    OwnedTask<> pickMedia();
    void clearPendingMedia();
    void setPendingMedia(std::optional<PickedInstagramMedia> media);
    OwnedTask<> suggestDraft();
    OwnedTask<> loadPendingReply();
    OwnedTask<> approvePendingReply(bool edited);
    OwnedTask<> rejectPendingReply();
    OwnedTask<> resumeAutomation();
    OwnedTask<> createSupportTicket();
    OwnedTask<> createOrder();
    OwnedTask<> openCustomer();
    OwnedTask<> deleteConversation();
    OwnedTask<> showAiUsage();

    // Selling (inbox_chat_selling.cpp).
    OwnedTask<> handleCatalogPick();
    OwnedTask<> sendProduct(qint64 productId);
    OwnedTask<> sendCategoryMessage(Json category);
    OwnedTask<> handleVitrinePick();
    OwnedTask<> sendVitrine(QList<qint64> productIds);
    OwnedTask<> sendChannelLink(QString label, std::optional<QString> link);
    OwnedTask<> startPaymentFlow();
    OwnedTask<> requestPayment(QString method, std::optional<qint64> amount, std::optional<qint64> orderId);
    OwnedTask<> reviewPayment(bool approve);
    OwnedTask<> attachReceiptFromMessage(Json message);
    OwnedTask<> editQuickReplies();
    std::optional<qint64> paymentReviewOrderId() const { return m_reviewOrderId; }
    QString paymentReviewLabel() const { return m_reviewLabel; }
    QWidget* quickActionBar() const { return m_quickBar; }
    // A chip of the bar by its key: "catalog", "vitrine", "payment", "telegram", "bale", "website", "canned".
    QPushButton* quickChip(const QString& key) const;
    QList<QPushButton*> quickReplyChips() const;
    QWidget* paymentReviewBar() const { return m_reviewBar; }
    QPushButton* approvePaymentButton() const { return m_approve; }
    QPushButton* rejectPaymentButton() const { return m_reject; }
    // The app bar's "Canned replies" on a page of its own.
    QToolButton* cannedRepliesButton() const { return m_canned; }

    QWidget* header() const { return m_header; }
    QLabel* headerName() const { return m_name; }
    QLabel* headerStatus() const { return m_status; }
    QLabel* checkoutChip() const { return m_chip; }
    QLabel* closedBanner() const { return m_closedBanner; }
    QWidget* pausedBanner() const { return m_pausedBanner; }
    QPushButton* resumeButton() const { return m_resume; }
    PendingReplyBanner* pendingBanner() const { return m_pendingBanner; }
    RecordListView* messageList() const { return m_list; }
    ChatMessageDelegate* bubbles() const { return m_bubbles; }
    ChatComposer* composer() const { return m_composer; }
    QToolButton* profileButton() const { return m_profile; }
    QToolButton* orderButton() const { return m_order; }
    QToolButton* ticketButton() const { return m_ticket; }
    QToolButton* refreshButton() const { return m_refresh; }
    QToolButton* menuButton() const { return m_menuButton; }
    QAction* usageAction() const { return m_usageAction; }
    QAction* deleteAction() const { return m_deleteAction; }
    PagePoll* poll() const { return m_poll; }
    // The title a page of its own shows: the customer's name, else "Conversation".
    QString pageTitle() const;

signals:
    // The conversation loaded or changed: a page around the panel retitles itself.
    void headerChanged();
    // The canned replies were edited here; the list the inbox holds follows.
    void settingsEdited(const orvanta::InboxSettings& settings);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Loaded
    {
        Json conversation;
        Json messages;
        std::optional<InboxSettings> settings;
    };

    // Building (inbox_chat_panel.cpp).
    QWidget* buildHeader();
    void buildBarActions();
    QWidget* buildBody();
    void wire();
    void render();
    QString path(const QString& suffix = {}) const;
    QString displayName(bool pageTitle) const;
    void refreshHeader();
    void refreshControls();
    void setMessages(Json messages);
    void fitThread();
    void scrollToNewest(bool force);
    bool isNearNewest() const;
    void changed();
    void tell(const QString& text, std::chrono::milliseconds duration = std::chrono::milliseconds(4000));
    OwnedTask<> poll(quint64 mark);

    // Selling (inbox_chat_selling.cpp).
    QWidget* buildQuickActions();
    QWidget* buildReviewBar();
    void refreshSelling();
    void rebuildQuickReplies();
    void setReview(std::optional<qint64> orderId, QString label);
    QString storeSlug() const;
    std::optional<QString> publicProductBaseUrl() const;

    // Sending (inbox_chat_actions.cpp).
    Json temporaryMessage(const QString& type, const QString& body, Json meta);
    void replaceTemporary(qint64 temporaryId, Json replacement);
    void dropTemporary(qint64 temporaryId);
    // Tells what became of a send whose answer was lost (looked for by the
    // actions), in place of that notice.
    void tellLostSend(bool lost, bool arrived, const std::optional<ApiException>& failure, const QString& type);

    SessionState& m_session;
    const qint64 m_id;
    const bool m_panelEmbedded;
    PageState* m_state;
    PageActions* m_actions;
    Callbacks m_callbacks;
    std::optional<InboxSettings> m_settings;
    Json m_conversation;
    std::optional<PickedInstagramMedia> m_pendingMedia;
    PagePoll* m_poll = nullptr;
    bool m_pinnedToNewest = true;
    bool m_placingScroll = false;

    QWidget* m_header = nullptr;
    QLabel* m_avatarLetter = nullptr;
    QWidget* m_avatarPicture = nullptr;
    QString m_avatarUrl;
    QLabel* m_name = nullptr;
    QLabel* m_chip = nullptr;
    QLabel* m_status = nullptr;
    QToolButton* m_profile = nullptr;
    QToolButton* m_order = nullptr;
    QToolButton* m_ticket = nullptr;
    QToolButton* m_refresh = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_usageAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QStackedWidget* m_bodyStack = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_errorView = nullptr;
    QWidget* m_chat = nullptr;
    QLabel* m_closedBanner = nullptr;
    QWidget* m_pausedBanner = nullptr;
    QPushButton* m_resume = nullptr;
    PendingReplyBanner* m_pendingBanner = nullptr;
    QWidget* m_thread = nullptr;
    RecordListView* m_list = nullptr;
    ChatMessageDelegate* m_bubbles = nullptr;
    ChatComposer* m_composer = nullptr;
    QWidget* m_quickBar = nullptr;
    QWidget* m_chipRow = nullptr;
    QWidget* m_replyRow = nullptr;
    QHash<QString, QPushButton*> m_chips;
    QToolButton* m_canned = nullptr;
    QWidget* m_reviewBar = nullptr;
    QLabel* m_reviewText = nullptr;
    QPushButton* m_approve = nullptr;
    QPushButton* m_reject = nullptr;
    std::optional<qint64> m_reviewOrderId;
    QString m_reviewLabel;
};

// One conversation on a page of its own (narrow windows, and links from
// elsewhere): the panel under an app bar with the customer's name and the
// chat's buttons, back in reach also while it loads or failed.
class ConversationDetailPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConversationDetailPage)

public:
    ConversationDetailPage(SessionState& session, qint64 conversationId, std::optional<InboxSettings> settings = std::nullopt,
                           QWidget* parent = nullptr);

    ~ConversationDetailPage() override;

    InboxChatPanel* panel() const { return m_panel; }

protected:
    // F5 reloads the chat.
    OwnedTask<> load(LoadMode mode) override;

private:
    InboxChatPanel* m_panel;
};

} // namespace orvanta::inbox
