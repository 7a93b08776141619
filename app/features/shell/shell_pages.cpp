#include "features/shell/shell_pages.h"

// Pages of other areas, included here as they land.
#include "features/orders/order_detail_page.h"
#include "features/orders/orders_page.h"

namespace orvanta {

namespace {

using Args = ShellPageArgs;

// One line per page as its area lands, for example:
//   {ShellNavId::orders, {}, [](const Args& a) -> QWidget* { return new OrdersPage(a.session); }},
//   {ShellTarget::orderDetail, {}, [](const Args& a) -> QWidget* { return new OrderDetailPage(a.session, a.id); }},
//   {ShellNavId::dashboard, WorkspaceMode::full, [](const Args& a) -> QWidget* { return new DashboardPage(a.session); }},
// A sheet of another area fills `open` instead of `page`:
//   {ShellTarget::briefing, {}, {}, [](const Args& a) { showBriefingDetailSheet(a.context, a.id, a.session); }},
QList<ShellPageEntry> builtInTable()
{
    return {
        {ShellNavId::orders, {}, [](const Args& a) -> QWidget* { return new OrdersPage(a.session); }, {}},
        {ShellTarget::orderDetail, {}, [](const Args& a) -> QWidget* { return new OrderDetailPage(a.session, a.id); }, {}},
    };
}

std::optional<QList<ShellPageEntry>>& testTable()
{
    static std::optional<QList<ShellPageEntry>> table;
    return table;
}

const QList<ShellPageEntry>& table()
{
    static const QList<ShellPageEntry> builtIn = builtInTable();
    return testTable() ? *testTable() : builtIn;
}

} // namespace

const ShellPageEntry* ShellPages::find(const ShellPageKey& key, WorkspaceMode mode)
{
    for (const ShellPageEntry& entry : table()) {
        if (entry.key == key && (!entry.onlyIn || *entry.onlyIn == mode) && (entry.page || entry.open))
            return &entry;
    }
    return nullptr;
}

bool ShellPages::isShellOwn(ShellNavId id)
{
    switch (id) {
    case ShellNavId::switchWorkspaceMode:
    case ShellNavId::knowledgeBase:
    case ShellNavId::contactWhatsApp:
    case ShellNavId::switchStore:
    case ShellNavId::theme:
    case ShellNavId::language:
    case ShellNavId::logout:
        return true;
    default:
        return false;
    }
}

bool ShellPages::isAvailable(ShellNavId id, WorkspaceMode mode)
{
    return isShellOwn(id) || has(id, mode);
}

void ShellPages::setTableForTesting(std::optional<QList<ShellPageEntry>> table)
{
    testTable() = std::move(table);
}

} // namespace orvanta
