#pragma once

#include "core/widgets/app_page.h"

#include <QList>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvanta {
class SessionState;
} // namespace orvanta

namespace orvanta::sms {

// SMS campaigns through the store's own gateway: one message with
// per-customer variables, to a segment of the customers or to the numbers of
// an uploaded list, with an audience count and a test SMS first; below, the
// campaigns sent so far.
class SmsMarketingPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmsMarketingPage)

public:
    explicit SmsMarketingPage(SessionState& session, QWidget* parent = nullptr);
    ~SmsMarketingPage() override;

    bool isCustomGatewayActive() const;
    const QString& mode() const { return m_mode; }
    void setMode(const QString& mode);
    const QString& segment() const { return m_segment; }
    const QString& tier() const { return m_tier; }
    std::optional<qint64> validCount() const { return m_validCount; }
    const Json& campaigns() const { return m_campaigns; }
    bool isBusy() const;
    // The audience count's body (and the campaign's, without message and confirm).
    Json audienceBody() const;
    // "N کاراکتر": UTF-16 code units of the text as typed.
    static QString counterText(const QString& message);

    void insertVariable(const QString& variable);
    void chooseSegment(const QString& segment);
    void chooseTier(const QString& tier);
    void setWalletFilter(bool on);
    OwnedTask<> countAudience();
    OwnedTask<> sendTest();
    OwnedTask<> createAudienceCampaign();
    OwnedTask<> uploadCampaign();
    OwnedTask<> downloadSample();
    OwnedTask<> openWallet();

    QWidget* gatewayCard() const { return m_gatewayCard; }
    QLabel* gatewayTitle() const { return m_gatewayTitle; }
    QLabel* gatewayIcon() const { return m_gatewayIcon; }
    QWidget* composer() const { return m_composerArea; }
    QPlainTextEdit* messageField() const { return m_message; }
    QLabel* counter() const { return m_counter; }
    QComboBox* segmentBox() const { return m_segmentBox; }
    QComboBox* tierBox() const { return m_tierBox; }
    QCheckBox* walletBox() const { return m_wallet; }
    QLabel* countChip() const { return m_countChip; }
    QPushButton* countButton() const { return m_count; }
    QLineEdit* testMobileField() const { return m_testMobile; }
    QPushButton* testButton() const { return m_test; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* sampleButton() const { return m_sample; }
    QPushButton* uploadButton() const { return m_upload; }
    QVBoxLayout* historyRows() const { return m_history; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    struct Loaded
    {
        Json wallet;
        Json tiers;
        Json campaigns;
    };
    QWidget* buildGatewayCard();
    QWidget* buildComposer();
    QWidget* buildAudience();
    QWidget* buildTest();
    QWidget* buildHistory();
    void refreshControls();
    void renderTiers();
    void renderHistory();
    void setValidCount(std::optional<qint64> count);
    // The history a campaign about to go out is told apart from: the page's,
    // when its last load read one (else the send reads it first).
    Json campaignsBefore() const;

    SessionState& m_session;
    QString m_provider = QStringLiteral("orvanta");
    QString m_apiKey;
    QString m_senderLine;
    bool m_safir = false;
    QString m_mode = QStringLiteral("audience");
    QString m_segment = QStringLiteral("all");
    QString m_tier = QStringLiteral("any");
    bool m_hasWallet = false;
    std::optional<qint64> m_validCount;
    Json m_tiers = Json::array();
    Json m_campaigns = Json::array();
    // The history was read at the last load (a failed read shows none).
    bool m_campaignsRead = false;

    QWidget* m_gatewayCard;
    QLabel* m_gatewayIcon;
    QLabel* m_gatewayTitle;
    QLabel* m_gatewayText;
    QPushButton* m_gatewayButton;
    QWidget* m_composerArea;
    QPlainTextEdit* m_message;
    QLabel* m_counter;
    QPushButton* m_audienceMode;
    QPushButton* m_fileMode;
    QWidget* m_audienceBox;
    QWidget* m_fileBox;
    QComboBox* m_segmentBox;
    QWidget* m_tierRow;
    QComboBox* m_tierBox;
    QCheckBox* m_wallet;
    QPushButton* m_count;
    QLabel* m_countChip;
    QLineEdit* m_testMobile;
    QPushButton* m_test;
    QPushButton* m_start;
    QPushButton* m_sample;
    QPushButton* m_upload;
    QPushButton* m_refresh;
    QVBoxLayout* m_history;
};

} // namespace orvanta::sms
