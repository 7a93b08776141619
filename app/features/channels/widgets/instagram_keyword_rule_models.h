#pragma once

#include "core/json.h"
#include "core/media/instagram_media_item.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanta::channels {

// What a keyword rule answers with. Not stored: read from the rule's products and pack.
enum class InstagramReplyType { text, product, vitrine };
// A showcase made of products picked for the rule, or a ready pack of the store.
enum class InstagramVitrinePickMode { products, pack };

// One quick-reply button of a DM rule.
struct InstagramQuickReply
{
    QString label;
    QString payload;
    bool operator==(const InstagramQuickReply&) const = default;
};

// One ready showcase pack the editor may offer.
struct InstagramVitrinePackOption
{
    QString id;
    QString name;
    static InstagramVitrinePackOption fromJson(const Json& record);
};

// One keyword rule of the DM or comment automation: when a customer writes
// the keyword, send this reply. A value type: copies share nothing that
// changes.
struct InstagramKeywordRuleDraft
{
    QString id;
    QString keyword;
    bool enabled = true;
    InstagramReplyType replyType = InstagramReplyType::text;
    std::optional<qint64> productId;
    std::optional<QString> productName;
    QList<qint64> productIds;
    QStringList productNames;
    std::optional<QString> vitrineId;
    std::optional<QString> vitrineName;
    std::optional<QString> customText;
    bool requireFollow = false;
    std::optional<QString> followRequiredText;
    QList<InstagramMediaItem> mediaItems;
    QList<InstagramQuickReply> quickReplies;
    QStringList mediaIds;
    InstagramVitrinePickMode vitrinePickMode = InstagramVitrinePickMode::products;

    // Never fails: absent keys and nulls read as defaults.
    static InstagramKeywordRuleDraft fromJson(const Json& record);
    // The rule as the backend stores it; display names are never sent.
    Json toJson() const;
    InstagramKeywordRuleDraft copy() const { return *this; }
    // A new rule with a fresh id and nothing else set.
    static InstagramKeywordRuleDraft empty();
    // "kw_" and the milliseconds since the epoch (and "_" and a place, for
    // rules made together).
    static QString newId(std::optional<int> place = std::nullopt);
    // One line on the reply for the rule lists; counts and ids in ASCII digits.
    QString replySummary(bool persian) const;

    bool operator==(const InstagramKeywordRuleDraft&) const = default;
};

// Trimmed, then lower-cased.
QString normalizeInstagramKeyword(const QString& text);
// Whether a quick-reply payload will be answered: one of the built-in
// commands or another rule's keyword, case and surrounding blanks aside.
bool isKnownQuickReplyPayload(const QString& payload, const QStringList& otherKeywords);
// Whether two rules of the list share a keyword (empty keywords aside).
bool hasKeywordConflicts(const QList<InstagramKeywordRuleDraft>& rules);
// The list's JSON, in order.
Json rulesToJson(const QList<InstagramKeywordRuleDraft>& rules);

} // namespace orvanta::channels

Q_DECLARE_METATYPE(orvanta::channels::InstagramKeywordRuleDraft)
