// Instagram keyword replies of the second store: the DM and comment rule
// pages, the rule editor (a product rule with its options open) and the
// comment replies page with a post chosen and a comment being answered.
#include "snapshot_registry.h"

#include "core/async/launch.h"
#include "core/widgets/navigator.h"
#include "features/channels/instagram_comment_automation_page.h"
#include "features/channels/instagram_comments_page.h"
#include "features/channels/instagram_dm_automation_page.h"
#include "features/channels/instagram_media_comments_panel.h"
#include "features/channels/widgets/instagram_keyword_rule_editor.h"
#include "features/channels/widgets/keyword_form_parts.h"

#include <QWidget>

using namespace orvanta::channels;

using namespace orvanta;
using snapshot::Environment;

namespace {

template<typename Page>
Page* rulePage(Environment& env, Page* page)
{
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); });
    return page;
}

} // namespace

ORVANTA_SNAPSHOT_SCREEN(keyword_dm, "keyword_dm", [](Environment& env) -> QWidget* {
    env.signIn();
    env.selectStore(2);
    rulePage(env, new InstagramDmAutomationPage(env.session, false));
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(keyword_comment, "keyword_comment", [](Environment& env) -> QWidget* {
    env.signIn();
    env.selectStore(2);
    rulePage(env, new InstagramCommentAutomationPage(env.session));
    return nullptr;
})

// The DM page's first rule opened in the editor, its more options shown.
ORVANTA_SNAPSHOT_SCREEN(keyword_rule_editor, "keyword_rule_editor", [](Environment& env) -> QWidget* {
    env.signIn();
    env.selectStore(2);
    auto* page = rulePage(env, new InstagramDmAutomationPage(env.session, false));
    launch(page, page->addOrEditRule(0));
    InstagramKeywordRuleEditor* editor = nullptr;
    env.waitUntil([&] { return (editor = env.root.findChild<InstagramKeywordRuleEditor*>()) != nullptr && editor->isVisible(); });
    if (editor)
        editor->moreOptions()->setExpanded(true);
    return nullptr;
})

// Wide, the posts beside the chosen post's comments with a reply being
// written; narrow, the posts alone.
ORVANTA_SNAPSHOT_SCREEN(keyword_comments, "keyword_comments", [](Environment& env) -> QWidget* {
    env.signIn();
    env.selectStore(2);
    auto* page = new InstagramCommentsPage(env.session);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); });
    if (!page->isSplit())
        return nullptr;
    launch(page, page->openPost(0));
    env.waitUntil([page] { return page->panel() && page->panel()->state().hasContent() && !page->panel()->state().isFetching(); });
    if (InstagramMediaCommentsPanel* panel = page->panel())
        launch(panel, panel->openComment(0));
    return nullptr;
})
