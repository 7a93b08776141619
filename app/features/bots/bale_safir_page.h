#pragma once

#include "features/bots/bot_page.h"

#include <optional>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvanta {
class PageState;
}

namespace orvanta::bots {

// Bale Safir: messages to a customer's Bale account by mobile number. The
// credentials from Bale's business panel, the switch, the order events that
// send one, the SMS it saves, how many went out, and a test message. Right
// to left in either language.
class BaleSafirPage final : public BotPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BaleSafirPage)

public:
    explicit BaleSafirPage(SessionState& session);
    ~BaleSafirPage() override;

    QLineEdit* accessKeyField() const { return m_accessKey; }
    QToolButton* revealKeyButton() const { return m_reveal; }
    QLineEdit* botIdField() const { return m_botId; }
    QLineEdit* testPhoneField() const { return m_testPhone; }
    QPushButton* testButton() const { return m_test; }
    QPushButton* walletButton() const { return m_wallet; }
    QLabel* totalSentLabel() const { return m_totalSent; }
    QLabel* lastSentLabel() const { return m_lastSent; }
    bool isTwoColumns() const { return m_twoColumns; }

    // Sends a test message to the typed number with the stored settings.
    void sendTest();

    static Json valuesOf(const Json& settings);
    // What a save sends (the checks passed).
    static Json bodyOf(const Json& values);

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;
    EditSession::Save saveRequest() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* walletCard(QWidget* parent);
    QWidget* guideCard(QWidget* parent);
    QWidget* configCard(QWidget* parent);
    QWidget* eventsCard(QWidget* parent);
    QWidget* testCard(QWidget* parent);
    void arrange();
    void takeStats(const Json& settings);
    OwnedTask<> test();

    QWidget* m_wallet_card = nullptr;
    QWidget* m_guide = nullptr;
    QWidget* m_config = nullptr;
    QWidget* m_eventsCard = nullptr;
    QWidget* m_testCard = nullptr;
    QWidget* m_frame = nullptr;
    QBoxLayout* m_columns = nullptr;
    QBoxLayout* m_first = nullptr;
    QBoxLayout* m_second = nullptr;
    std::optional<bool> m_laidTwo;
    bool m_twoColumns = false;

    QCheckBox* m_enabled = nullptr;
    QLineEdit* m_accessKey = nullptr;
    QToolButton* m_reveal = nullptr;
    QLineEdit* m_botId = nullptr;
    QList<QCheckBox*> m_eventSwitches;
    QLineEdit* m_testPhone = nullptr;
    QPushButton* m_test = nullptr;
    QPushButton* m_wallet = nullptr;
    QLabel* m_totalSent = nullptr;
    QLabel* m_lastSent = nullptr;
    qint64 m_sentCount = 0;
    std::optional<QString> m_lastSentAt;
    // The statistics read again after a test, apart from the form.
    PageState* m_stats;
};

} // namespace orvanta::bots
