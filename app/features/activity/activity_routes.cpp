#include "features/activity/activity_routes.h"

#include "core/widgets/routes.h"
#include "features/activity/activity_logs_page.h"

namespace orvanta::activity {

// The shell opens the whole store's log; the member page embeds one member's
// (its id, the page without a frame of its own).
void registerActivityRoutes()
{
    Routes::addPage(RouteId::activityLogs, [](const RouteArgs& a) -> QWidget* {
        const std::optional<qint64> actor = a.id > 0 ? std::optional<qint64>(a.id) : std::nullopt;
        return new ActivityLogsPage(*a.session, actor, a.name, a.embedded);
    });
}

} // namespace orvanta::activity
