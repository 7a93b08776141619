/*
 * Keeps quick-setup progress as JSON text in the preferences and decides whether the wizard should
 * open. The mark and set methods share one path: find the session's ids, read the entry, change a
 * copy, write the whole entry back. Because the whole entry is replaced, one change must finish
 * before the next begins, or the later write would drop the earlier one. The launch decision rests
 * on the login, the role in the current store and a freshly loaded status.
 */
#include "features/onboarding/quick_setup/quick_setup_service.h"

#include "core/prefs/prefs.h"
#include "core/session/session_state.h"
#include "features/onboarding/quick_setup/quick_setup_status.h"
#include "core/session/store_roles.h"

#include <stdexcept>

namespace orvanta::onboarding {

namespace {

// An id written as "7" or 7.0 gives none, the same as a missing one.
std::optional<qint64> integerId(const Json& record)
{
    if (!record.is_object())
        return std::nullopt;
    const auto it = record.find("id");
    // Only a number written as an integer, within 64 signed bits.
    if (it == record.end() || !it->is_number_integer())
        return std::nullopt;
    return json::integer(*it);
}

// A missing entry and an empty one look the same to callers, so loadPrefs() needs a single test.
QString storedText(const QString& key)
{
    return Prefs::current().string(key).value_or(QString());
}

} // namespace

// The store id wins when both are given. The "u" keeps the two kinds apart: store 7 has
// quick_setup_v1_7 and user 7 has quick_setup_v1_u7.
QString QuickSetupService::prefsKey(std::optional<qint64> storeId, std::optional<qint64> userId)
{
    if (storeId)
        return QStringLiteral("quick_setup_v1_") + QString::number(*storeId);
    if (userId)
        return QStringLiteral("quick_setup_v1_u") + QString::number(*userId);
    throw std::invalid_argument("storeId or userId required");
}

QCoro::Task<QuickSetupPrefs> QuickSetupService::loadPrefs(std::optional<qint64> storeId, std::optional<qint64> userId)
{
    // prefsKey() throws without an id, so this case has to end here.
    if (!storeId && !userId)
        co_return QuickSetupPrefs{};
    const QString key = prefsKey(storeId, userId);
    QString text = storedText(key);
    if (text.isEmpty() && storeId && userId) {
        // A store without progress of its own starts from what the user did
        // before any store existed; the user's entry stays for later stores.
        const QString userText = storedText(prefsKey(std::nullopt, userId));
        if (!userText.isEmpty()) {
            // Loading can therefore write. The text is copied before it is parsed, and from then
            // on the store's entry no longer follows the user's.
            Prefs::current().setString(key, userText);
            text = userText;
        }
    }
    if (text.isEmpty())
        co_return QuickSetupPrefs{};
    const std::optional<Json> parsed = json::parse(text.toUtf8());
    // Parsing can fail or yield something like a list; either way the user starts afresh instead
    // of getting an error.
    if (!parsed || !parsed->is_object())
        co_return QuickSetupPrefs{};
    co_return QuickSetupPrefs::fromJson(*parsed);
}

QCoro::Task<> QuickSetupService::savePrefs(QuickSetupPrefs prefs, std::optional<qint64> storeId,
                                           std::optional<qint64> userId)
{
    if (!storeId && !userId)
        co_return;
    const QString text = QString::fromStdString(prefs.toJson().dump());
    Prefs::current().setString(prefsKey(storeId, userId), text);
}

std::optional<qint64> QuickSetupService::storeIdOf(const SessionState& session)
{
    // The client's id wins even when currentStore() holds a different one.
    if (const std::optional<qint64> id = session.api().storeId())
        return id;
    return integerId(session.currentStore());
}

std::optional<qint64> QuickSetupService::userIdOf(const SessionState& session)
{
    return integerId(session.user());
}

QCoro::Task<QuickSetupPrefs> QuickSetupService::loadPrefsForSession(SessionState& session)
{
    const std::optional<qint64> storeId = storeIdOf(session);
    const std::optional<qint64> userId = userIdOf(session);
    QuickSetupPrefs prefs = co_await loadPrefs(storeId, userId);
    co_return prefs;
}

QCoro::Task<> QuickSetupService::savePrefsForSession(SessionState& session, QuickSetupPrefs prefs)
{
    const std::optional<qint64> storeId = storeIdOf(session);
    const std::optional<qint64> userId = userIdOf(session);
    co_await savePrefs(std::move(prefs), storeId, userId);
}

QCoro::Task<> QuickSetupService::markWizardSeen(SessionState& session)
{
    const QuickSetupPrefs prefs = co_await loadPrefsForSession(session);
    if (prefs.wizardSeen)
        co_return;
    QuickSetupPrefs next = prefs.copyWith({.wizardSeen = true});
    co_await savePrefsForSession(session, std::move(next));
}

QCoro::Task<> QuickSetupService::markDismissed(SessionState& session)
{
    const QuickSetupPrefs prefs = co_await loadPrefsForSession(session);
    // Dismissing also marks the wizard seen, so a later markWizardSeen() finds nothing to write.
    QuickSetupPrefs next = prefs.copyWith({.dismissed = true, .wizardSeen = true});
    co_await savePrefsForSession(session, std::move(next));
}

QCoro::Task<> QuickSetupService::markChannelSkipped(SessionState& session)
{
    const QuickSetupPrefs prefs = co_await loadPrefsForSession(session);
    // The channel needs the clear flag, since leaving selectedChannel unset would keep the old
    // one.
    QuickSetupPrefs next = prefs.copyWith({.clearSelectedChannel = true, .skippedChannel = true});
    co_await savePrefsForSession(session, std::move(next));
}

QCoro::Task<> QuickSetupService::setSelectedChannel(SessionState& session, std::optional<QuickSetupChannel> channel)
{
    const QuickSetupPrefs prefs = co_await loadPrefsForSession(session);
    // skippedChannel is set to false explicitly; left unset, an earlier skip would survive the new
    // choice.
    QuickSetupPrefs next = prefs.copyWith({.selectedChannel = channel, .skippedChannel = false});
    co_await savePrefsForSession(session, std::move(next));
}

QCoro::Task<> QuickSetupService::markProductSkipped(SessionState& session)
{
    const QuickSetupPrefs prefs = co_await loadPrefsForSession(session);
    QuickSetupPrefs next = prefs.copyWith({.skippedProduct = true});
    co_await savePrefsForSession(session, std::move(next));
}

QCoro::Task<> QuickSetupService::setWorkspaceMode(SessionState& session, WorkspaceMode mode)
{
    const QuickSetupPrefs prefs = co_await loadPrefsForSession(session);
    QuickSetupPrefs::Changes changes{.skippedChannel = false, .workspaceMode = mode};
    // Other modes leave the saved channel alone, so moving from Instagram-DM to full keeps
    // Instagram selected.
    if (mode == WorkspaceMode::instagramDm)
        changes.selectedChannel = QuickSetupChannel::instagram;
    QuickSetupPrefs next = prefs.copyWith(changes);
    co_await savePrefsForSession(session, std::move(next));
}

QCoro::Task<bool> QuickSetupService::shouldLaunch(SessionState& session, bool resume)
{
    if (!session.isLoggedIn())
        co_return false;
    // A current store that is not an object means no store, and then the role test is passed over.
    if (session.currentStore().is_object() && !StoreRoles::canManage(session.currentStore()))
        co_return false;
    if (resume) {
        const QuickSetupStatus status = co_await QuickSetupStatus::load(session);
        co_return status.shouldShowUi();
    }
    // Opening by itself is decided only on a status that could be read.
    const std::optional<QuickSetupStatus> status = co_await QuickSetupStatus::loadOrNone(session);
    // The status is tested before it is read, so a failed load gives false.
    co_return status && status->shouldAutoLaunch();
}

} // namespace orvanta::onboarding
