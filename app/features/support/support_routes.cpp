#include "features/support/support_routes.h"

#include "core/widgets/routes.h"
#include "features/support/platform_ticket_detail_page.h"
#include "features/support/platform_tickets_page.h"

namespace orvanta::support {

void registerSupportRoutes()
{
    Routes::addPage(RouteId::platformSupport, [](const RouteArgs& a) -> QWidget* { return new PlatformTicketsPage(*a.session); });
    // The shell opens a ticket link with the ticket's id.
    Routes::addPage(RouteId::platformTicketDetail, [](const RouteArgs& a) -> QWidget* {
        return new PlatformTicketDetailPage(*a.session, a.id);
    });
}

} // namespace orvanta::support
