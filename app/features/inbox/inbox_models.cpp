/*
 * Reads conversation and message JSON, allowing for absent or oddly typed fields, and derives what
 * the inbox shows and polls with. The functions keep no state between calls: those that change a
 * list build a new array and leave their arguments as they were, so the caller has to store the
 * result. Merging, replacing and removing all match records through the two id readers. Times are
 * compared as text, which needs one format whose text order is also time order.
 */
#include "features/inbox/inbox_models.h"

#include "core/l10n/app_formatters.h"
#include "core/l10n/app_localizations.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace orvanta::inbox {

std::optional<qint64> conversationId(const Json& conversation)
{
    return json::readId(json::field(conversation, "id"));
}

const Json& customerOf(const Json& conversation)
{
    const Json& customer = json::field(conversation, "customer");
    // A static null gives the returned reference something lasting to point at when there is no
    // customer object. Otherwise the reference points into the conversation and is valid only as
    // long as that is.
    static const Json none;
    return customer.is_object() ? customer : none;
}

std::optional<qint64> customerId(const Json& conversation)
{
    return json::readId(json::field(customerOf(conversation), "id"));
}

QString listTitle(const Json& conversation, const AppLocalizations& l10n)
{
    const Json& customer = customerOf(conversation);
    const QString name = json::text(customer, "name").trimmed();
    // Trimming comes before the test, so a name of nothing but spaces falls through to the
    // username.
    if (!name.isEmpty())
        return name;
    const QString username = json::text(customer, "username").trimmed();
    if (!username.isEmpty())
        return AppFormatters::handle(username);
    return l10n.pick(QStringLiteral("مشتری"), QStringLiteral("Customer"));
}

QString avatarLetter(const QString& title)
{
    // The direction marks around an @handle are no letter.
    qsizetype start = 0;
    // Other_Format covers the invisible direction marks: a mark followed by "@shop" gives "@". A
    // title made only of such marks ends up empty here and has no letter.
    while (start < title.size() && title[start].category() == QChar::Other_Format)
        ++start;
    const QString text = title.mid(start);
    if (text.isEmpty())
        return {};
    // Cutting at a grapheme boundary instead of after one QChar keeps surrogate pairs and
    // combining marks together, so an emoji of two UTF-16 units comes back whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = graphemes.toNextBoundary();
    // toNextBoundary() answers -1 when it finds no further boundary; one unit is taken then.
    return text.left(end > 0 ? end : 1);
}

QString profilePicture(const Json& conversation)
{
    return json::text(customerOf(conversation), "profile_pic").trimmed();
}

qint64 unreadCount(const Json& conversation)
{
    const std::optional<double> value = json::number(json::field(conversation, "unread_count"));
    if (!value)
        return 0;
    return qMax<qint64>(0, json::truncated(*value).value_or(0));
}

bool isInstagram(const Json& conversation)
{
    return json::text(conversation, "channel") == QLatin1String("instagram");
}

bool canReply(const Json& conversation)
{
    // Compared with a JSON true, so a missing can_reply or the string "true" leaves an Instagram
    // chat without replies.
    return !isInstagram(conversation) || json::field(conversation, "can_reply") == Json(true);
}

bool automationPaused(const Json& conversation)
{
    return json::field(conversation, "automation_paused") == Json(true);
}

bool selfServeActive(const Json& conversation)
{
    const Json& checkout = json::field(conversation, "self_serve_checkout");
    return checkout.is_object() && json::field(checkout, "active") == Json(true);
}

QString lastMessageAt(const Json& conversation)
{
    return json::text(conversation, "last_message_at");
}

qint64 unreadTotal(const Json& conversations)
{
    qint64 total = 0;
    if (conversations.is_array()) {
        for (const Json& conversation : conversations)
            total += unreadCount(conversation);
    }
    return total;
}

QString newestMessageAt(const Json& conversations)
{
    if (!conversations.is_array() || conversations.empty())
        return {};
    // Relies on the rows being newest first, the order mergeConversations() leaves them in; it
    // does not search for the largest time.
    return lastMessageAt(conversations.front());
}

Json mergeConversations(const Json& current, const Json& delta)
{
    Json rows = Json::array();
    // Maps an id to its index in rows. Rows are only appended or overwritten while this is in use,
    // never erased, so the indexes stay right.
    QHash<qint64, size_t> at;
    const auto add = [&](const Json& conversation) {
        const std::optional<qint64> id = conversationId(conversation);
        if (!id)
            return;
        if (const auto known = at.constFind(*id); known != at.cend()) {
            // The whole record is replaced, not merged field by field. An id repeated within one
            // list collapses the same way: the later copy wins, at the place of the first.
            rows[*known] = conversation;
            return;
        }
        at.insert(*id, rows.size());
        rows.push_back(conversation);
    };
    if (current.is_array())
        for (const Json& conversation : current)
            add(conversation);
    if (delta.is_array())
        for (const Json& conversation : delta)
            add(conversation);
    // Newest first; rows of the same time keep their order.
    std::vector<std::pair<QString, size_t>> order;
    // Pairs of time and index are sorted instead of the rows, so each time is read once. The index
    // breaks ties, which keeps equal times in order although std::sort is not stable: 10:00,
    // 10:05, 10:00 at 0, 1, 2 come out as 1, 0, 2. An empty time sorts last.
    order.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        order.emplace_back(lastMessageAt(rows[i]), i);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    Json merged = Json::array();
    // Each index occurs once in order, so no row is read again after it has been moved out.
    for (const auto& [time, index] : order)
        merged.push_back(std::move(rows[index]));
    return merged;
}

Json searched(const Json& conversations, const QString& search)
{
    const QString needle = search.trimmed().toLower();
    // Anything but an array becomes an empty array, so the caller can count on getting a list.
    if (needle.isEmpty() || !conversations.is_array())
        return conversations.is_array() ? conversations : Json::array();
    Json rows = Json::array();
    for (const Json& conversation : conversations) {
        const Json& customer = customerOf(conversation);
        // The needle is already in lower case, so lowering the fields is enough to ignore case.
        // One matching field suffices, and of the messages only the preview is looked at.
        if (json::text(customer, "name").toLower().contains(needle) || json::text(customer, "username").toLower().contains(needle)
            || json::text(conversation, "preview").toLower().contains(needle))
            rows.push_back(conversation);
    }
    return rows;
}

std::optional<qint64> messageId(const Json& message)
{
    return json::integer(json::field(message, "id"));
}

bool isOutbound(const Json& message)
{
    return json::field(message, "direction") == Json("outbound");
}

namespace {

// Looks at the first attachment alone. As in customerOf(), a static null backs the reference when
// there is none.
const Json& firstAttachment(const Json& message)
{
    static const Json none;
    const Json& attachments = json::field(json::field(message, "meta"), "attachments");
    if (!attachments.is_array() || attachments.empty() || !attachments.front().is_object())
        return none;
    return attachments.front();
}

// True if either the message's own type or that of its first attachment is listed, so a message of
// type "text" whose first attachment is an "image" still counts as an image.
bool typeIs(const Json& message, std::initializer_list<const char*> types)
{
    const QString type = json::text(message, "type");
    const QString attached = json::text(firstAttachment(message), "type");
    for (const char* t : types) {
        if (type == QLatin1String(t))
            return true;
    }
    for (const char* t : types) {
        if (attached == QLatin1String(t))
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> mediaUrl(const Json& message)
{
    const Json& meta = json::field(message, "meta");
    if (meta.is_object()) {
        // An empty url is treated like a missing one, so it does not hide a usable url in the
        // attachment below.
        if (const QString url = json::text(meta, "url"); !url.isEmpty())
            return url;
    }
    const Json& attachment = firstAttachment(message);
    if (attachment.is_object()) {
        const Json& payload = json::field(attachment, "payload");
        if (payload.is_object()) {
            if (const QString url = json::text(payload, "url"); !url.isEmpty())
                return url;
        }
        if (const QString url = json::text(attachment, "url"); !url.isEmpty())
            return url;
    }
    return std::nullopt;
}

bool isMedia(const Json& message)
{
    return typeIs(message, {"image", "video"});
}

bool isVideo(const Json& message)
{
    return typeIs(message, {"video"});
}

bool isPlaceholderWord(const QString& body, bool english)
{
    static const QStringList words{QStringLiteral("تصویر"), QStringLiteral("ویدئو"), QStringLiteral("صدا"),
                                   QStringLiteral("فایل"), QStringLiteral("image"), QStringLiteral("video")};
    static const QStringList englishWords{QStringLiteral("Photo"), QStringLiteral("Video"), QStringLiteral("Audio"), QStringLiteral("File")};
    // The comparison is exact, case included: "image" is a placeholder in both languages, "Photo"
    // only in English, and "photo" in neither, so that one is shown as a caption.
    return words.contains(body) || (english && englishWords.contains(body));
}

bool showsCaption(const Json& message, bool english)
{
    const QString body = json::text(message, "body");
    return !body.isEmpty() && !isPlaceholderWord(body, english);
}

QString plainCount(qint64 value, const AppLocalizations& l10n)
{
    const QString digits = QString::number(value);
    return l10n.isFa() ? AppFormatters::toFaDigits(digits) : digits;
}

std::optional<QString> aiUsageLine(const Json& message, const AppLocalizations& l10n)
{
    const Json& meta = json::field(message, "meta");
    if (!isOutbound(message) || !meta.is_object())
        return std::nullopt;
    const Json& usage = json::field(meta, "ai_usage");
    // Either sign is enough: the source or a usage object. A reply with the source but no usage
    // still gets its line, with 0 tokens and a cost of 0.
    if (json::text(meta, "source") != QLatin1String("smart_assistant") && !usage.is_object())
        return std::nullopt;
    // The first fallback covers a field that is missing or no number, the second a number that has
    // no whole value to give.
    const auto whole = [&usage](const char* key) {
        return json::truncated(json::number(json::field(usage, key)).value_or(0)).value_or(0);
    };
    const qint64 tokens = whole("input_tokens") + whole("output_tokens");
    const QString cost = AppFormatters::money(json::number(json::field(usage, "cost_toman")).value_or(0));
    // The token count is a bare ASCII figure in both languages, so the dot
    // after "AI" never reads as a Persian zero. The marks keep a Persian line
    // right to left although it starts with "AI", and the count beside its
    // word rather than in one left-to-right run with "AI".
    if (l10n.isFa())
        return QStringLiteral("\u200FAI\u200F · ") + QString::number(tokens) + QStringLiteral(" توکن · ") + cost;
    return QStringLiteral("AI · ") + QString::number(tokens) + QStringLiteral(" tokens · ") + cost;
}

std::optional<qint64> pollCursor(const Json& messages)
{
    if (!messages.is_array())
        return std::nullopt;
    // Walks back from the end past temporary messages, whose negative ids the server does not
    // know: ids 7, 8, -1 give 8.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (const std::optional<qint64> id = messageId(*it); id && *id > 0)
            return id;
    }
    return std::nullopt;
}

Json unseenMessages(const Json& current, const Json& received)
{
    QSet<qint64> known;
    if (current.is_array())
        for (const Json& message : current)
            if (const auto id = messageId(message))
                known.insert(*id);
    Json unseen = Json::array();
    if (!received.is_array())
        return unseen;
    for (const Json& message : received) {
        const std::optional<qint64> id = messageId(message);
        // A message without an id cannot be told from those already shown, so it is left out.
        if (!message.is_object() || !id || known.contains(*id))
            continue;
        // Noting the id at once also drops repeats within the answer: with 1, 2 at hand and 2, 3,
        // 3 received, a single 3 is returned.
        known.insert(*id);
        unseen.push_back(message);
    }
    return unseen;
}

std::optional<QString> lastInboundText(const Json& messages)
{
    if (!messages.is_array())
        return std::nullopt;
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (json::field(*it, "direction") != Json("inbound"))
            continue;
        const QString body = json::text(*it, "body").trimmed();
        // An inbound message without text, such as a photo with no caption, is passed over and the
        // search goes on to an older one.
        if (!body.isEmpty() && body != QLatin1String("audio"))
            return body;
    }
    return std::nullopt;
}

// The replacement goes in only where the temporary message stands, so temporaryId must be in the
// list. Replacing -1 by message 9 in 8, 9, -1 gives 8, 9.
Json withReplacement(const Json& messages, qint64 temporaryId, Json replacement)
{
    // Has to be tested for a value before the comparison below: two empty optionals are equal, so
    // a replacement without an id would otherwise drop each message that has none.
    const std::optional<qint64> serverId = messageId(replacement);
    Json result = Json::array();
    for (const Json& message : messages) {
        const std::optional<qint64> id = messageId(message);
        if (id == temporaryId)
            result.push_back(replacement);
        else if (!(serverId && id == serverId))
            result.push_back(message);
    }
    return result;
}

Json withoutMessage(const Json& messages, qint64 id)
{
    Json result = Json::array();
    for (const Json& message : messages) {
        // An empty optional differs from any number, so messages without an id stay.
        if (messageId(message) != id)
            result.push_back(message);
    }
    return result;
}

} // namespace orvanta::inbox
