#pragma once

#include "core/json.h"
#include "core/widgets/app_page.h"
#include "features/customers/loyalty_settings.h"

#include <QMap>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace orvanta {
class EditSession;
class SessionState;
namespace ui {
class BusyButton;
}
} // namespace orvanta

namespace orvanta::customers {

// The loyalty club: the customers' wallet, cashback with its tiers and
// expiry, the refer-a-friend programme, and the club's figures.
class LoyaltySettingsPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoyaltySettingsPage)

public:
    explicit LoyaltySettingsPage(SessionState& session, QWidget* parent = nullptr);
    ~LoyaltySettingsPage() override;

    OwnedTask<> save();
    OwnedTask<> loadAnalytics();
    // The tier dialog: edits the tier at index, or adds one without it.
    OwnedTask<> showTierDialog(std::optional<int> index = std::nullopt);
    void deleteTier(int index);

    const loyalty::Settings& settings() const { return m_settings; }
    bool isLoaded() const;
    bool isSaving() const;
    bool isLoadingAnalytics() const;
    const std::optional<Json>& analytics() const { return m_analytics; }
    ui::BusyButton* saveButton() const { return m_save; }
    QToolButton* campaignsButton() const { return m_campaigns; }
    QTabWidget* tabs() const { return m_tabs; }
    // A field by its key ("loyalty_cashback_percent" …) and the error under it.
    QLineEdit* numberField(const QString& key) const { return m_fields.value(key); }
    QLabel* fieldError(const QString& key) const { return m_errors.value(key); }
    QCheckBox* switchOf(const QString& key) const { return m_switches.value(key); }
    QWidget* tierList() const { return m_tierList; }
    // For tests: the time new tier keys are made from.
    void setClockForTesting(std::function<qint64()> nowMs) { m_nowMs = std::move(nowMs); }

protected:
    OwnedTask<> load(LoadMode mode) override;

private:
    void buildTabs();
    QWidget* cashbackTab();
    QWidget* referralTab();
    QWidget* analyticsTab();
    void refreshAnalytics();
    void refreshTiers();
    void refreshVisibility();
    void refreshSaveState();
    void showFieldErrors(const QMap<QString, QString>& errors);
    QWidget* switchTile(const QString& key, const QString& title, const QString& subtitle, bool* value, QWidget* parent);
    QWidget* numberTile(const QString& key, const QString& label, const QString& helper, const QString& suffix,
                        QString* value, QWidget* parent);
    QWidget* saveFooter(QWidget* parent);

    SessionState& m_session;
    loyalty::Settings m_settings;
    // The settings as one form value: a reload keeps what was changed and not saved.
    EditSession* m_form;
    // The club's figures, loaded on their own.
    PageState* m_analyticsState;
    std::optional<Json> m_analytics;
    std::function<qint64()> m_nowMs;

    QStackedWidget* m_stack = nullptr;
    QTabWidget* m_tabs = nullptr;
    ui::BusyButton* m_save = nullptr;
    QToolButton* m_campaigns = nullptr;
    QMap<QString, QLineEdit*> m_fields;
    QMap<QString, QLabel*> m_errors;
    QMap<QString, QCheckBox*> m_switches;
    QList<ui::BusyButton*> m_footerSaves;
    QMap<QString, QWidget*> m_sections;
    QWidget* m_tierList = nullptr;
    QVBoxLayout* m_analyticsColumn = nullptr;
};

} // namespace orvanta::customers
