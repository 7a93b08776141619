#pragma once

#include "core/widgets/app_page.h"
#include "features/engage/assistant_settings.h"

#include <QList>

#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QVBoxLayout;

namespace orvanta {
class EditSession;
class SessionState;
namespace ui {
class BusyButton;
}
} // namespace orvanta

namespace orvanta::engage {

// The smart assistant: its overview (wallet, week, pending replies), its
// personas with the A/B test and trial replies, and its rules. The settings
// are one form: one save at a time, a change made meanwhile saved after it,
// and the switches, chips and sliders that save at once go back when the
// save fails.
class AssistantPage final : public AppPage
{
    Q_OBJECT

public:
    explicit AssistantPage(SessionState& session, QWidget* parent = nullptr);

    EditSession* form() const { return m_form; }
    QTabWidget* tabs() const { return m_tabs; }
    // The settings the form holds now, as they would be sent.
    AssistantSettings current() const;
    OwnedTask<> runPreview();
    OwnedTask<> openPendingSheet();

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    // Edits that wait for a save (the unsaved banner and the Save buttons).
    bool hasUnsavedEdits() const;
    QWidget* buildOverview();
    QWidget* buildPersonaTab();
    QWidget* buildRulesTab();
    void renderOverview();
    void renderPersonas();
    void renderRules();
    OwnedTask<> save(bool silent);
    OwnedTask<> refreshOverviewQuiet();
    OwnedTask<> pickTime(bool start);
    void edit(const std::function<void(AssistantSettings&)>& change);
    void showInstructionsCount();
    void setForbiddenText(const QString& text);
    void openRoute(int route);

    SessionState& m_session;
    EditSession* m_form;
    QTabWidget* m_tabs = nullptr;
    Json m_status = Json::object();
    Json m_kpi = Json::object();
    Json m_ab = Json::object();
    std::optional<QString> m_previewReply;
    bool m_previewHandoff = false;
    std::optional<qint64> m_previewsLeft;

    QCheckBox* m_enabled = nullptr;
    QLabel* m_banner = nullptr;
    QPushButton* m_bannerSave = nullptr;
    ui::BusyButton* m_barSave = nullptr;
    QVBoxLayout* m_notices = nullptr;
    QVBoxLayout* m_personaRows = nullptr;
    QLineEdit* m_personaName = nullptr;
    QVBoxLayout* m_toneRow = nullptr;
    QPlainTextEdit* m_instructions = nullptr;
    QLabel* m_instructionsCount = nullptr;
    QPlainTextEdit* m_forbidden = nullptr;
    QPlainTextEdit* m_forbiddenRules = nullptr;
    QPlainTextEdit* m_previewText = nullptr;
    ui::BusyButton* m_previewButton = nullptr;
    QLabel* m_previewAnswer = nullptr;
    QCheckBox* m_abEnabled = nullptr;
    QComboBox* m_personaA = nullptr;
    QComboBox* m_personaB = nullptr;
    QSlider* m_traffic = nullptr;
    QLabel* m_trafficLine = nullptr;
    QLabel* m_abLine = nullptr;
    QSlider* m_suggestions = nullptr;
    QLabel* m_suggestionsValue = nullptr;
    QList<QPushButton*> m_resumeChips;
    QWidget* m_hoursBox = nullptr;
    QList<QCheckBox*> m_dayChips;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_endButton = nullptr;
    QPlainTextEdit* m_outside = nullptr;
    QPlainTextEdit* m_escalation = nullptr;
    QLabel* m_escalationNote = nullptr;
    QPlainTextEdit* m_approval = nullptr;
    QLabel* m_approvalNote = nullptr;
};

} // namespace orvanta::engage
