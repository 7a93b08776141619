#pragma once

#include "features/bots/bot_page.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvanta::bots {

// The channel-membership lock of a bot: the public channels a customer must
// have joined before the bot lets them buy, and the switch of the lock.
class TelegramLockPage final : public BotPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TelegramLockPage)

public:
    TelegramLockPage(SessionState& session, bool bale);
    ~TelegramLockPage() override;

    QLineEdit* usernameField() const { return m_username; }
    QPushButton* addButton() const { return m_add; }
    QWidget* channelRows() const { return m_rows; }
    const Json& channels() const { return m_channels; }

    // Adds the typed channel (one leading "@" dropped) when it is long
    // enough and not listed yet; otherwise tells why.
    void addChannel();
    void setChannelActive(int index, bool active);
    void removeChannel(int index);

    // A section value as the form holds it: the flag, and the channel
    // objects with every key the backend gave them.
    static Json valuesOf(const Json& section);

protected:
    OwnedTask<> load(LoadMode mode) override;
    EditSession::Save saveRequest() override;

private:
    QWidget* buildContent();
    void rebuildRows();
    void changeChannels(Json channels);

    QLineEdit* m_username = nullptr;
    QPushButton* m_add = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    Json m_channels = Json::array();
};

} // namespace orvanta::bots
