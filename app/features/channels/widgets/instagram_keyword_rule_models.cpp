/*
 * Turns stored keyword-rule records into drafts and back, and holds the text rules used when
 * keywords are compared. Reading is tolerant: it accepts the list keys as well as the single
 * product keys, then derives the reply type from the pack id and the number of products. Writing
 * goes the other way, so the reply type decides which of the pack and product keys carry a value.
 * Keyword comparisons pass through one normalising step, so the conflict check and the quick-reply
 * check agree on what counts as the same keyword.
 */
#include "features/channels/widgets/instagram_keyword_rule_models.h"

#include <QDateTime>
#include <QSet>

namespace orvanta::channels {

namespace {

// A present value in text form; absent and null give none.
std::optional<QString> optionalText(const Json& record, const char* key)
{
    // Keeps a missing value apart from an empty one: null gives none, while an empty string comes
    // back as a present, empty text.
    const Json& value = json::field(record, key);
    if (value.is_null())
        return std::nullopt;
    return json::text(value);
}

// A number's integer part, or text parsed as a whole number.
std::optional<qint64> idValue(const Json& value)
{
    // Ids may arrive as numbers or as text. A number such as 12.0 gives 12, and the text " 42 " is
    // trimmed first and gives 42.
    if (value.is_number())
        return json::truncated(value.get<double>());
    return json::integer(json::text(value).trimmed().toStdString());
}

// Used when writing: none and blank text both become null, and other text is written trimmed, so "
// hi " is stored as "hi".
Json nullable(const std::optional<QString>& text)
{
    if (!text)
        return nullptr;
    const QString t = text->trimmed();
    return t.isEmpty() ? Json(nullptr) : Json(t.toStdString());
}

// Lets the callers loop without checking the key first. The result is a reference, so the empty
// fallback is static and a found array lives only as long as the record does.
const Json& arrayAt(const Json& record, const char* key)
{
    static const Json none = Json::array();
    const Json& value = json::field(record, key);
    return value.is_array() ? value : none;
}

} // namespace

InstagramVitrinePackOption InstagramVitrinePackOption::fromJson(const Json& record)
{
    return {json::text(record, "id"), json::text(record, "name")};
}

// Reads the lists first, then fills gaps from the single-value keys, and only then picks the reply
// type, because that choice depends on the final product count.
InstagramKeywordRuleDraft InstagramKeywordRuleDraft::fromJson(const Json& record)
{
    InstagramKeywordRuleDraft rule;
    const Json& id = json::field(record, "id");
    // A record without an id still gets a non-empty one, the fixed text "kw". Several such records
    // would share it.
    rule.id = id.is_null() ? QStringLiteral("kw") : json::text(id);
    rule.keyword = json::text(record, "keyword");

    for (const Json& item : arrayAt(record, "media_items")) {
        if (item.is_object())
            rule.mediaItems.append(InstagramMediaItem::fromJson(item));
    }
    for (const Json& item : arrayAt(record, "quick_replies")) {
        if (!item.is_object())
            continue;
        const Json& label = json::field(item, "label");
        InstagramQuickReply reply;
        // The "title" key is read only when "label" is absent or null. An empty label does not
        // fall back to it, and the button is then dropped below.
        reply.label = !label.is_null() ? json::text(label) : json::text(item, "title");
        reply.payload = json::text(item, "payload");
        if (!reply.label.isEmpty())
            rule.quickReplies.append(reply);
    }
    for (const Json& item : arrayAt(record, "product_ids")) {
        // Entries that cannot be read count as 0, so they are dropped together with zero and
        // negative ids. Order is kept, and the first id matters later.
        const qint64 value = idValue(item).value_or(0);
        if (value > 0)
            rule.productIds.append(value);
    }
    // Blank names are kept here, unlike blank post ids in the next loop.
    for (const Json& item : arrayAt(record, "product_names"))
        rule.productNames.append(json::text(item).trimmed());
    for (const Json& item : arrayAt(record, "media_ids")) {
        const QString mediaId = json::text(item).trimmed();
        if (!mediaId.isEmpty())
            rule.mediaIds.append(mediaId);
    }

    // The single "product_id" is a fallback. It is ignored as soon as the list gave one usable id.
    if (rule.productIds.isEmpty()) {
        const std::optional<qint64> single = idValue(json::field(record, "product_id"));
        if (single && *single >= 1)
            rule.productIds.append(*single);
    }
    if (rule.productNames.isEmpty()) {
        const QString single = json::text(record, "product_name");
        if (!single.isEmpty())
            rule.productNames.append(single);
    }

    // A pack id wins over products. Without one, a single product makes a product reply and two or
    // more make a showcase: ids 7 and 9 give a showcase with productId 7. With neither, the reply
    // type stays text.
    const QString vitrineId = json::text(record, "vitrine_id");
    if (!vitrineId.isEmpty()) {
        rule.replyType = InstagramReplyType::vitrine;
        rule.vitrinePickMode = InstagramVitrinePickMode::pack;
        rule.vitrineId = vitrineId;
    } else if (rule.productIds.size() == 1) {
        rule.replyType = InstagramReplyType::product;
    } else if (rule.productIds.size() >= 2) {
        rule.replyType = InstagramReplyType::vitrine;
    }
    if (!rule.productIds.isEmpty())
        rule.productId = rule.productIds.first();
    if (!rule.productNames.isEmpty())
        rule.productName = rule.productNames.first();
    rule.vitrineName = optionalText(record, "vitrine_name");
    rule.customText = optionalText(record, "custom_text");
    // The two flags have opposite defaults. A rule is enabled unless the value is exactly false,
    // so a missing key leaves it on, while the follow gate needs an exact true.
    rule.enabled = json::field(record, "enabled") != Json(false);
    rule.requireFollow = json::field(record, "require_follow") == Json(true);
    rule.followRequiredText = optionalText(record, "follow_required_text");
    return rule;
}

Json InstagramKeywordRuleDraft::toJson() const
{
    // At most one kind of target is written. A pack writes its id and no products. A showcase with
    // ids 7 and 9 writes product_id 7 and product_ids [7, 9]. Pack mode without a pack id falls
    // through to the product list, and a text reply leaves all of these empty.
    Json productIdJson = nullptr;
    Json productIdsJson = Json::array();
    Json vitrineIdJson = nullptr;
    if (replyType == InstagramReplyType::vitrine && vitrinePickMode == InstagramVitrinePickMode::pack && vitrineId
        && !vitrineId->isEmpty()) {
        vitrineIdJson = vitrineId->toStdString();
    } else if (replyType == InstagramReplyType::vitrine) {
        for (const qint64 value : productIds)
            productIdsJson.push_back(value);
        if (!productIds.isEmpty())
            productIdJson = productIds.first();
    } else if (replyType == InstagramReplyType::product) {
        // The chosen productId comes first, and the first entry of the list stands in when it is
        // unset.
        const std::optional<qint64> chosen = productId ? productId
                                                       : (productIds.isEmpty() ? std::nullopt : std::optional(productIds.first()));
        if (chosen) {
            productIdJson = *chosen;
            productIdsJson.push_back(*chosen);
        }
    }

    Json out = Json::object();
    out["id"] = id.toStdString();
    out["keyword"] = keyword.toStdString();
    out["product_id"] = productIdJson;
    // This list, like the attachments, buttons and post ids below, is left out when empty, while
    // product_id and vitrine_id are written as null.
    if (!productIdsJson.empty())
        out["product_ids"] = productIdsJson;
    out["vitrine_id"] = vitrineIdJson;
    out["custom_text"] = nullable(customText);
    out["enabled"] = enabled;
    out["require_follow"] = requireFollow;
    out["follow_required_text"] = nullable(followRequiredText);
    if (!mediaItems.isEmpty()) {
        Json items = Json::array();
        for (const InstagramMediaItem& item : mediaItems)
            items.push_back(item.toJson());
        out["media_items"] = items;
    }
    if (!quickReplies.isEmpty()) {
        Json replies = Json::array();
        for (const InstagramQuickReply& reply : quickReplies)
            replies.push_back(Json{{"label", reply.label.toStdString()}, {"payload", reply.payload.toStdString()}});
        out["quick_replies"] = replies;
    }
    if (!mediaIds.isEmpty()) {
        Json ids = Json::array();
        for (const QString& mediaId : mediaIds)
            ids.push_back(mediaId.toStdString());
        out["media_ids"] = ids;
    }
    return out;
}

// The place keeps ids apart when several rules are made within the same millisecond: place 2 gives
// the timestamp followed by "_2".
QString InstagramKeywordRuleDraft::newId(std::optional<int> place)
{
    QString id = QStringLiteral("kw_") + QString::number(QDateTime::currentMSecsSinceEpoch());
    if (place)
        id += QLatin1Char('_') + QString::number(*place);
    return id;
}

InstagramKeywordRuleDraft InstagramKeywordRuleDraft::empty()
{
    InstagramKeywordRuleDraft rule;
    rule.id = newId();
    return rule;
}

QString InstagramKeywordRuleDraft::replySummary(bool fa) const
{
    const auto pick = [fa](const QString& p, const QString& e) { return fa ? p : e; };
    switch (replyType) {
    case InstagramReplyType::vitrine:
        // A pack is shown by its name, or by its id when no name is known. With neither, the
        // summary falls through to the showcase wording.
        if (vitrinePickMode == InstagramVitrinePickMode::pack && ((vitrineName && !vitrineName->isEmpty()) || vitrineId)) {
            const QString name = vitrineName && !vitrineName->isEmpty() ? *vitrineName : vitrineId.value_or(QString());
            return pick(QStringLiteral("بسته: "), QStringLiteral("Pack: ")) + name;
        }
        if (productIds.size() <= 1)
            return pick(QStringLiteral("ویترین"), QStringLiteral("Showcase"));
        return pick(QStringLiteral("ویترین: %1 محصول"), QStringLiteral("Showcase: %1 products")).arg(productIds.size());
    case InstagramReplyType::text:
        return customText && !customText->isEmpty() ? pick(QStringLiteral("متن"), QStringLiteral("Text"))
                                                    : pick(QStringLiteral("بدون محتوا"), QStringLiteral("No content"));
    case InstagramReplyType::product:
        // Falls back step by step: the name, then a bare "Product" when there is no id either,
        // then the id, as in "Product #42".
        if (productName && !productName->isEmpty())
            return pick(QStringLiteral("محصول: "), QStringLiteral("Product: ")) + *productName;
        if (!productId)
            return pick(QStringLiteral("محصول"), QStringLiteral("Product"));
        return pick(QStringLiteral("محصول #"), QStringLiteral("Product #")) + QString::number(*productId);
    }
    return {};
}

QString normalizeInstagramKeyword(const QString& text)
{
    return text.trimmed().toLower();
}

bool isKnownQuickReplyPayload(const QString& payload, const QStringList& otherKeywords)
{
    // These are compared with the normalised payload as they stand, so a new entry has to be
    // trimmed and lower case already. A blank payload is never known.
    static const QStringList commands = {
        QStringLiteral("سفارش"), QStringLiteral("خرید"),    QStringLiteral("پیگیری"), QStringLiteral("وضعیت"),
        QStringLiteral("سوابق"), QStringLiteral("راهنما"),  QStringLiteral("کمک"),    QStringLiteral("پشتیبانی"),
        QStringLiteral("سبد"),   QStringLiteral("انصراف"), QStringLiteral("لغو")};
    const QString wanted = normalizeInstagramKeyword(payload);
    if (wanted.isEmpty())
        return false;
    if (commands.contains(wanted))
        return true;
    for (const QString& keyword : otherKeywords) {
        if (normalizeInstagramKeyword(keyword) == wanted)
            return true;
    }
    return false;
}

bool hasKeywordConflicts(const QList<InstagramKeywordRuleDraft>& rules)
{
    // Compares normalised keywords, so " Sale" and "sale" conflict. Disabled rules count as well,
    // and the search stops at the first repeat.
    QSet<QString> seen;
    for (const InstagramKeywordRuleDraft& rule : rules) {
        const QString keyword = normalizeInstagramKeyword(rule.keyword);
        if (keyword.isEmpty())
            continue;
        if (seen.contains(keyword))
            return true;
        seen.insert(keyword);
    }
    return false;
}

Json rulesToJson(const QList<InstagramKeywordRuleDraft>& rules)
{
    Json list = Json::array();
    for (const InstagramKeywordRuleDraft& rule : rules)
        list.push_back(rule.toJson());
    return list;
}

} // namespace orvanta::channels
