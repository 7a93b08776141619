// Selling on Instagram: the connect page in its three states, the
// walkthrough, the catalog and showcase pickers, the payment dialog, the
// payment review bar, the canned replies editor and checkout in DM.
#include "snapshot_registry.h"

#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/widgets/inbox_catalog_picker.h"
#include "core/widgets/navigator.h"
#include "dev_server.h"
#include "features/channels/instagram_connect_page.h"
#include "features/channels/instagram_self_serve_page.h"
#include "features/inbox/inbox_chat_panel.h"
#include "core/widgets/inbox_quick_replies_sheet.h"

#include <QPushButton>
#include <QWidget>

using namespace orvanta::channels;

using namespace orvanta;
using snapshot::Environment;

namespace {

// Opens conversation 302 of store 2 and returns when the chat panel has content and is not
// fetching. selectStore finishes before the page is built, so the page starts with the session
// already on that store. The page is the navigator's root from here on, so the builders that use
// it return nullptr.
inbox::ConversationDetailPage* chat(Environment& env)
{
    env.signIn();
    env.selectStore(2);
    auto* page = new inbox::ConversationDetailPage(env.session, 302);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->panel()->state().hasContent() && !page->panel()->state().isFetching(); });
    return page;
}

// Shows the connect page and returns once its body has left the loading state. It neither signs in
// nor picks a store: callers do that first, along with any change to the server's data, because
// the page loads during the wait in here.
channels::InstagramConnectPage* connectPage(Environment& env)
{
    auto* page = new channels::InstagramConnectPage(env.session, std::nullopt);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->body() != channels::InstagramConnectPage::Body::loading; });
    return page;
}

} // namespace

// The full store waits behind the gate.
ORVANTA_SNAPSHOT_SCREEN(instagram_waitlist, "instagram_waitlist", [](Environment& env) -> QWidget* {
    env.signIn();
    connectPage(env);
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(instagram_connect, "instagram_connect", [](Environment& env) -> QWidget* {
    env.signIn();
    // Set before connectPage so that the page loads against it: the gate stays on, but this entry
    // is approved and may connect.
    env.server.data()["instagram_access"] = Json{{"1", Json{{"gate_enabled", true}, {"can_connect", true}, {"status", "approved"}}}};
    connectPage(env);
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(instagram_connected, "instagram_connected", [](Environment& env) -> QWidget* {
    env.signIn();
    env.selectStore(2);
    auto* page = connectPage(env);
    // The task runs on the event loop, so the wait below is what lets it progress until the page
    // reports a connection.
    launch(page, page->refreshChannel(false));
    env.waitUntil([page] { return page->isConnected(); });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(instagram_walkthrough, "instagram_walkthrough", [](Environment& env) -> QWidget* {
    env.signIn();
    // Here the gate is turned off altogether, in contrast to the approved entry of
    // instagram_connect.
    env.server.data()["instagram_access"] = Json{{"1", Json{{"gate_enabled", false}}}};
    auto* page = connectPage(env);
    launch(page, page->openWalkthrough());
    env.waitUntil([&env] { return env.root.findChild<QWidget*>(QStringLiteral("instagramConnectWalkthrough")) != nullptr; });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(catalog_picker, "catalog_picker", [](Environment& env) -> QWidget* {
    auto* page = chat(env);
    // The lambda takes its pointers as parameters instead of capturing them. A coroutine copies
    // its parameters into its own frame, while captures would live in the temporary lambda object,
    // which is gone after this statement although the coroutine may still be suspended.
    launch(page, [](QWidget* owner, SessionState* s) -> OwnedTask<> { co_await showInboxCatalogPicker(owner, *s); }(page, &env.session));
    // The picker is looked up again on every pass because it may not exist yet; the null test must
    // come before its state is read.
    env.waitUntil([&env] {
        auto* picker = env.root.findChild<InboxCatalogPicker*>();
        return picker && !picker->state().isFetching() && !picker->state().isLoading();
    });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(vitrine_picker, "vitrine_picker", [](Environment& env) -> QWidget* {
    auto* page = chat(env);
    // Uses parameters instead of captures for the same reason as catalog_picker, and passes 403 in
    // the list argument.
    launch(page, [](QWidget* owner, SessionState* s) -> OwnedTask<> { co_await showInboxVitrinePicker(owner, *s, std::nullopt, {403}); }(page, &env.session));
    env.waitUntil([&env] {
        auto* picker = env.root.findChild<InboxCatalogPicker*>();
        return picker && !picker->state().isFetching() && !picker->state().isLoading();
    });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(payment_dialog, "payment_dialog", [](Environment& env) -> QWidget* {
    auto* page = chat(env);
    launch(page->panel(), page->panel()->startPaymentFlow());
    QPushButton* card = nullptr;
    // The predicate stores the button in card as a side effect, so the code after the wait can
    // click it. Finding it is not enough to end the wait: it must also be visible.
    env.waitUntil([&] { return (card = env.root.findChild<QPushButton*>(QStringLiteral("paymentMethod_card"))) && card->isVisible(); });
    // card is still null if the time ran out before a button was found.
    if (card)
        card->click();
    env.waitUntil([&env] { return env.root.findChild<QWidget*>(QStringLiteral("paymentRequestDialog")) != nullptr; });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(payment_review, "payment_review", [](Environment& env) -> QWidget* {
    auto* page = chat(env);
    // Requests the payment directly with the card method and an amount of 250000, without going
    // through the dialog of payment_dialog.
    launch(page->panel(), page->panel()->requestPayment(QStringLiteral("card"), 250000, std::nullopt));
    // Waits for the order id and for the panel's actions to finish, so the picture is not taken in
    // a busy state.
    env.waitUntil([page] { return page->panel()->paymentReviewOrderId().has_value() && !page->panel()->actions().isBusy(); });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(quick_replies, "quick_replies", [](Environment& env) -> QWidget* {
    auto* page = chat(env);
    launch(page->panel(), page->panel()->editQuickReplies());
    env.waitUntil([&env] { return env.root.findChild<QuickRepliesDialog*>() != nullptr; });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(self_serve, "self_serve", [](Environment& env) -> QWidget* {
    env.signIn();
    env.selectStore(2);
    auto* page = new channels::InstagramSelfServePage(env.session);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); });
    return nullptr;
})
