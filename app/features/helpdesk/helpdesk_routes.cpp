#include "features/helpdesk/helpdesk_routes.h"

#include "core/widgets/routes.h"
#include "features/helpdesk/faq_admin_page.h"
#include "features/helpdesk/support_tickets_page.h"

namespace orvanta {

void registerHelpdeskRoutes()
{
    Routes::addPage(RouteId::support, [](const RouteArgs& a) -> QWidget* { return new SupportTicketsPage(*a.session, a.embedded); });
    Routes::addPage(RouteId::faqAdmin, [](const RouteArgs& a) -> QWidget* { return new FaqAdminPage(*a.session); });
}

} // namespace orvanta
