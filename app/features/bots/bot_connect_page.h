#pragma once

#include "core/json.h"
#include "core/widgets/app_page.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvanta {
class EditSession;
class SessionState;
} // namespace orvanta

namespace orvanta::bots {

enum class Bot { telegram, bale };

// Connects the store's own bot by its token, or shows the connected bot (its
// username and webhook) with a disconnect. The backend keeps the token and
// sets the webhook; the app never talks to the messenger. After a connect or
// a disconnect the page closes with true, so its opener reloads. The token
// is a secret: it is never logged and never shown back, also not inside an
// error text.
class BotConnectPage : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BotConnectPage)

public:
    // channel: the bot's record of the store's channel list (none from quick setup).
    BotConnectPage(SessionState& session, Bot bot, std::optional<Json> channel);
    ~BotConnectPage() override;

    bool isConnected() const;
    const Json& channel() const { return m_channel; }
    QLineEdit* tokenField() const { return m_token; }
    QPushButton* connectButton() const { return m_connect; }
    QPushButton* disconnectButton() const { return m_disconnect; }
    QPushButton* botMakerButton() const { return m_botMaker; }
    // Telegram only; null on the Bale page.
    QToolButton* pasteButton() const { return m_paste; }
    QToolButton* copyWebhookButton() const { return m_copyWebhook; }
    QLabel* usernameLabel() const { return m_username; }
    QLabel* webhookLabel() const { return m_webhook; }
    QWidget* guide() const { return m_guide; }

    void connectBot();
    void disconnectBot();
    void pasteToken();
    void openBotMaker();
    void copyWebhook();

    // The token as it is sent: trimmed, its digits in ASCII.
    static QString normalizedToken(const QString& typed);

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    QWidget* buildContent();
    QWidget* buildConnected();
    QWidget* buildNotConnected();
    OwnedTask<> runConnect();
    OwnedTask<> runDisconnect();
    OwnedTask<> runOpenBotMaker();
    void close(bool changed);

    SessionState& m_session;
    const Bot m_bot;
    Json m_channel;
    bool m_loadedOnce = false;
    EditSession* m_form;
    QLabel* m_statusLine = nullptr;
    QWidget* m_connectedView = nullptr;
    QWidget* m_notConnectedView = nullptr;
    QWidget* m_guide = nullptr;
    QLabel* m_username = nullptr;
    QLabel* m_webhook = nullptr;
    QToolButton* m_copyWebhook = nullptr;
    QPushButton* m_disconnect = nullptr;
    QPushButton* m_botMaker = nullptr;
    QLineEdit* m_token = nullptr;
    QToolButton* m_paste = nullptr;
    QPushButton* m_connect = nullptr;
    QWidget* m_connectRing = nullptr;
};

class TelegramConnectPage final : public BotConnectPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TelegramConnectPage)

public:
    TelegramConnectPage(SessionState& session, std::optional<Json> channel)
        : BotConnectPage(session, Bot::telegram, std::move(channel))
    {
    }
};

class BaleConnectPage final : public BotConnectPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BaleConnectPage)

public:
    BaleConnectPage(SessionState& session, std::optional<Json> channel)
        : BotConnectPage(session, Bot::bale, std::move(channel))
    {
    }
};

} // namespace orvanta::bots
