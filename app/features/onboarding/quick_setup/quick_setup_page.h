#pragma once

#include "core/widgets/app_page.h"
#include "core/widgets/page_actions.h"
#include "features/onboarding/quick_setup/quick_setup_prefs.h"
#include "features/onboarding/quick_setup/quick_setup_status.h"

#include <QPointer>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvanta {
class SessionState;
} // namespace orvanta

namespace orvanta::onboarding {

// The quick-setup wizard: leads a shop owner from an incomplete account to
// a store that can sell (name, workspace mode, store, a first product, one
// sales channel). Texts are Persian in either language. Keeps nothing
// between openings: each opening loads the status afresh, and every choice
// that must last goes through QuickSetupService.
class QuickSetupPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickSetupPage)

public:
    // resume false opens on the welcome step, true on the step the status
    // computes. onSessionChanged runs after the profile is saved and after a
    // store is created, so the opener can show the new user and store.
    QuickSetupPage(SessionState& session, bool resume, std::function<void()> onSessionChanged = {},
                   QWidget* parent = nullptr);
    ~QuickSetupPage() override;

    // Pushes the wizard on the navigator of from's root window and completes
    // when it closes (at once when there is no navigator).
    static OwnedTask<> open(QWidget* from, SessionState& session, bool resume,
                            std::function<void()> onSessionChanged = {});

    // The status is on its way.
    bool isLoading() const { return state().isFetching(); }
    // A step's save runs.
    bool isBusy() const;
    // The error view's message, empty while there is none.
    QString errorText() const;
    QuickSetupStep step() const { return m_step; }
    const std::optional<QuickSetupStatus>& status() const { return m_status; }
    std::optional<QuickSetupChannel> selectedChannel() const { return m_selectedChannel; }
    // The status is loaded, the user has a name and a store.
    bool canLeave() const;
    // The message of the last failed save, shown on its step until the next attempt.
    const QString& stepError() const { return m_stepError; }

    QLineEdit* nameField() const { return m_nameField; }
    QLineEdit* storeNameField() const { return m_storeNameField; }
    QLineEdit* inviteCodeField() const { return m_inviteCodeField; }
    QPushButton* laterButton() const { return m_later; }
    QWidget* stepView() const { return m_stepView; }

    // The back arrow, Escape and Alt+Left: while the status loads or failed
    // the page simply goes; once loaded, only when the user can leave and
    // nothing is being saved, and it marks the wizard seen first.
    bool goBack() override;

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    using Step = OwnedTask<> (QuickSetupPage::*)();

    QWidget* buildContent();
    void applyStatus(QuickSetupStatus&& status, bool pickStep);
    void go(QuickSetupStep step);
    bool isIdle() const { return !isBusy() && !isLoading(); }
    // Starts a step's action from a button or a key, unless one is running.
    void start(Step action, const char* what);
    void startTask(OwnedTask<> action, const char* what);

    // Leaving.
    OwnedTask<> markSeen();
    // The note that the wizard was seen, whose failure leaving does not wait for.
    OwnedTask<> markSeenIfPossible();
    OwnedTask<> leaveForLater();
    OwnedTask<> dismissAll();
    OwnedTask<> back();
    void close(bool result);

    // Welcome, profile, workspace and store.
    void startFromWelcome();
    OwnedTask<> saveProfile();
    OwnedTask<> selectWorkspace(WorkspaceMode mode);
    OwnedTask<> createStore();
    void notifySessionChanged();
    // A step's save through the page's actions: busy while it runs, a refusal
    // kept on the step; after a success onSuccess, the status again and the
    // success text. Completes with the answer when it went through. A save
    // that creates gives its lookup, writeKey, sent and onEarlier in
    // `creates`: it is never sent twice (PageActions).
    OwnedTask<std::optional<Json>> save(std::function<QCoro::Task<Json>()> request, std::function<void()> onSuccess = {},
                                        QString successText = {}, PageActions::Action creates = {});

    // Product, channel, connect and finish.
    QuickSetupStep afterProduct() const;
    OwnedTask<> skipProduct();
    OwnedTask<> openProductForm();
    OwnedTask<> openQuickImport();
    OwnedTask<> openProductPage(bool quickImport);
    OwnedTask<> seedSampleProducts();
    OwnedTask<> selectChannel(QuickSetupChannel channel);
    OwnedTask<> skipChannel();
    OwnedTask<> openConnect();
    OwnedTask<> continueFromConnect();
    OwnedTask<> continueFromFinish();
    std::optional<QuickSetupChannel> connectChannel() const;
    bool isConnected() const;

    // Drawing.
    void updateLeaveControls();
    void showBusy(bool busy);
    void rebuildStepView();
    QWidget* buildStepView();
    QWidget* buildStepContent();
    QWidget* buildProductStep();
    QWidget* buildChannelSteps();

    SessionState& m_session;
    const bool m_resume;
    std::function<void()> m_onSessionChanged;

    QString m_stepError;
    std::optional<QuickSetupStatus> m_status;
    QuickSetupStep m_step = QuickSetupStep::welcome;
    std::optional<QuickSetupStep> m_shownStep;
    std::optional<QuickSetupChannel> m_selectedChannel;
    // The step or the status changed since the step view was built.
    bool m_viewStale = true;

    QLineEdit* m_nameField;
    QLineEdit* m_storeNameField;
    QLineEdit* m_inviteCodeField;

    QPushButton* m_later;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_columnLayout = nullptr;
    QPointer<QWidget> m_stepView;
};

} // namespace orvanta::onboarding
