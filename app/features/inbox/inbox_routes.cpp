#include "features/inbox/inbox_routes.h"

#include "core/widgets/routes.h"
#include "features/inbox/inbox_page.h"

namespace orvanta::inbox {

void registerInboxRoutes()
{
    Routes::addPage(RouteId::inbox, [](const RouteArgs& a) -> QWidget* {
        const std::optional<QString> filter = a.section.isEmpty() ? std::nullopt : std::optional<QString>(a.section);
        return new InboxPage(*a.session, a.embedded, filter);
    });
}

} // namespace orvanta::inbox
