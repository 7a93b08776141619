#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvanta {
class SessionState;
} // namespace orvanta

namespace orvanta::team {

// Reading the team's records the way its pages show them.
// The viewer manages the current store: its role is "owner" or "admin".
bool canManage(const SessionState& session);
// The member is the signed-in user ("user"."id" against the session user's "id").
bool isSelf(const Json& member, const SessionState& session);
bool isOwner(const Json& record);
bool telegramLinked(const Json& member);
// On unless exactly false.
bool notifyEnabled(const Json& member);

// "role_label", else "role", else "".
QString roleLabel(const Json& record);
// Each responsibility value by its label among the server's, joined with " · ".
QString responsibilityLabels(const Json& record, const Json& metaResponsibilities);
// The label of one value for the member page: the server's label, else the
// built-in one of the five known values, else the value as it is.
QString responsibilityLabel(const QString& value, const Json& metaResponsibilities);
// The line under a member's name: role, responsibilities and "تلگرام ✓".
QString memberLine(const Json& member, const Json& metaResponsibilities);

// The entries of a member's menu, in order: "edit", "remove", "unlink_self",
// "unlink_other", each only when it applies.
QStringList memberMenu(const Json& member, bool canManage, bool isSelf);

// Who an invitation is for: its phone, else its e-mail, else "".
QString invitationRecipient(const Json& invitation);

// The token of a pasted invitation: after the last "/invite/" up to the
// first "?", or the whole (trimmed) text when it has no "/invite/".
QString invitationToken(const QString& input);
// The acceptance path of a token, the token one encoded path segment; none
// for an empty token.
std::optional<QString> acceptPath(const QString& token);
// A member's path under the current store, with an optional suffix.
QString memberPath(const Json& member, const QString& suffix = {});
QString invitationPath(const Json& invitation);

// Whether a text is opened rather than copied: a URI of http, https or tg.
bool opensExternally(const QString& text);
} // namespace orvanta::team
