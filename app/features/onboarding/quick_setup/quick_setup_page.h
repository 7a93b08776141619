#pragma once

#include "features/onboarding/quick_setup/quick_setup_prefs.h"
#include "features/onboarding/quick_setup/quick_setup_status.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace orvanta {

class AppBar;
class AppErrorState;
class SessionState;

// The quick-setup wizard: leads a shop owner from an incomplete account to
// a store that can sell (name, workspace mode, store, a first product, one
// sales channel). Texts are Persian in either language. Keeps nothing
// between openings: each opening loads the status afresh, and every choice
// that must last goes through QuickSetupService.
class QuickSetupPage final : public QWidget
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
    static QCoro::Task<> open(QWidget* from, SessionState& session, bool resume,
                              std::function<void()> onSessionChanged = {});

    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    const QString& errorText() const { return m_error; }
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
    AppBar* appBar() const { return m_appBar; }
    QPushButton* laterButton() const { return m_later; }
    QWidget* stepView() const { return m_stepView; }

    // The back arrow, Escape: closes the page (marking the wizard seen) only
    // when the user can leave and nothing is being saved.
    bool requestBack();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> reload(bool initial = false);
    void go(QuickSetupStep step);
    QCoro::Task<> markSeen();
    QCoro::Task<> leaveForLater();
    QCoro::Task<> dismissAll();
    QCoro::Task<> back();
    void startFromWelcome();
    QCoro::Task<> saveProfile();
    QCoro::Task<> selectWorkspace(WorkspaceMode mode);
    QCoro::Task<> createStore();
    void notifySessionChanged();

    QuickSetupStep afterProduct() const;
    void continueAfterProduct();
    QCoro::Task<> skipProduct();
    QCoro::Task<> openProductForm();
    QCoro::Task<> openQuickImport();
    QCoro::Task<> openProductPage(bool quickImport);
    QCoro::Task<> seedSampleProducts();
    QCoro::Task<> selectChannel(QuickSetupChannel channel);
    QCoro::Task<> skipChannel();
    QCoro::Task<> openConnect();
    QCoro::Task<> continueFromConnect();
    QCoro::Task<> continueFromFinish();

    std::optional<QuickSetupChannel> connectChannel() const;
    bool isConnected() const;
    void close(bool result);
    void showSnack(const QString& text);
    void refresh();
    // A step's save: busy while it runs; what failed stays on the step.
    void beginSave();
    void endSave(const QString& failure);
    void rebuildStepView();
    QWidget* buildStepView();

    SessionState& m_session;
    const bool m_resume;
    std::function<void()> m_onSessionChanged;

    bool m_loading = true;
    bool m_busy = false;
    QString m_error;
    QString m_stepError;
    std::optional<QuickSetupStatus> m_status;
    QuickSetupStep m_step = QuickSetupStep::welcome;
    std::optional<QuickSetupStep> m_shownStep;
    std::optional<QuickSetupChannel> m_selectedChannel;

    QLineEdit* m_nameField;
    QLineEdit* m_storeNameField;
    QLineEdit* m_inviteCodeField;

    AppBar* m_appBar;
    QPushButton* m_later;
    QStackedWidget* m_stack;
    QWidget* m_loadingView;
    AppErrorState* m_errorView;
    QScrollArea* m_scroll;
    QWidget* m_column;
    QVBoxLayout* m_columnLayout;
    QPointer<QWidget> m_stepView;
};

} // namespace orvanta
