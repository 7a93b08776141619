/*
 * Ties two route ids to factories that each build a new page from the arguments of the opening
 * call.
 */
#include "features/inbox/inbox_routes.h"

#include "core/widgets/routes.h"
#include "features/inbox/inbox_chat_panel.h"
#include "features/inbox/inbox_page.h"

namespace orvanta::inbox {

void registerInboxRoutes()
{
    Routes::addPage(RouteId::inbox, [](const RouteArgs& a) -> QWidget* {
        // An empty section means no filter, so the page gets nullopt, not an empty string.
        const std::optional<QString> filter = a.section.isEmpty() ? std::nullopt : std::optional<QString>(a.section);
        return new InboxPage(*a.session, a.embedded, filter);
    });
    // `record`, when given, is the inbox settings the opener already loaded.
    Routes::addPage(RouteId::conversationDetail, [](const RouteArgs& a) -> QWidget* {
        // Stays empty when the record is missing or not an object; the page is built either way.
        std::optional<InboxSettings> settings;
        if (a.record && a.record->is_object())
            settings = InboxSettings::fromJson(*a.record);
        return new ConversationDetailPage(*a.session, a.id, settings);
    });
}

} // namespace orvanta::inbox
