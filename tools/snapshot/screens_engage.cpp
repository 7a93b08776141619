// The Instagram store's start menu and showcase page (its four tabs and the
// pack and form editors) and the smart assistant (its three tabs, its
// working hours and the pending replies sheet).
#include "snapshot_registry.h"

#include "core/async/launch.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/navigator.h"
#include "features/engage/assistant_page.h"
#include "features/engage/engage_page.h"
#include "features/engage/pending_replies_sheet.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

using namespace orvanta;
using namespace orvanta::engage;
using snapshot::Environment;

namespace {

// Opens the engage page for store 2 on the given tab: 0 is the menu, 1 the showcases, 2 the
// stories and 3 the forms. The store is selected after signing in and before the page is built
// from the session. The tab is set once the content is in, and the page is returned so that the
// editor screens can act on it.
EngagePage* engageOn(Environment& env, int tab)
{
    env.signIn();
    env.selectStore(2);
    auto* page = new EngagePage(env.session);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); });
    page->tabs()->setCurrentIndex(tab);
    return page;
}

// Follows the same order as engageOn: sign in, select store 2, show the page, wait, then set the
// tab. Here tab 0 is the overview, 1 the persona and 2 the rules.
AssistantPage* assistantOn(Environment& env, int tab)
{
    env.signIn();
    env.selectStore(2);
    auto* page = new AssistantPage(env.session);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); });
    page->tabs()->setCurrentIndex(tab);
    return page;
}

} // namespace

ORVANTA_SNAPSHOT_SCREEN(engage_menu, "engage_menu", [](Environment& env) -> QWidget* {
    engageOn(env, 0);
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(engage_showcases, "engage_showcases", [](Environment& env) -> QWidget* {
    engageOn(env, 1);
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(engage_stories, "engage_stories", [](Environment& env) -> QWidget* {
    engageOn(env, 2);
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(engage_forms, "engage_forms", [](Environment& env) -> QWidget* {
    engageOn(env, 3);
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(engage_pack_editor, "engage_pack_editor", [](Environment& env) -> QWidget* {
    EngagePage* page = engageOn(env, 1);
    // The editor is launched, not awaited, because its result comes only when the sheet is closed.
    // The wait below looks for the sheet by type and object name under the environment's root, not
    // under the page.
    launch(page, page->editPack(0));
    env.waitUntil([&env] { return env.root.findChild<AppFormSheet*>(QStringLiteral("packEditor")) != nullptr; });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(engage_form_editor, "engage_form_editor", [](Environment& env) -> QWidget* {
    EngagePage* page = engageOn(env, 3);
    // The forms tab is opened first, so the editor appears over the list its form belongs to.
    launch(page, page->editForm(1));
    env.waitUntil([&env] { return env.root.findChild<AppFormSheet*>(QStringLiteral("formEditor")) != nullptr; });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(assistant_overview, "assistant_overview", [](Environment& env) -> QWidget* {
    assistantOn(env, 0);
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(assistant_persona, "assistant_persona", [](Environment& env) -> QWidget* {
    assistantOn(env, 1);
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(assistant_rules, "assistant_rules", [](Environment& env) -> QWidget* {
    assistantOn(env, 2);
    return nullptr;
})

// The advanced rules open with working hours on: the days, the times and
// the keyword fields.
ORVANTA_SNAPSHOT_SCREEN(assistant_hours, "assistant_hours", [](Environment& env) -> QWidget* {
    AssistantPage* page = assistantOn(env, 2);
    // Each click flips its control, so this counts on the advanced part being closed and the hours
    // being off at the start. The object names must match those set in the page, as the results
    // are used directly.
    page->findChild<QToolButton*>(QStringLiteral("advancedToggle"))->click();
    page->findChild<QCheckBox*>(QStringLiteral("hoursSwitch"))->click();
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(assistant_pending, "assistant_pending", [](Environment& env) -> QWidget* {
    AssistantPage* page = assistantOn(env, 0);
    launch(page, page->openPendingSheet());
    // The sheet can appear before its replies do, so finding it is not enough: the wait goes on
    // until at least one reply is listed.
    env.waitUntil([&env] {
        auto* sheet = env.root.findChild<PendingRepliesSheet*>();
        return sheet && !sheet->replies().empty();
    });
    return nullptr;
})
