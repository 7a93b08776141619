#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"
#include "core/widgets/onboarding_tours.h"
#include "features/channels/channels_hub_data.h"

#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvanta {
class InstantControl;
class PageActions;
class RecordListView;
class SessionState;
namespace ui {
class ToggleSwitch;
}
} // namespace orvanta

namespace orvanta::channels {

class ApiKeyRowDelegate;
class SyncLogSection;

// The WordPress / WooCommerce tab of the web store: the plugin's guide and
// download, the hub address, the price and stock push switches, the store's
// API keys (a new key shown once) and the WordPress sync log. Its writes go
// through the page's actions: one at a time, the page reloaded after a key
// changed; a switch saves at once (back to its value when refused) and takes
// the store the backend answers with.
class WordpressPluginTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WordpressPluginTab)

public:
    WordpressPluginTab(SessionState& session, PageActions& actions, const ChannelsOnboardingKeys& keys,
                       QWidget* parent = nullptr);

    // What a load of the hub found.
    void setData(const ChannelsHubData& data);

    OwnedTask<> createApiKey();
    // Asks first; a key without an id does nothing.
    OwnedTask<> revokeKey(Json key);
    // As a press of the switch: saves the value chosen.
    void setPushPrices(bool on);
    void setPushStock(bool on);
    OwnedTask<> downloadPlugin();
    void copyHubUrl();
    void copyCreatedKey();

    const std::optional<QString>& createdKey() const { return m_createdKey; }
    const WordpressSettings& settings() const { return m_settings; }
    QLabel* pricesSiteLabel() const { return m_pricesSite; }

    QLineEdit* keyNameField() const { return m_keyName; }
    QPushButton* createKeyButton() const { return m_createKey; }
    QPushButton* downloadButton() const { return m_download; }
    QPushButton* copyHubButton() const { return m_copyHub; }
    ui::ToggleSwitch* pricesSwitch() const { return m_prices; }
    ui::ToggleSwitch* stockSwitch() const { return m_stock; }
    QLabel* notReadyLabel() const { return m_notReady; }
    QFrame* createdKeyBox() const { return m_createdBox; }
    QLabel* createdKeyLabel() const { return m_createdLabel; }
    RecordListView* keyList() const { return m_keyList; }
    QLabel* noKeysLabel() const { return m_noKeys; }
    SyncLogSection* syncLogs() const { return m_syncLogs; }
    QWidget* apiKeySection() const { return m_keySection; }

private:
    QWidget* buildSyncCard();
    QWidget* buildKeySection();
    OwnedTask<Json> push(const char* key, bool on);
    void takeStore(const char* key, const Json& answer);
    OwnedTask<> refreshReadiness();
    void refreshSwitches();
    void refreshCreatedKey();
    void onKeyActivated(int row);

    SessionState& m_session;
    PageActions& m_actions;
    WordpressSettings m_settings;
    std::optional<QString> m_createdKey;
    // The keys as last loaded: a key made since is told apart from them.
    Json m_keys = Json::array();
    QPoint m_keyPress;

    QPushButton* m_download = nullptr;
    QPushButton* m_copyHub = nullptr;
    ui::ToggleSwitch* m_prices = nullptr;
    ui::ToggleSwitch* m_stock = nullptr;
    InstantControl* m_pricesControl = nullptr;
    InstantControl* m_stockControl = nullptr;
    QLabel* m_pricesSite = nullptr;
    QLabel* m_stockSite = nullptr;
    QLabel* m_notReady = nullptr;
    QWidget* m_keySection = nullptr;
    QLineEdit* m_keyName = nullptr;
    QPushButton* m_createKey = nullptr;
    QFrame* m_createdBox = nullptr;
    QLabel* m_createdLabel = nullptr;
    QLabel* m_noKeys = nullptr;
    RecordListView* m_keyList = nullptr;
    ApiKeyRowDelegate* m_keyDelegate = nullptr;
    SyncLogSection* m_syncLogs = nullptr;
};

} // namespace orvanta::channels
