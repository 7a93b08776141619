#pragma once

#include "core/session/workspace_mode.h"
#include "features/onboarding/quick_setup/quick_setup_prefs.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace orvanta {
class SessionState;
} // namespace orvanta

namespace orvanta::onboarding {

// Where the signed-in user and the current store stand on the way to a
// store that can sell: a snapshot of the session, three backend reads and
// the saved progress. Loaded afresh by whoever needs one, never updated.
struct QuickSetupStatus
{
    QuickSetupPrefs prefs;
    bool needsProfile = false;
    bool hasStore = false;
    bool hasProduct = false;
    bool telegramActive = false;
    bool baleActive = false;
    bool instagramActive = false;
    bool hasApiKey = false;
    // The current store's mode; none without a store.
    std::optional<WorkspaceMode> workspaceMode;

    // A backend error on one of the reads only clears that read's flags; a
    // reply of another shape fails the whole load (std::runtime_error).
    static QCoro::Task<QuickSetupStatus> load(SessionState& session);
    // The same, or none (and a line in the log) when it cannot be loaded: for
    // the cards, which show nothing without one.
    static QCoro::Task<std::optional<QuickSetupStatus>> loadOrNone(SessionState& session);

    // The two halves of load(), for a page that loads through its page state:
    // fetch() gathers the saved progress, the session's store and the three
    // answers into one snapshot (a read that failed with a backend error is
    // left out), read() makes the status of a snapshot and throws
    // std::runtime_error for a reply of another shape.
    static QCoro::Task<Json> fetch(SessionState& session);
    static QuickSetupStatus read(const Json& snapshot);

    // The store's own mode, or before a store exists the one picked in the wizard.
    std::optional<WorkspaceMode> effectiveMode() const { return workspaceMode ? workspaceMode : prefs.workspaceMode; }
    bool isInstagramDm() const { return effectiveMode() == WorkspaceMode::instagramDm; }
    bool anyChannelReady() const { return telegramActive || baleActive || instagramActive || hasApiKey; }

    // Ready to sell: a product and a sales channel (Instagram in Instagram-DM mode).
    bool isActivated() const;
    bool shouldShowUi() const;
    bool shouldAutoLaunch() const;
    bool shouldShowDashboardCard() const;
    QList<QuickSetupStep> wizardSteps() const;
    QuickSetupStep resumeStep(bool fromStart) const;
};

} // namespace orvanta::onboarding
