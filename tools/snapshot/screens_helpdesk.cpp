// The help desk and SMS screens against the seeded store: the customer
// tickets and one ticket, the FAQ, the SMS wallet (the first store's, low and
// on the platform's lines) and the campaigns (the second store's own panel).
#include "snapshot_registry.h"

#include "core/session/session_state.h"
#include "core/widgets/navigator.h"
#include "features/helpdesk/faq_admin_page.h"
#include "features/helpdesk/support_ticket_detail_page.h"
#include "features/helpdesk/support_tickets_page.h"
#include "features/sms/sms_marketing_page.h"
#include "features/sms/store_sms_wallet_page.h"

using namespace orvanta::sms;
using namespace orvanta::helpdesk;

using namespace orvanta;
using snapshot::Environment;

namespace {

template<typename Page>
Page* loadedScreen(Environment& env, Page* page)
{
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); });
    return page;
}

} // namespace

ORVANTA_SNAPSHOT_SCREEN(support_tickets, "support_tickets", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new SupportTicketsPage(env.session);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(support_ticket, "support_ticket", [](Environment& env) -> QWidget* {
    env.signIn();
    loadedScreen(env, new SupportTicketDetailPage(env.session, 3));
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(faq_admin, "faq_admin", [](Environment& env) -> QWidget* {
    env.signIn();
    auto* page = new FaqAdminPage(env.session);
    env.navigator.setRoot(page);
    env.waitUntil([page] { return page->listState().hasContent() && !page->listState().isFetching(); });
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(sms_wallet, "sms_wallet", [](Environment& env) -> QWidget* {
    env.signIn();
    loadedScreen(env, new StoreSmsWalletPage(env.session, false));
    return nullptr;
})

ORVANTA_SNAPSHOT_SCREEN(sms_campaigns, "sms_campaigns", [](Environment& env) -> QWidget* {
    env.signIn();
    env.selectStore(2);
    loadedScreen(env, new SmsMarketingPage(env.session));
    return nullptr;
})
