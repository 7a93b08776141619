/*
 * Keeps one program-wide table that maps a route id, optionally limited to a workspace mode, to a
 * page builder or a sheet coroutine. open looks the entry up and either awaits the sheet or builds
 * a page and pushes it on the navigator, handing the result back to its caller. ScopedRoutes swaps
 * the whole table for its own lifetime.
 */
#include "core/widgets/routes.h"

#include "core/widgets/navigator.h"

#include <QWidget>

namespace orvanta {

namespace {

QList<RouteEntry>& table()
{
    static QList<RouteEntry> entries;
    return entries;
}

} // namespace

void Routes::add(RouteEntry entry)
{
    table().append(std::move(entry));
}

void Routes::addPage(RouteId id, std::function<QWidget*(const RouteArgs&)> page, std::optional<WorkspaceMode> onlyIn)
{
    add({id, onlyIn, std::move(page), {}});
}

void Routes::addSheet(RouteId id, std::function<QCoro::Task<QVariant>(RouteArgs)> sheet)
{
    add({id, std::nullopt, {}, std::move(sheet)});
}

// The first match in table order wins, so an entry for one mode must come before a general one
// with the same id. The pointer leads into the table and may dangle once the table changes.
const RouteEntry* Routes::find(RouteId id, WorkspaceMode mode)
{
    for (const RouteEntry& entry : std::as_const(table())) {
        if (entry.id == id && (!entry.onlyIn || *entry.onlyIn == mode) && (entry.page || entry.sheet))
            return &entry;
    }
    return nullptr;
}

QWidget* Routes::build(RouteId id, const RouteArgs& args)
{
    const RouteEntry* entry = find(id, args.mode);
    QWidget* page = entry && entry->page ? entry->page(args) : nullptr;
    if (page)
        page->setProperty(recordKeyProperty, recordKey(id, args.id));
    return page;
}

QString Routes::recordKey(RouteId id, qint64 recordId)
{
    // Route 1 with record 23 gives "1:23" and route 12 with record 3 gives "12:3"; without the
    // colon both would be "123".
    return QString::number(int(id)) + QLatin1Char(':') + QString::number(recordId);
}

QCoro::Task<QVariant> Routes::open(RouteId id, RouteArgs args)
{
    const RouteEntry* entry = find(id, args.mode);
    if (!entry)
        co_return QVariant();
    if (entry->sheet) {
        // The entry may be replaced while the sheet is open; keep a copy.
        const auto sheet = entry->sheet;
        co_return co_await sheet(args);
    }
    Navigator* navigator = Navigator::of(args.context);
    QWidget* page = build(id, args);
    if (!navigator || !page) {
        // Without a navigator nobody has taken the page over, so it is deleted here; deleting null
        // does nothing.
        delete page;
        co_return QVariant();
    }
    co_return co_await navigator->push(page);
}

void Routes::clear()
{
    table().clear();
}

QList<RouteEntry> Routes::entries()
{
    return table();
}

void Routes::setEntries(QList<RouteEntry> entries)
{
    table() = std::move(entries);
}

ScopedRoutes::ScopedRoutes(QList<RouteEntry> entries)
    : m_saved(Routes::entries())
{
    Routes::setEntries(std::move(entries));
}

ScopedRoutes::~ScopedRoutes()
{
    // Routes added during the scope are discarded, and nested scopes must end in reverse order.
    Routes::setEntries(std::move(m_saved));
}

} // namespace orvanta
