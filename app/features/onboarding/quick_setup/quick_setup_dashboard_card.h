#pragma once

#include "core/async/owned_task.h"
#include "features/onboarding/quick_setup/quick_setup_status.h"

#include <QFrame>

#include <functional>
#include <optional>

class QLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvanta {
class PageActions;
class PageState;
class SessionState;
} // namespace orvanta

namespace orvanta::onboarding {

// The home pages' reminder of the setup still missing, for owners and
// admins (the host decides who sees it). Shown once the wizard has been seen
// and until the store can sell or the owner dismisses it; it reopens the
// wizard where the owner left off. Hidden while loading and when there is
// nothing to show. Texts are Persian in either language.
class QuickSetupDashboardCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickSetupDashboardCard)

public:
    // onChanged runs after the wizard closes and after a dismissal.
    QuickSetupDashboardCard(SessionState& session, std::function<void()> onChanged = {}, QWidget* parent = nullptr);
    ~QuickSetupDashboardCard() override;

    // No status to show yet (a load on its way, or none could be read).
    bool isLoading() const;
    const std::optional<QuickSetupStatus>& status() const { return m_status; }
    // Whether the card has anything to show.
    bool isShown() const;
    QPushButton* continueButton() const { return m_continue; }
    QToolButton* dismissButton() const { return m_dismiss; }

    OwnedTask<> load();

private:
    using Action = OwnedTask<> (QuickSetupDashboardCard::*)();
    void act(Action action, const char* what);
    OwnedTask<> openSetup();
    OwnedTask<> dismiss();
    void rebuild();
    QLayout* buildHead();

    SessionState& m_session;
    std::function<void()> m_onChanged;
    std::optional<QuickSetupStatus> m_status;
    // The status loads latest-wins (a store switch during a load); one action at a time.
    PageState* m_state;
    PageActions* m_actions;
    QWidget* m_content = nullptr;
    QPushButton* m_continue = nullptr;
    QToolButton* m_dismiss = nullptr;
};

} // namespace orvanta::onboarding
