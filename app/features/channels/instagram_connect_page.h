#pragma once

#include "core/json.h"
#include "core/page/page_state.h"
#include "core/widgets/app_page.h"

#include <chrono>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace orvanta {
class SessionState;
}

namespace orvanta::channels {

// Connecting the store's Instagram professional account: the login link
// opens in the browser, and the page watches the channel list until the
// account is active (a poll, and checks when the app comes back; one read of
// the list in flight, through its own page state). While
// direct connection is closed for the store, a waitlist card instead. Once
// connected: the account, its webhook, the Instagram tools and disconnect
// (closing the page with true).
class InstagramConnectPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramConnectPage)

public:
    enum class Body { loading, waitlist, connect, connected };

    InstagramConnectPage(SessionState& session, std::optional<Json> channel, QWidget* parent = nullptr);
    ~InstagramConnectPage() override;

    Body body() const;
    bool isConnected() const;
    bool isAwaitingOAuth() const { return m_awaitingOAuth; }
    // The watch after the browser opened is still polling.
    bool isPolling() const;
    const std::optional<Json>& access() const { return m_access; }
    const std::optional<Json>& channel() const { return m_channel; }

    OwnedTask<> loadAccess(bool showLoading = true);
    OwnedTask<> refreshChannel(bool announce = false, LoadMode mode = LoadMode::quiet);
    OwnedTask<> connectOAuth();
    OwnedTask<> refreshStatus();
    OwnedTask<> submitAccessRequest();
    OwnedTask<> disconnect();
    OwnedTask<> openWalkthrough();
    // Called when the app becomes active again.
    void appResumed();

    // Invisible and direction marks removed, Persian and Arabic digits made ASCII, trimmed.
    static QString sanitizeWaitlistValue(const QString& text);

    QLineEdit* pageIdField() const { return m_pageId; }
    QLineEdit* phoneField() const { return m_phone; }
    QPushButton* connectButton() const { return m_connect; }
    QPushButton* refreshButton() const { return m_refresh; }
    QPushButton* waitlistButton() const { return m_submit; }
    QPushButton* disconnectButton() const { return m_disconnect; }
    QLabel* statusBadge() const { return m_badge; }
    QLabel* waitlistStatus() const { return m_waitStatus; }
    QLabel* usernameLabel() const { return m_username; }
    QLabel* webhookTitle() const { return m_webhookTitle; }
    QWidget* webhookRow() const { return m_webhook; }
    QPushButton* toolButton(int index) const { return m_tools.value(index); }
    // The app bar's refresh, shown while the store waits behind the gate.
    QToolButton* waitlistRefreshButton() const { return m_waitRefresh; }

protected:
    QVariant popResult() const override { return m_disconnected ? QVariant(true) : QVariant(); }
    void render() override;
    // F5 and the app bar's refresh: the access record and the channel again.
    OwnedTask<> load(LoadMode mode) override;

private:
    static QString connectText(const QString& fa, const QString& en);
    void buildConnected(QVBoxLayout* column);
    void buildWaitlist(QVBoxLayout* column);
    void buildConnectView(QVBoxLayout* column);
    QWidget* guideBlock();
    // The watch after the browser opened: a read every poll interval, 15 at
    // most, until the account is active.
    void startWatch();
    void endWatch();
    void pollTick();
    OwnedTask<> refreshAfterOAuth();
    // The button of the work that holds the page spins until the hold ends.
    void showWorking(QPushButton* button);
    OwnedTask<> openTool(int index);

    SessionState& m_session;
    std::optional<Json> m_channel;
    std::optional<Json> m_access;
    PageState* m_accessState;
    // The channel list's reads: the poll, the checks on return, the refresh.
    PageState* m_channelState;
    QTimer* m_poll;
    int m_pollTriesLeft = 0;
    bool m_awaitingOAuth = false;
    bool m_disconnected = false;

    QLabel* m_badge = nullptr;
    QWidget* m_connectedView = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_waitlistView = nullptr;
    QWidget* m_connectView = nullptr;
    QLabel* m_username = nullptr;
    QWidget* m_webhook = nullptr;
    QLabel* m_webhookIcon = nullptr;
    QLabel* m_webhookTitle = nullptr;
    QLabel* m_webhookSubtitle = nullptr;
    QList<QPushButton*> m_tools;
    QPushButton* m_disconnect = nullptr;
    QToolButton* m_waitRefresh = nullptr;
    QLabel* m_waitStatus = nullptr;
    QLabel* m_waitSms = nullptr;
    QLabel* m_adminNote = nullptr;
    QLineEdit* m_pageId = nullptr;
    QLineEdit* m_phone = nullptr;
    QPushButton* m_submit = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_refresh = nullptr;
};

} // namespace orvanta::channels
