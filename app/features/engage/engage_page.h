#pragma once

#include "core/widgets/app_page.h"
#include "features/engage/engage_models.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace orvanta {
class EditSession;
class RecordListView;
class SearchField;
class SessionState;
} // namespace orvanta

namespace orvanta::engage {

// The start menu and showcase page: the start menu synced to Instagram,
// showcase packs, story replies and lead forms with the answers customers
// gave. Each tab is a form of its own with its own unsaved mark; leaving
// with one asks first.
class EngagePage final : public AppPage
{
    Q_OBJECT

public:
    explicit EngagePage(SessionState& session, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    SessionState& session() const { return m_session; }
    EditSession* profileForm() const { return m_profile; }
    EditSession* vitrinesForm() const { return m_vitrines; }
    EditSession* storyForm() const { return m_story; }
    EditSession* formsForm() const { return m_forms; }
    const Json& submissions() const { return m_submissions; }
    // The submissions' CSV in the page's language.
    QString submissionsCsv() const;

    // The editors, opened by the tabs' buttons (tests call them too).
    OwnedTask<> editQuestion(int index);
    OwnedTask<> editMenuItem(int index);
    OwnedTask<> editPack(int index);
    OwnedTask<> editForm(int index);

    LeaveQuestion leaveQuestion() const override;

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    QWidget* buildProfileTab();
    QWidget* buildVitrinesTab();
    QWidget* buildStoryTab();
    QWidget* buildFormsTab();
    QWidget* storyEditor(const QString& key, bool isReply);
    void renderProfile();
    void renderVitrines();
    void renderStory();
    void renderForms();
    void renderSubmissions();
    OwnedTask<> saveForms();
    OwnedTask<> reloadForms();

    QList<IceQuestion> questions() const;
    QList<MenuItem> menuItems() const;
    QList<Vitrine> packs() const;
    QList<FormDef> forms() const;
    StoryAction storyAction(const QString& key) const;
    QList<NamedId> packNames() const;
    QList<NamedId> formNames() const;
    void setPacks(const QList<Vitrine>& list);
    void setForms(const QList<FormDef>& list);
    void copyToClipboard(const QString& text, const QString& note);

    SessionState& m_session;
    EditSession* m_profile;
    EditSession* m_vitrines;
    EditSession* m_story;
    EditSession* m_forms;
    QTabWidget* m_tabs = nullptr;
    bool m_lastSyncOk = false;
    QString m_lastSyncError;
    Json m_submissions = Json::array();
    QString m_submissionFilter;
    QString m_submissionQuery;

    // Widgets each render refreshes.
    QLabel* m_profileBanner = nullptr;
    QLabel* m_syncLine = nullptr;
    QVBoxLayout* m_questionRows = nullptr;
    QPushButton* m_addQuestion = nullptr;
    QVBoxLayout* m_menuRows = nullptr;
    QPushButton* m_addMenuItem = nullptr;
    QLabel* m_vitrinesBanner = nullptr;
    QVBoxLayout* m_packRows = nullptr;
    QLabel* m_storyBanner = nullptr;
    QWidget* m_replyEditor = nullptr;
    QWidget* m_mentionEditor = nullptr;
    QVBoxLayout* m_storyEditors = nullptr;
    QLabel* m_formsBanner = nullptr;
    QVBoxLayout* m_formRows = nullptr;
    QPushButton* m_copyCsv = nullptr;
    QWidget* m_submissionFilters = nullptr;
    SearchField* m_submissionSearch = nullptr;
    QComboBox* m_submissionForm = nullptr;
    RecordListView* m_submissionList = nullptr;
};

} // namespace orvanta::engage
