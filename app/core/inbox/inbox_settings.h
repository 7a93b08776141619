#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvanta {

// One canned reply of the Instagram inbox: the label of its button and the
// message it sends. Any JSON value of a field reads as text; missing or null
// is the empty text.
struct InboxQuickReply
{
    QString id;
    QString label;
    QString body;

    static InboxQuickReply fromJson(const Json& record);
    // Exactly "id", "label" and "body".
    Json toJson() const;
    bool operator==(const InboxQuickReply&) const = default;
};

// The store's links in its other sales channels; each present only when its
// key holds a value other than null.
struct InboxChannelLinks
{
    std::optional<QString> telegramBot;
    std::optional<QString> telegramShop;
    std::optional<QString> baleBot;
    std::optional<QString> baleShop;
    std::optional<QString> website;

    static InboxChannelLinks fromJson(const Json& record);
    static const InboxChannelLinks& empty();
    // The bot's username in its public link: the text after the last "host/",
    // up to the first "?"; none for a link without it.
    static std::optional<QString> usernameIn(const std::optional<QString>& link, const QString& host);
    std::optional<QString> telegramBotUsername() const;
    std::optional<QString> baleBotUsername() const;
    bool operator==(const InboxChannelLinks&) const = default;
};

// The inbox settings of the store (GET /channels/instagram/inbox-settings):
// the canned replies in server order and the channel links. The checkout
// page's "product_links" is not carried here.
struct InboxSettings
{
    QList<InboxQuickReply> quickReplies;
    InboxChannelLinks links;

    static InboxSettings fromJson(const Json& record);
    static const InboxSettings& empty();
    // The same links with another list of replies.
    InboxSettings withQuickReplies(QList<InboxQuickReply> replies) const;
    bool operator==(const InboxSettings&) const = default;
};

// The product links staff send into a chat.
class InboxLinkBuilder final
{
public:
    InboxLinkBuilder() = delete;

    // The trimmed permalink when there is one; otherwise the base (the active
    // API origin when blank) without its trailing slashes, "/p/", the store's
    // slug, "/" and the product id.
    static QString websiteProduct(const std::optional<QString>& permalink, const QString& storeSlug, qint64 productId,
                                  const std::optional<QString>& baseUrl);
    // The bot's link that starts it on the product; none without a usable username.
    static std::optional<QString> telegramProduct(const std::optional<QString>& username, qint64 productId);
    static std::optional<QString> baleProduct(const std::optional<QString>& username, qint64 productId);
    // One "@" at the very start removed, then blanks trimmed; empty is none.
    static std::optional<QString> cleanUsername(const std::optional<QString>& username);
};

} // namespace orvanta
