#pragma once

#include "features/bots/bot_section_page.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orvanta::bots {

// Where a bot's notices of orders, top-ups and tickets go: the admin's chat,
// sent by the shop bot or by a separate bot given by its token, event by
// event. The separate bot's token is write-only: it goes out only with the
// separate bot chosen and never comes back.
class TelegramNotificationsPage final : public BotSectionPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TelegramNotificationsPage)

public:
    TelegramNotificationsPage(SessionState& session, bool bale);
    ~TelegramNotificationsPage() override;

    QLineEdit* adminIdField() const { return m_adminId; }
    QLineEdit* tokenField() const { return m_token; }
    QRadioButton* storeBotChoice() const { return m_storeBot; }
    QRadioButton* customBotChoice() const { return m_customBot; }
    QPushButton* clearTokenButton() const { return m_clearToken; }
    QWidget* tokenPart() const { return m_tokenPart; }

    // Asks, then removes the stored token of the separate bot.
    void clearCustomToken();

    // The section as the form holds it.
    static Json valuesOf(const Json& section);
    // What a save sends for the form's values (the checks passed).
    static Json bodyOf(const Json& values);

protected:
    void showLoaded(const Json& values) override;
    EditSession::Save saveRequest() override;

private:
    QWidget* buildContent();
    void refreshSender();
    OwnedTask<> removeToken();

    QCheckBox* m_enabled = nullptr;
    QLineEdit* m_adminId = nullptr;
    QRadioButton* m_storeBot = nullptr;
    QRadioButton* m_customBot = nullptr;
    QLabel* m_storeBotLine = nullptr;
    QLabel* m_customBotLine = nullptr;
    QWidget* m_tokenPart = nullptr;
    QLabel* m_tokenCaption = nullptr;
    QLabel* m_tokenNote = nullptr;
    QLineEdit* m_token = nullptr;
    QPushButton* m_clearToken = nullptr;
    QList<QCheckBox*> m_events;
};

} // namespace orvanta::bots
