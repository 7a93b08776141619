// The store administration screens against the seeded store: store
// information, the team and a member, the to-do board and a task, the
// activity log, tickets to the operator and the downloads.
#include "snapshot_registry.h"

#include "core/session/session_state.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "features/activity/activity_logs_page.h"
#include "features/activity/activity_routes.h"
#include "features/downloads/downloads_page.h"
#include "features/store/store_info_page.h"
#include "features/support/platform_ticket_detail_page.h"
#include "features/support/platform_tickets_page.h"
#include "features/team/team_member_page.h"
#include "features/team/team_page.h"
#include "features/todos/task_dialog.h"
#include "features/todos/todos_page.h"

using namespace orvanta::team;
using namespace orvanta::todos;
using namespace orvanta::support;
using namespace orvanta::store;
using namespace orvanta::downloads;
using namespace orvanta::activity;

using namespace orvanta;
using snapshot::Environment;

namespace {

// Shared path for the screens that show a page as the navigator's root. The page must be built
// after env.signIn(), since its constructor takes env.session. It is set as root before the wait.
// The wait needs both parts: content alone could be there while a fetch is still running, and an
// idle state alone could have nothing to show. The same typed pointer comes back so that a caller
// can go on to read the page's data.
template<typename Page>
Page* loaded(Environment& env, Page* page)
{
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); });
    return page;
}

} // namespace

ORVANTA_SNAPSHOT_SCREEN(store_info, "store_info", [](Environment& env) -> QWidget* {
    env.signIn();
    loaded(env, new StoreInfoPage(env.session));
    // The page is already the navigator's root, so there is no separate widget to hand back.
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(team, "team", [](Environment& env) -> QWidget* {
    env.signIn();
    loaded(env, new TeamPage(env.session));
    return nullptr;
})

// The admin's own record, as the owner sees it: the embedded log under it.
ORVANTA_SNAPSHOT_SCREEN(team_member, "team_member", [](Environment& env) -> QWidget* {
    env.signIn();
    registerActivityRoutes();
    // The team page is loaded first because its member records and responsibilities are the input
    // of the member page pushed over it.
    auto* team = loaded(env, new TeamPage(env.session));
    Json member;
    // A record without a user_id reads as 0 and so never matches 2. With no match, member keeps
    // its default value.
    for (const Json& m : team->members())
        if (m.value("user_id", 0) == 2)
            member = m;
    auto* page = new TeamMemberPage(env.session, member, team->responsibilities(), {[] {}, [] {}, {}});
    env.navigator.push(page);
    // The log is looked up again each time the condition runs, and the null test comes first, so
    // the wait also covers the time before the log exists.
    env.waitUntil([page] {
        auto* log = page->findChild<ActivityLogsPage*>();
        return log && log->state().hasContent();
    });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(todos, "todos", [](Environment& env) -> QWidget* {
    env.signIn();
    loaded(env, new TodosPage(env.session));
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(task_dialog, "task_dialog", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = loaded(env, new TodosPage(env.session));
    // The dialog needs a task to edit, so with an empty board the screen shows the board alone.
    if (!page->tasks().empty()) {
        auto* dialog = new TaskDialog(page, env.session, page->actions(), page->tasks().front(), page->lists(), page->members(), std::nullopt);
        dialog->open();
    }
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(activity_logs, "activity_logs", [](Environment& env) -> QWidget* {
    env.signIn();
    loaded(env, new ActivityLogsPage(env.session));
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(platform_tickets, "platform_tickets", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new PlatformTicketsPage(env.session);
    env.navigator.setRoot(page);
    // Content alone ends this wait; unlike loaded(), it doesn't also ask for the fetch to be over.
    env.waitUntil([page] { return page->state().hasContent(); });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(platform_ticket, "platform_ticket", [](Environment& env) -> QWidget* {
    env.signIn();
    loaded(env, new PlatformTicketDetailPage(env.session, 2));
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(downloads, "downloads", [](Environment& env) -> QWidget* {
    env.signIn();
    // Nothing is awaited here: the page takes no session, and it is returned instead of being set
    // as root.
    return new DownloadsPage;
})
