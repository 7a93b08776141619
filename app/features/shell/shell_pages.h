#pragma once

#include "core/session/workspace_mode.h"
#include "features/shell/shell_destinations.h"

#include <QList>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <variant>

class QWidget;

namespace orvanta {

class SessionState;

// What the shell opens besides its menu destinations: the add flow's two
// pages and the targets of deep links.
enum class ShellTarget { productForm, productImport, orderDetail, platformTicketDetail, briefing };

using ShellPageKey = std::variant<ShellNavId, ShellTarget>;

// Everything a page of another area may be built with; each entry reads what
// its constructor takes.
struct ShellPageArgs
{
    SessionState& session;
    // The shell: the parent of sheets that an entry opens itself.
    QWidget* context = nullptr;
    WorkspaceMode mode = WorkspaceMode::full;
    // True for the page of a primary tab, under the shell's own app bar.
    bool embedded = false;
    // The products tab reloads quietly when this changes. A page that has a
    // "refreshCounter" property gets the new value set on it instead of
    // being built again.
    int productsRefreshCounter = 0;
    // For the Instagram home: its inbox chip.
    std::function<void()> onOpenInbox;
    // The order, ticket or briefing id of a deep link.
    qint64 id = 0;
};

struct ShellPageEntry
{
    ShellPageKey key;
    // Set when the entry applies in one workspace mode only (the two home pages).
    std::optional<WorkspaceMode> onlyIn;
    // Builds the page to show as a tab or to push.
    std::function<QWidget*(const ShellPageArgs&)> page;
    // Opens a sheet of another area itself (the briefing); used when `page` is empty.
    std::function<void(const ShellPageArgs&)> open;
};

// The one table of the pages that the shell reaches in other areas. A key
// without an entry is not built yet: its menu entries are hidden, its tab
// shows a placeholder and a deep link to it does nothing.
class ShellPages final
{
public:
    static const ShellPageEntry* find(const ShellPageKey& key, WorkspaceMode mode);
    static bool has(const ShellPageKey& key, WorkspaceMode mode) { return find(key, mode) != nullptr; }

    // Whether a menu entry leads somewhere: the shell's own entries (theme,
    // language, store switch, outside links …) always do.
    static bool isAvailable(ShellNavId id, WorkspaceMode mode);
    // Ids the shell handles itself, without a page of another area.
    static bool isShellOwn(ShellNavId id);

    // Tests replace the table; nullopt restores the built-in one.
    static void setTableForTesting(std::optional<QList<ShellPageEntry>> table);

    ShellPages() = delete;
};

} // namespace orvanta
