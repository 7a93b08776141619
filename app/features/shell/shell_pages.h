#pragma once

#include "core/session/workspace_mode.h"
#include "core/widgets/routes.h"
#include "features/shell/shell_destinations.h"

#include <optional>

namespace orvanta::shell {

// Which route a menu entry leads to, and whether it leads anywhere yet.
class ShellPages final
{
public:
    // The route of a menu entry; nullopt for the entries the shell handles itself.
    static std::optional<RouteId> routeOf(ShellNavId id, WorkspaceMode mode);
    static bool has(ShellNavId id, WorkspaceMode mode);
    // Whether a menu entry leads somewhere: the shell's own entries (theme,
    // language, store switch, outside links …) always do.
    static bool isAvailable(ShellNavId id, WorkspaceMode mode);
    // Ids the shell handles itself, without a page of another area.
    static bool isShellOwn(ShellNavId id);

    ShellPages() = delete;
};

} // namespace orvanta::shell
