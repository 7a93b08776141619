#pragma once

#include "core/session/workspace_mode.h"
#include "features/onboarding/quick_setup/quick_setup_prefs.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orvanta {
class SessionState;
} // namespace orvanta

namespace orvanta::onboarding {

// The quick-setup progress in the preferences (Prefs::current()): per store
// once a store id is known, per user before. Each change reads the whole
// entry, changes it and writes it back.
class QuickSetupService final
{
public:
    // "quick_setup_v1_" + store id, else "quick_setup_v1_u" + user id;
    // std::invalid_argument without either.
    static QString prefsKey(std::optional<qint64> storeId, std::optional<qint64> userId);

    // Both ids none: the defaults. A store without an entry of its own starts
    // from the user's entry (copied to the store key). Text that is not a
    // JSON object reads as the defaults.
    static QCoro::Task<QuickSetupPrefs> loadPrefs(std::optional<qint64> storeId, std::optional<qint64> userId);
    // Both ids none: nothing is written.
    static QCoro::Task<> savePrefs(QuickSetupPrefs prefs, std::optional<qint64> storeId, std::optional<qint64> userId);

    // The session's ids: the client's store id (else the current store's
    // "id") and the user's "id", each only when it is an integer.
    static std::optional<qint64> storeIdOf(const SessionState& session);
    static std::optional<qint64> userIdOf(const SessionState& session);

    static QCoro::Task<QuickSetupPrefs> loadPrefsForSession(SessionState& session);
    static QCoro::Task<> savePrefsForSession(SessionState& session, QuickSetupPrefs prefs);

    // Writes only when the wizard was not yet marked seen.
    static QCoro::Task<> markWizardSeen(SessionState& session);
    // Dismissed and seen.
    static QCoro::Task<> markDismissed(SessionState& session);
    // Skipped, and no channel selected.
    static QCoro::Task<> markChannelSkipped(SessionState& session);
    // The channel (none keeps the saved one), and the channel no longer skipped.
    static QCoro::Task<> setSelectedChannel(SessionState& session, std::optional<QuickSetupChannel> channel);
    static QCoro::Task<> markProductSkipped(SessionState& session);
    // Only the local choice; Instagram-DM also selects the Instagram channel.
    static QCoro::Task<> setWorkspaceMode(SessionState& session, WorkspaceMode mode);

    // For the shell: whether to open the wizard by itself (resume false) or
    // on the user's request (resume true). Never for a signed-out user, nor
    // for a store member who is not owner or admin; a user without a store
    // gets it whatever the role.
    static QCoro::Task<bool> shouldLaunch(SessionState& session, bool resume = false);
    static QCoro::Task<bool> shouldAutoLaunch(SessionState& session) { return shouldLaunch(session, false); }

    QuickSetupService() = delete;
};

} // namespace orvanta::onboarding
