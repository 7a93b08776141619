#pragma once

#include "core/json.h"

#include <QString>

namespace orvanta {

// How a store works: every sales channel, or Instagram direct messages only.
enum class WorkspaceMode { full, instagramDm };

// "instagram_dm" exactly (case matters) is instagramDm; anything else, null
// included, is full.
WorkspaceMode workspaceModeFromApi(const Json& value);
// The wire text: "full" or "instagram_dm".
QString workspaceModeToApi(WorkspaceMode mode);

struct StoreWorkspaceMode
{
    // The mode of a store record; a null record is full.
    static WorkspaceMode workspaceMode(const Json& store);
};

} // namespace orvanta
