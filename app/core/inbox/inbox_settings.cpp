/*
 * Reads the store's inbox settings record into value types, writes canned replies back as JSON,
 * and builds the product links staff send into a chat. Reading is tolerant: a part of the wrong
 * shape is left out or stays at its empty default, and the rest of the record still loads. The
 * usernames that usernameIn() cuts out of stored bot links have the form the bot link methods
 * accept, and those join host, username and product id again.
 */
#include "core/inbox/inbox_settings.h"

#include "config/app_config.h"

#include <QRegularExpression>

namespace orvanta {

namespace {

// Keeps an empty string apart from a missing or null key: "" gives a present but empty text, a
// difference that json::text(record, key) alone would lose.
std::optional<QString> optionalText(const Json& record, const char* key)
{
    const Json& value = json::field(record, key);
    if (value.is_null())
        return std::nullopt;
    return json::text(value);
}

// For the username "@shop" and product 42 the link is the host followed by "/shop?start=p_42".
std::optional<QString> botLink(const QString& host, const std::optional<QString>& username, qint64 productId)
{
    const std::optional<QString> clean = InboxLinkBuilder::cleanUsername(username);
    if (!clean)
        return std::nullopt;
    return host + QLatin1Char('/') + *clean + QStringLiteral("?start=p_") + QString::number(productId);
}

} // namespace

InboxQuickReply InboxQuickReply::fromJson(const Json& record)
{
    // All three members are QString, so the order here must follow their declaration; a swapped
    // pair would still compile.
    return {json::text(record, "id"), json::text(record, "label"), json::text(record, "body")};
}

Json InboxQuickReply::toJson() const
{
    return Json{{"id", id.toStdString()}, {"label", label.toStdString()}, {"body", body.toStdString()}};
}

InboxChannelLinks InboxChannelLinks::fromJson(const Json& record)
{
    InboxChannelLinks links;
    links.telegramBot = optionalText(record, "telegram_bot");
    links.telegramShop = optionalText(record, "telegram_shop");
    links.baleBot = optionalText(record, "bale_bot");
    links.baleShop = optionalText(record, "bale_shop");
    links.website = optionalText(record, "website");
    return links;
}

const InboxChannelLinks& InboxChannelLinks::empty()
{
    static const InboxChannelLinks none;
    return none;
}

std::optional<QString> InboxChannelLinks::usernameIn(const std::optional<QString>& link, const QString& host)
{
    if (!link)
        return std::nullopt;
    const QString marker = withoutTrailingSlashes(host) + QLatin1Char('/');
    // The last match counts, so a host that also appears earlier in the link does not shift the
    // name.
    const qsizetype at = link->lastIndexOf(marker);
    if (at < 0)
        return std::nullopt;
    QString name = link->mid(at + marker.size());
    if (const qsizetype query = name.indexOf(QLatin1Char('?')); query >= 0)
        name.truncate(query);
    // A link that ends right after the host, or goes straight on to its "?", names no bot.
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> InboxChannelLinks::telegramBotUsername() const
{
    return usernameIn(telegramBot, AppConfig::telegramLinkHost());
}

std::optional<QString> InboxChannelLinks::baleBotUsername() const
{
    return usernameIn(baleBot, AppConfig::baleLinkHost());
}

InboxSettings InboxSettings::fromJson(const Json& record)
{
    InboxSettings settings;
    const Json& replies = json::field(record, "quick_replies");
    if (replies.is_array()) {
        for (const Json& reply : replies) {
            // A reply of another shape is no reply the editor could show.
            if (reply.is_object())
                settings.quickReplies.append(InboxQuickReply::fromJson(reply));
        }
    }
    // Without an object here the links keep their default, in which no channel is present.
    const Json& links = json::field(record, "links");
    if (links.is_object())
        settings.links = InboxChannelLinks::fromJson(links);
    return settings;
}

const InboxSettings& InboxSettings::empty()
{
    static const InboxSettings none;
    return none;
}

InboxSettings InboxSettings::withQuickReplies(QList<InboxQuickReply> replies) const
{
    // Positional as well: replies first, then links. This object stays as it is.
    return {std::move(replies), links};
}

QString InboxLinkBuilder::websiteProduct(const std::optional<QString>& permalink, const QString& storeSlug, qint64 productId,
                                         const std::optional<QString>& baseUrl)
{
    // A permalink of blanks only counts as missing and falls through to the built link.
    if (permalink && !permalink->trimmed().isEmpty())
        return permalink->trimmed();
    QString base = baseUrl.value_or(QString()).trimmed();
    if (base.isEmpty())
        base = AppConfig::hubBaseUrl();
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    // A base ending in "/" would otherwise give "//p/" in the link.
    base.remove(trailingSlashes);
    return base + QStringLiteral("/p/") + storeSlug + QLatin1Char('/') + QString::number(productId);
}

std::optional<QString> InboxLinkBuilder::telegramProduct(const std::optional<QString>& username, qint64 productId)
{
    return botLink(AppConfig::telegramLinkHost(), username, productId);
}

std::optional<QString> InboxLinkBuilder::baleProduct(const std::optional<QString>& username, qint64 productId)
{
    return botLink(AppConfig::baleLinkHost(), username, productId);
}

std::optional<QString> InboxLinkBuilder::cleanUsername(const std::optional<QString>& username)
{
    if (!username)
        return std::nullopt;
    QString clean = *username;
    // The "@" is looked for before trimming: "@ shop" gives "shop", while " @shop" keeps its "@".
    if (clean.startsWith(QLatin1Char('@')))
        clean.remove(0, 1);
    clean = clean.trimmed();
    if (clean.isEmpty())
        return std::nullopt;
    return clean;
}

} // namespace orvanta
