/*
 * Fills the route table with two factories, each building a new page per call and leaving it to
 * the caller without a parent; both dereference a.session, so it must be set.
 */
#include "features/helpdesk/helpdesk_routes.h"

#include "core/widgets/routes.h"
#include "features/helpdesk/faq_admin_page.h"
#include "features/helpdesk/support_tickets_page.h"

namespace orvanta::helpdesk {

void registerHelpdeskRoutes()
{
    Routes::addPage(RouteId::support, [](const RouteArgs& a) -> QWidget* {
        auto* page = new SupportTicketsPage(*a.session, a.embedded);
        // The dashboard names it by its card ("پشتیبانی").
        if (!a.name.isEmpty())
            page->setTitle(a.name);
        return page;
    });
    Routes::addPage(RouteId::faqAdmin, [](const RouteArgs& a) -> QWidget* { return new FaqAdminPage(*a.session); });
}

} // namespace orvanta::helpdesk
