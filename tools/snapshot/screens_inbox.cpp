// The Instagram inbox of the second store: the list with a chat beside it
// (the chat with a customer's photo and a reply the assistant holds), a chat
// on its own page, the media sheet and the voice note recorder.
#include "snapshot_registry.h"

#include "core/async/launch.h"
#include "core/widgets/instagram_media_sheet.h"
#include "core/widgets/navigator.h"
#include "core/widgets/voice_record_dialog.h"
#include "features/inbox/inbox_chat_panel.h"
#include "features/inbox/inbox_page.h"

#include <QWidget>

using namespace orvanta;
using namespace orvanta::inbox;
using snapshot::Environment;

namespace {

void waitForChat(Environment& env, InboxChatPanel* panel)
{
    env.waitUntil([panel] { return panel->state().hasContent() && !panel->state().isFetching(); });
}

} // namespace

// Wide, the list and the open chat side by side; narrow, the list alone.
ORVANTA_SNAPSHOT_SCREEN(inbox, "inbox", [](Environment& env) -> QWidget* {
    env.signIn();
    env.selectStore(2);
    auto* page = new InboxPage(env.session, true);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); });
    // Narrow, a chosen chat would open on its own page: the list stays alone.
    if (env.root.width() < 1024)
        return nullptr;
    page->select(302);
    if (InboxChatPanel* panel = page->chatPanel())
        waitForChat(env, panel);
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(conversation, "conversation", [](Environment& env) -> QWidget* {
    env.signIn();
    env.selectStore(2);
    env.navigator.setRoot(new QWidget);
    auto* page = new ConversationDetailPage(env.session, 302);
    launch(&env.navigator, [](Navigator* navigator, QWidget* pushed) -> OwnedTask<> { co_await navigator->push(pushed); }(&env.navigator, page));
    waitForChat(env, page->panel());
    return nullptr;
})

// The long chat, at its newest end.
ORVANTA_SNAPSHOT_SCREEN(conversation_long, "conversation_long", [](Environment& env) -> QWidget* {
    env.signIn();
    env.selectStore(2);
    auto* page = new ConversationDetailPage(env.session, 306);
    env.navigator.setRoot(page);
    waitForChat(env, page->panel());
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(media_sheet, "media_sheet", [](Environment& env) -> QWidget* {
    env.signIn();
    env.selectStore(2);
    auto* page = new ConversationDetailPage(env.session, 302);
    env.navigator.setRoot(page);
    waitForChat(env, page->panel());
    launch(page, [](QWidget* owner) -> OwnedTask<> { co_await pickInstagramMediaFromSheet(owner); }(page));
    env.waitUntil([&env] { return env.root.findChild<InstagramMediaSheet*>() != nullptr; });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(voice_recorder, "voice_recorder", [](Environment& env) -> QWidget* {
    env.signIn();
    env.selectStore(2);
    auto* page = new ConversationDetailPage(env.session, 302);
    env.navigator.setRoot(page);
    waitForChat(env, page->panel());
    auto* dialog = new VoiceRecordDialog(page);
    dialog->open();
    return nullptr;
})
