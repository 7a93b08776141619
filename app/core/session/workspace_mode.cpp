/*
 * Converts a store's working mode between the enum and the server's text. Reading is lenient, with
 * full as the answer to whatever is not recognised, and both directions share one constant so that
 * they cannot drift apart.
 */
#include "core/session/workspace_mode.h"

namespace orvanta {

namespace {
constexpr auto kInstagramDm = "instagram_dm";
} // namespace

WorkspaceMode workspaceModeFromApi(const Json& value)
{
    return json::text(value) == QLatin1String(kInstagramDm) ? WorkspaceMode::instagramDm : WorkspaceMode::full;
}

QString workspaceModeToApi(WorkspaceMode mode)
{
    return mode == WorkspaceMode::instagramDm ? QString::fromLatin1(kInstagramDm) : QStringLiteral("full");
}

WorkspaceMode StoreWorkspaceMode::workspaceMode(const Json& store)
{
    if (!store.is_object())
        return WorkspaceMode::full;
    const auto it = store.find("workspace_mode");
    return it == store.end() ? WorkspaceMode::full : workspaceModeFromApi(*it);
}

} // namespace orvanta
