#pragma once

#include "core/json.h"
#include "core/page/page_state.h"
#include "core/widgets/app_page.h"
#include "core/widgets/edit_session.h"
#include "features/channels/widgets/instagram_keyword_rule_models.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvanta {
class FlowLayout;
class RecordListView;
class SessionState;
namespace ui {
class BusyButton;
}
} // namespace orvanta

namespace orvanta::channels {

class ExpansionSection;
class KeywordRuleRowDelegate;

// What tells the two keyword rule pages apart.
struct KeywordAutomationKind
{
    bool comment = false;
    QString settingsPath;
    QString statsPath;
    QString simulateChannel;
    QString copySource;
};

// The tools both keyword rule pages share: one load of the settings,
// statistics, showcase packs and keyword suggestions; the rule cards with
// their editor and the duplicate warning; suggestions; the reply simulator;
// statistics with recipients; copying the other page's rules; and one save of
// the whole settings after every change (a save asked for during a save is
// followed by one more with the latest state). Save and copy need a load
// that succeeded, so start values never overwrite the shop's rules.
class KeywordAutomationPage : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeywordAutomationPage)

public:
    ~KeywordAutomationPage() override;

    const QList<InstagramKeywordRuleDraft>& rules() const { return m_rules; }
    const QList<InstagramVitrinePackOption>& vitrinePacks() const { return m_packs; }
    const Json& suggestions() const { return m_suggestions; }
    const Json& stats() const { return m_stats; }
    bool hasConflicts() const;
    EditSession* form() const { return m_form; }

    RecordListView* ruleList() const { return m_ruleList; }
    QPushButton* saveButton() const;
    QToolButton* copyButton() const { return m_copyButton; }
    QPushButton* addButton() const { return m_addButton; }
    QLineEdit* simulateField() const { return m_simulateField; }
    QPushButton* simulateButton() const { return m_simulateButton; }
    QLabel* simulateResult() const { return m_simulateResult; }
    QWidget* conflictBox() const { return m_conflictBox; }
    QWidget* suggestionBox() const { return m_suggestionBox; }
    QList<QPushButton*> suggestionChips() const;
    ExpansionSection* recipientsSection() const { return m_recipients; }
    QList<QLabel*> statValues() const;
    QPushButton* statsRefresh() const { return m_statsRefresh; }

    // The editor on a rule (or a new one) and its result stored and saved.
    OwnedTask<> addOrEditRule(std::optional<int> position = std::nullopt);
    void revealRule(int row);
    OwnedTask<> deleteRule(int position);
    OwnedTask<> applySuggestion(Json suggestion);
    OwnedTask<> runSimulate();
    OwnedTask<> copyFromOther();
    OwnedTask<> reloadStats();
    // Saves the whole settings; whether this save (or the one it was folded into) landed.
    OwnedTask<bool> save();
    // The simulator's result text for an answer.
    // The count message of a copy: from the DM rules (on the comment page) or from the comment rules.
    static QString copiedText(int copied, bool fromDms);
    static QString simulationText(const Json& answer, bool fa);
    // The rule a suggestion makes (the editor opens on it).
    static InstagramKeywordRuleDraft ruleFromSuggestion(const Json& suggestion);
    // The keywords of every rule but the one at the position.
    QStringList knownPayloadsExcept(std::optional<int> position) const;

protected:
    KeywordAutomationPage(SessionState& session, KeywordAutomationKind kind, const QString& title, bool embedded);

    OwnedTask<> load(LoadMode mode) override;
    void render() override;

    // The page's own form values from a loaded "data" (and the stats answer's "data").
    virtual Json readSettings(const Json& settings, const Json& stats) = 0;
    // The PUT body from the form's values ("rules" is the rules' JSON).
    virtual Json body(const Json& values) const = 0;
    virtual QString savedText() const = 0;
    // A save's answer landed (the comment page takes the rate limit).
    virtual void onSaved(const Json&) {}
    // The stats reloaded (the comment page takes the rate limit).
    virtual void onStats(const Json&) {}
    virtual void renderSettings() {}
    // The parts of a rule card's line particular to the page.
    virtual QStringList ruleLineParts(const InstagramKeywordRuleDraft& rule) const = 0;

    // The content column the subclass fills, in its own order, from these sections.
    QVBoxLayout* column() const { return m_column; }
    QWidget* introLabel(const QString& text);
    QWidget* conflictSection() const { return m_conflictBox; }
    QWidget* statsChips() const { return m_statsChips; }
    QWidget* simulatorSection() const;
    QWidget* suggestionSection() const { return m_suggestionBox; }
    QWidget* rulesSection() const { return m_rulesSection; }
    ExpansionSection* recipientDetails() const { return m_recipients; }
    QLayout* simulatorExtra() const;
    void setSimulateTexts(const QString& label, const QString& hint);
    void addStatChip(const QString& label, const char* key);
    // Adds the Save button and copy menu (app bar, or the embedded title row).
    void buildActions(const QString& title, bool embedded);
    // The extra body keys of the simulator (the comment page's post id).
    virtual Json simulateExtra() const { return Json::object(); }
    EditSession::Save saveRequest();
    static QString pick(const QString& fa, const QString& en);

    SessionState& m_session;
    const KeywordAutomationKind m_kind;
    EditSession* m_form;

private:
    struct Loaded
    {
        Json settings;
        Json stats;
        QList<InstagramVitrinePackOption> packs;
        Json suggestions;
    };
    static Loaded readAll(const Json& records);
    void applyLoaded(Loaded&& loaded);
    void setRules(QList<InstagramKeywordRuleDraft> rules, QList<quint64> keys);
    // A rule added at the end of the list.
    void appendRule(const InstagramKeywordRuleDraft& rule);
    void renderRules();
    void renderStats();
    void renderSuggestions();
    void buildSimulator();
    void buildRules();
    void buildStats();

    QList<InstagramKeywordRuleDraft> m_rules;
    // Which rule each place holds, kept through every change of the list: an
    // editor's result replaces the rule it was opened on, whatever the ids say
    // (rules read without one all share the same).
    QList<quint64> m_ruleKeys;
    quint64 m_lastRuleKey = 0;
    QList<InstagramVitrinePackOption> m_packs;
    Json m_suggestions = Json::array();
    Json m_stats = Json::object();
    Json m_recipientsList = Json::array();
    PageState* m_statsState;
    PageState* m_simulateState;

    QVBoxLayout* m_column = nullptr;
    ui::BusyButton* m_saveButton = nullptr;
    QToolButton* m_copyButton = nullptr;
    QPushButton* m_addButton = nullptr;
    QWidget* m_conflictBox = nullptr;
    QWidget* m_statsChips = nullptr;
    FlowLayout* m_statsLayout = nullptr;
    QList<std::pair<QLabel*, const char*>> m_statLabels;
    QPushButton* m_statsRefresh = nullptr;
    ExpansionSection* m_recipients = nullptr;
    QVBoxLayout* m_recipientRows = nullptr;
    ExpansionSection* m_simulator = nullptr;
    QLabel* m_simulateLabel = nullptr;
    QLineEdit* m_simulateField = nullptr;
    QVBoxLayout* m_simulateExtra = nullptr;
    QPushButton* m_simulateButton = nullptr;
    QLabel* m_simulateResult = nullptr;
    QWidget* m_suggestionBox = nullptr;
    FlowLayout* m_suggestionLayout = nullptr;
    QWidget* m_rulesSection = nullptr;
    QWidget* m_emptyRules = nullptr;
    RecordListView* m_ruleList = nullptr;
    KeywordRuleRowDelegate* m_ruleDelegate = nullptr;
};

} // namespace orvanta::channels
