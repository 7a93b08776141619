#pragma once

#include "core/widgets/app_page.h"
#include "core/widgets/edit_session.h"

#include <QList>
#include <QMap>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvanta {
class InstantControl;
class PageState;
class SessionState;
} // namespace orvanta

namespace orvanta::sms {

// The store's prepaid SMS wallet: balance and its warning, top-ups through a
// payment link, which SMS go out and through which gateway (the store's own
// panel with a write-only key), the campaign card, and the wallet's log.
class StoreSmsWalletPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StoreSmsWalletPage)

public:
    StoreSmsWalletPage(SessionState& session, bool embedded, QWidget* parent = nullptr);
    ~StoreSmsWalletPage() override;

    qint64 balance() const { return m_balance; }
    qint64 minimumTopup() const { return m_minTopup; }
    const Json& settings() const { return m_settings; }
    const Json& transactions() const { return m_transactions; }
    const Json& topups() const { return m_topups; }
    const QString& transactionFilter() const { return m_txFilter; }
    QString provider() const;
    QString dispatchMode() const;
    bool isBusy() const;
    // The store's own panel is chosen and has a key, saved or typed.
    bool isCustomGatewayActive() const;
    // The backend holds an own panel with a key; the form has no unsaved provider, key or line.
    bool isSavedGatewayOwn() const;
    bool gatewayEdited() const;
    // What the gateway save sends.
    Json gatewayBody() const;

    OwnedTask<> setTransactionFilter(QString key);
    OwnedTask<> topup(std::optional<qint64> amount, QString packageCode);
    OwnedTask<> payCustomAmount();
    OwnedTask<> saveGateway();
    OwnedTask<> testGateway();
    void chooseProvider(const QString& provider);

    QToolButton* refreshButton() const { return m_refresh; }
    QLabel* balanceLabel() const { return m_balanceLabel; }
    QLabel* lowCard() const { return m_low; }
    QWidget* packagesBox() const { return m_packages; }
    QLineEdit* customAmountField() const { return m_amount; }
    QPushButton* payButton() const { return m_pay; }
    QLabel* customAmountError() const { return m_amountError; }
    QLabel* campaignSubtitle() const { return m_campaignSubtitle; }
    QList<QPushButton*> filterChips() const { return m_filterChips; }
    QVBoxLayout* transactionRows() const { return m_txRows; }
    QVBoxLayout* topupRows() const { return m_topupRows; }
    QCheckBox* settingSwitch(const QString& key) const { return m_switches.value(key); }
    QComboBox* orderStatusMode() const { return m_statusMode; }
    QWidget* marketingWarning() const { return m_marketingWarning; }
    QComboBox* providerBox() const { return m_providerBox; }
    QComboBox* dispatchBox() const { return m_dispatchBox; }
    QLabel* connectedChip() const { return m_connected; }
    QLabel* unsavedGatewayChip() const { return m_unsavedChip; }
    QWidget* gatewayFields() const { return m_gatewayFields; }
    QLineEdit* apiKeyField() const { return m_apiKey; }
    QLabel* savedKeyNote() const { return m_savedKeyNote; }
    QLineEdit* senderLineField() const { return m_senderLine; }
    QLineEdit* patternField(const QString& key) const { return m_patternFields.value(key); }
    QLineEdit* testMobileField() const { return m_testMobile; }
    QPushButton* testButton() const { return m_test; }
    QPushButton* saveGatewayButton() const { return m_saveGateway; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    struct Loaded
    {
        Json wallet;
        Json transactions;
        Json topups;
        // The log filter the transactions were asked for.
        QString filter;
    };
    void apply(Loaded&& loaded);
    void refreshControls();
    void bindGateway();
    // The settings a switch's save answered with.
    void takeSettings(const Json& answer);
    EditSession::Save gatewaySave();
    void renderPackages();
    void renderTransactions();
    void renderTopups();
    void renderSettings();
    void renderGateway();
    QWidget* buildGatewayCard();
    QWidget* buildDispatchCard();
    QWidget* buildSettingsSection();
    QWidget* buildTopupSection();
    QWidget* buildCampaignCard();
    QWidget* buildLogSection();

    SessionState& m_session;
    qint64 m_balance = 0;
    bool m_isLow = false;
    qint64 m_threshold = 0;
    qint64 m_minTopup = 10000;
    Json m_settings = Json::object();
    Json m_packagesList = Json::array();
    Json m_transactions = Json::array();
    Json m_topups = Json::array();
    // The log filter chosen, and the one the rows on screen were read for.
    QString m_txFilter;
    QString m_shownTxFilter;
    // The log's reads for a chosen filter: the latest choice wins.
    PageState* m_txState;
    Json m_patterns = Json::object();
    // The key the backend holds; its field stays empty and means "unchanged".
    QString m_savedKey;
    QString m_savedProvider;
    // The gateway form: edits not saved yet survive a reload; the dispatch
    // mode saves it at once.
    EditSession* m_gateway = nullptr;
    // The sending switches and the order status mode, each saved at once.
    QMap<QString, InstantControl*> m_settingControls;
    InstantControl* m_statusModeControl = nullptr;

    QToolButton* m_refresh;
    QLabel* m_balanceLabel;
    QLabel* m_low;
    QWidget* m_packages;
    QVBoxLayout* m_packageRows;
    QList<QPushButton*> m_packageButtons;
    QLabel* m_amountHeading;
    QLineEdit* m_amount;
    QPushButton* m_pay;
    QLabel* m_amountError;
    QLabel* m_campaignSubtitle;
    QList<QPushButton*> m_filterChips;
    QVBoxLayout* m_txRows;
    QVBoxLayout* m_topupRows;
    QMap<QString, QCheckBox*> m_switches;
    QWidget* m_statusModeBox;
    QComboBox* m_statusMode;
    QWidget* m_marketingRow;
    QWidget* m_marketingWarning;
    QComboBox* m_providerBox;
    QComboBox* m_dispatchBox;
    QLabel* m_connected;
    QLabel* m_unsavedChip = nullptr;
    QLabel* m_gatewayIcon;
    QPushButton* m_patternsToggle;
    QWidget* m_gatewayFields;
    QLineEdit* m_apiKey;
    QLabel* m_savedKeyNote;
    QLineEdit* m_senderLine;
    QLabel* m_patternHelp;
    QMap<QString, QLineEdit*> m_patternFields;
    QMap<QString, QLabel*> m_patternVariables;
    QLineEdit* m_testMobile;
    QPushButton* m_test;
    QPushButton* m_saveGateway;
};

} // namespace orvanta::sms
