/*
 * Reads a name to show and a user id from a member record, falling back from field to field.
 */
#include "core/session/store_member.h"

namespace orvanta {

QString StoreMember::displayName(const Json& member)
{
    const Json& user = json::field(member, "user");
    for (const char* key : {"name", "phone", "email"}) {
        const QString text = json::text(user, key).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return QStringLiteral("عضو تیم");
}

std::optional<qint64> StoreMember::userId(const Json& member)
{
    const Json& direct = json::field(member, "user_id");
    // A user_id that is present decides alone: if it cannot be read, the nested id is not tried.
    if (!direct.is_null())
        return json::wholePart(direct);
    return json::wholePart(json::field(json::field(member, "user"), "id"));
}

} // namespace orvanta
