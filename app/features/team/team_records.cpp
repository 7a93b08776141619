/*
 * Reads the team's JSON records into yes-or-no answers, display texts, menu entry ids and request
 * paths. The functions are free and change no shared state; two of them also look at the session,
 * to ask about its store or its user. They build on one another: memberLine joins the role, the
 * responsibilities and the Telegram mark, while memberMenu turns the owner and Telegram tests into
 * entries. Ids and tokens pass through segment before they join a path.
 */
#include "features/team/team_records.h"

#include "core/session/store_member.h"

#include "core/session/session_state.h"
#include "core/session/store_roles.h"

#include <QUrl>

namespace orvanta::team {

namespace {

// Encodes a value as one path segment: "a/b" becomes "a%2Fb" and ".." becomes "%2E%2E". The
// encoded form is plain ASCII, so reading it as Latin-1 loses nothing.
QString segment(const QString& text)
{
    // Dots too: a segment of "." or ".." would otherwise climb the path.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, {}, "."));
}

} // namespace

bool canManage(const SessionState& session)
{
    return StoreRoles::canManage(session.currentStore());
}

bool isSelf(const Json& member, const SessionState& session)
{
    // The member's user id as the member page reads it: "user_id" first, then "user"."id".
    const auto mine = json::readId(json::field(session.user(), "id"));
    // A session without a readable user id matches nobody. Without the first test, a missing id on
    // both sides could pass as equal.
    return mine && StoreMember::userId(member) == mine;
}

bool isOwner(const Json& record)
{
    return json::field(record, "role") == Json("owner");
}

bool telegramLinked(const Json& member)
{
    // Takes the JSON boolean true and nothing else: the text "true" or the number 1 reads as not
    // linked.
    return json::field(member, "telegram_linked") == Json(true);
}

bool notifyEnabled(const Json& member)
{
    return json::field(member, "notify_enabled") != Json(false);
}

QString roleLabel(const Json& record)
{
    const Json& label = json::field(record, "role_label");
    // Falls back on null, not on emptiness: a "role_label" that is present but empty is kept.
    if (!label.is_null())
        return json::text(label);
    return json::text(record, "role");
}

QString responsibilityLabels(const Json& record, const Json& metaResponsibilities)
{
    const Json& values = json::field(record, "responsibilities");
    if (!values.is_array())
        return {};
    QStringList labels;
    for (const Json& value : values) {
        QString label = json::text(value);
        // Values are compared as JSON, so the type must agree too: 3 does not match "3". There are
        // no built-in names here, so a value missing from the server's list shows as its own text.
        if (metaResponsibilities.is_array()) {
            for (const Json& meta : metaResponsibilities) {
                if (json::field(meta, "value") == value) {
                    label = json::text(meta, "label");
                    break;
                }
            }
        }
        labels << label;
    }
    return labels.join(QStringLiteral(" · "));
}

QString responsibilityLabel(const QString& value, const Json& metaResponsibilities)
{
    if (metaResponsibilities.is_array()) {
        for (const Json& meta : metaResponsibilities) {
            if (json::text(meta, "value") == value) {
                const QString label = json::text(meta, "label");
                return label.isEmpty() ? value : label;
            }
        }
    }
    // Reached when the server's list does not hold the value. The table is built on the first such
    // call and kept.
    static const QList<std::pair<QString, QString>> builtIn{
        {QStringLiteral("orders"), QStringLiteral("سفارش\u200cها")}, {QStringLiteral("warehouse"), QStringLiteral("انبار")},
        {QStringLiteral("support"), QStringLiteral("پشتیبانی")},    {QStringLiteral("catalog"), QStringLiteral("کاتالوگ")},
        {QStringLiteral("finance"), QStringLiteral("مالی")},
    };
    for (const auto& [known, label] : builtIn) {
        if (known == value)
            return label;
    }
    return value;
}

QString memberLine(const Json& member, const Json& metaResponsibilities)
{
    QStringList parts;
    // Empty parts are dropped before joining, so no separator is left hanging: an "Admin" without
    // responsibilities but with Telegram gives "Admin — تلگرام ✓".
    for (const QString& part : {roleLabel(member), responsibilityLabels(member, metaResponsibilities),
                                telegramLinked(member) ? QStringLiteral("تلگرام ✓") : QString()}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(" — "));
}

QStringList memberMenu(const Json& member, bool canManage, bool isSelf)
{
    QStringList entries;
    // The two unlink entries exclude each other through isSelf. A manager on their own linked row,
    // not being the owner, gets "edit", "remove" and "unlink_self"; a viewer who cannot manage
    // gets at most "unlink_self", on their own row.
    if (canManage)
        entries << QStringLiteral("edit");
    if (canManage && !isOwner(member))
        entries << QStringLiteral("remove");
    if (isSelf && telegramLinked(member))
        entries << QStringLiteral("unlink_self");
    if (canManage && !isSelf && telegramLinked(member))
        entries << QStringLiteral("unlink_other");
    return entries;
}

QString invitationRecipient(const Json& invitation)
{
    const QString phone = json::text(invitation, "phone");
    return phone.isEmpty() ? json::text(invitation, "email") : phone;
}

QString invitationToken(const QString& input)
{
    const QString text = input.trimmed();
    static const QString marker = QStringLiteral("/invite/");
    // "x/invite/abc?src=1" gives "abc". The cut at "?" applies after a marker; a bare token is
    // kept whole, question mark included.
    const qsizetype at = text.lastIndexOf(marker);
    if (at < 0)
        return text;
    QString token = text.mid(at + marker.size());
    const qsizetype query = token.indexOf(QLatin1Char('?'));
    if (query >= 0)
        token.truncate(query);
    return token;
}

std::optional<QString> acceptPath(const QString& token)
{
    // Stops an empty token from producing "/invitations//accept".
    if (token.isEmpty())
        return std::nullopt;
    return QStringLiteral("/invitations/") + segment(token) + QStringLiteral("/accept");
}

QString memberPath(const Json& member, const QString& suffix)
{
    // The id is encoded but the suffix is appended as it is, so it may hold slashes and must
    // already be valid path text.
    return QStringLiteral("/stores/current/members/") + segment(json::text(member, "id")) + suffix;
}

QString invitationPath(const Json& invitation)
{
    return QStringLiteral("/stores/current/invitations/") + segment(json::text(invitation, "id"));
}

bool opensExternally(const QString& text)
{
    // Strict parsing turns malformed text down instead of repairing it. A bare token such as
    // "abc123" still parses, as a relative URL, and is turned down below for having no scheme.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("tg");
}

} // namespace orvanta::team
