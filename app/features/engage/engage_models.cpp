/*
 * Converts the JSON of messenger menus, product packs, forms, story actions and form submissions
 * to Qt value types and back, and holds the small rules for labelling and editing them. Reading
 * starts at a whole answer, where missing containers count as empty, containers of the wrong kind
 * are rejected and list entries that are not objects are skipped, and ends in the fromJson of a
 * single record. Writing runs the other way, from toJson up to the body builders. Button actions
 * travel as one payload string, which a group of functions classifies, builds and describes.
 * Submissions stay raw JSON for filtering and CSV export.
 */
#include "features/engage/engage_models.h"

#include "core/api/answer_reader.h"
#include "core/l10n/app_formatters.h"
#include "core/utils/csv_writer.h"

#include <QRegularExpression>

namespace orvanta::engage {

namespace {

// The language is looked up on each call, so a label built earlier keeps its old language until it
// is built again.
QString pick(const char16_t* fa, const char16_t* en)
{
    return QString::fromUtf16(AppFormatters::isFa() ? fa : en);
}

bool present(const Json& object, const char* key)
{
    return !json::field(object, key).is_null();
}

// The fallback replaces only a missing or null value. A key that is present with an empty string
// keeps that empty string.
QString textOr(const Json& object, const char* key, const QString& fallback)
{
    const Json& value = json::field(object, key);
    return value.is_null() ? fallback : json::text(value);
}

// Keeps "no value" apart from an empty string, a difference that the writers preserve through
// nullable() or by leaving the key out.
std::optional<QString> optionalText(const Json& object, const char* key)
{
    const Json& value = json::field(object, key);
    if (value.is_null())
        return std::nullopt;
    return json::text(value);
}

// "false only when JSON false".
bool onUnlessFalse(const Json& object, const char* key)
{
    // Missing, null and even the string "false" all count as on, because only the JSON boolean
    // false compares equal. Use it for flags that default to on.
    return json::field(object, key) != Json(false);
}

// The strict counterpart of onUnlessFalse: missing, null, 1 and "true" all count as off.
bool onlyTrue(const Json& object, const char* key)
{
    return json::field(object, key) == Json(true);
}

// A list that may be missing; any other kind than an array is a malformed record.
const Json& arrayOrEmpty(const Json& object, const char* key)
{
    // The result is returned by reference, so the empty array must be static; a local one would
    // dangle. Otherwise the reference points into the caller's object, which has to outlive its
    // use.
    static const Json empty = Json::array();
    const Json& value = json::field(object, key);
    if (value.is_null())
        return empty;
    if (!value.is_array())
        answer::throwUnreadable();
    return value;
}

QStringList texts(const Json& list)
{
    QStringList out;
    for (const Json& item : list)
        out << json::text(item);
    return out;
}

// "data" of an answer as an object: missing reads as empty, another kind is malformed.
const Json& objectOrEmpty(const Json& value)
{
    static const Json empty = Json::object();
    if (value.is_null())
        return empty;
    if (!value.is_object())
        answer::throwUnreadable();
    return value;
}

// Writes an explicit JSON null for an absent value, so the key stays in the body instead of
// disappearing.
Json nullable(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

// The flag is written on both paths, which lets the caller tell an entry whose name is empty from
// an id that is not in the list.
QString nameOf(const QList<NamedId>& list, const QString& id, bool* found)
{
    for (const NamedId& item : list) {
        if (item.id == id) {
            *found = true;
            return item.name;
        }
    }
    *found = false;
    return {};
}

// A name inside quotes: a Persian name on an English line (or a Latin one on
// a Persian line) would otherwise pull the closing quote to its own side.
QString isolated(const QString& text)
{
    // U+2068 opens an isolate whose direction comes from the first strong character of the name,
    // and U+2069 closes it, so the text around it keeps its own direction. Both are needed as a
    // pair.
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace

QStringList payloadKinds()
{
    return {QStringLiteral("order"), QStringLiteral("track"), QStringLiteral("vitrine"), QStringLiteral("form"), QStringLiteral("text")};
}

QString kindLabel(const QString& kind)
{
    if (kind == u"track")
        return pick(u"پیگیری سفارش", u"Track order");
    if (kind == u"vitrine")
        return pick(u"ارسال ویترین", u"Send showcase");
    if (kind == u"form")
        return pick(u"شروع فرم", u"Start form");
    if (kind == u"text")
        return pick(u"کلیدواژه / متن", u"Keyword / text");
    // "order" has no branch of its own; it and any unknown kind end here.
    return pick(u"شروع خرید", u"Start checkout");
}

// Classifies a stored payload for editing. Two words each stand for order and track, an empty
// payload counts as order, and a prefix is enough for vitrine or form even when no id follows.
// Whatever matches nothing is free text.
QString payloadKind(const QString& payload)
{
    const QString p = payload.trimmed();
    if (p.isEmpty() || p == u"سفارش" || p == u"خرید")
        return QStringLiteral("order");
    if (p == u"پیگیری" || p == u"وضعیت")
        return QStringLiteral("track");
    if (p.startsWith(vitrinePrefix))
        return QStringLiteral("vitrine");
    if (p.startsWith(formPrefix))
        return QStringLiteral("form");
    return QStringLiteral("text");
}

// The reverse of payloadKind. It writes one fixed word per kind, so a payload that was stored as
// the second tracking word comes back as the first after a round trip.
std::optional<QString> payloadFromKind(const QString& kind, const QString& text, const QString& formId, const QString& vitrineId)
{
    if (kind == u"track")
        return QStringLiteral("پیگیری");
    // Without a chosen id there is no payload to build, and nullopt tells the caller that the
    // selection is incomplete. The form branch does the same.
    if (kind == u"vitrine")
        return vitrineId.isEmpty() ? std::nullopt : std::optional<QString>(vitrinePrefix + vitrineId);
    if (kind == u"form")
        return formId.isEmpty() ? std::nullopt : std::optional<QString>(formPrefix + formId);
    if (kind == u"text" && !text.trimmed().isEmpty())
        return text.trimmed();
    // Reached by "order", by an unknown kind and by "text" whose content is blank after trimming.
    return QStringLiteral("سفارش");
}

// Describes a payload for display. It differs from payloadKind on an empty payload, which is shown
// here as no action rather than as an order. Free text is shown as it is.
QString actionLabel(const QString& payload, const QList<NamedId>& vitrines, const QList<NamedId>& forms)
{
    const QString p = payload.trimmed();
    if (p == u"سفارش" || p == u"خرید")
        return kindLabel(QStringLiteral("order"));
    if (p == u"پیگیری" || p == u"وضعیت")
        return kindLabel(QStringLiteral("track"));
    bool found = false;
    if (p.startsWith(vitrinePrefix)) {
        // What follows the prefix is the id. If no pack in the list has it, for example after the
        // pack was deleted, the generic kind label is shown instead of a name.
        const QString name = nameOf(vitrines, p.mid(vitrinePrefix.size()), &found);
        return found ? pick(u"ویترین «", u"Showcase “") + isolated(name) + pick(u"»", u"”") : kindLabel(QStringLiteral("vitrine"));
    }
    if (p.startsWith(formPrefix)) {
        const QString name = nameOf(forms, p.mid(formPrefix.size()), &found);
        return found ? pick(u"فرم «", u"Form “") + isolated(name) + pick(u"»", u"”") : kindLabel(QStringLiteral("form"));
    }
    if (!p.isEmpty())
        return p;
    return pick(u"بدون عمل", u"No action");
}

IceQuestion IceQuestion::fromJson(const Json& json)
{
    // Aggregate initialisation: the values must stay in the order in which the struct declares its
    // members.
    return {textOr(json, "id", QStringLiteral("ib")), textOr(json, "title", {}), textOr(json, "payload", {})};
}

Json IceQuestion::toJson() const
{
    return Json{{"id", id.toStdString()}, {"title", title.toStdString()}, {"payload", payload.toStdString()}};
}

MenuItem MenuItem::fromJson(const Json& json)
{
    MenuItem item;
    item.id = textOr(json, "id", QStringLiteral("pm"));
    item.type = textOr(json, "type", QStringLiteral("postback"));
    item.title = textOr(json, "title", {});
    item.payload = optionalText(json, "payload");
    item.url = optionalText(json, "url");
    return item;
}

Json MenuItem::toJson() const
{
    // The payload and url keys are left out when unset, unlike the optional fields of packs and
    // forms, which are written as null.
    Json out{{"id", id.toStdString()}, {"type", type.toStdString()}, {"title", title.toStdString()}};
    if (payload)
        out["payload"] = payload->toStdString();
    if (url)
        out["url"] = url->toStdString();
    return out;
}

// Each level may be missing and then reads as an empty object, so an answer with no data gives a
// profile with both features off and empty lists.
MessengerProfile MessengerProfile::fromData(const Json& rawData)
{
    const Json& data = objectOrEmpty(rawData);
    MessengerProfile profile;
    const Json& ice = objectOrEmpty(json::field(data, "ice_breakers"));
    profile.iceEnabled = onlyTrue(ice, "enabled");
    for (const Json& q : arrayOrEmpty(ice, "questions"))
        if (q.is_object())
            profile.questions << IceQuestion::fromJson(q);
    const Json& menu = objectOrEmpty(json::field(data, "persistent_menu"));
    profile.menuEnabled = onlyTrue(menu, "enabled");
    for (const Json& item : arrayOrEmpty(menu, "items"))
        if (item.is_object())
            profile.items << MenuItem::fromJson(item);
    profile.lastSyncOk = onlyTrue(data, "last_sync_ok");
    profile.lastSyncError = json::text(data, "last_sync_error");
    return profile;
}

// Sends only the editable parts. The last sync result is read in fromData but is not written back.
Json MessengerProfile::body() const
{
    Json questionsJson = Json::array();
    for (const IceQuestion& q : questions)
        questionsJson.push_back(q.toJson());
    Json itemsJson = Json::array();
    for (const MenuItem& item : items)
        itemsJson.push_back(item.toJson());
    return Json{{"ice_breakers", Json{{"enabled", iceEnabled}, {"questions", questionsJson}}},
                {"persistent_menu", Json{{"enabled", menuEnabled}, {"items", itemsJson}}}};
}

Vitrine Vitrine::fromJson(const Json& json)
{
    Vitrine pack;
    pack.id = textOr(json, "id", QStringLiteral("vit"));
    pack.name = textOr(json, "name", {});
    // The result is dropped on purpose of the check alone: a keywords value that is neither
    // missing nor an array still rejects the record. toJson writes an empty list for this key.
    arrayOrEmpty(json, "keywords");
    // Ids are accepted as numbers or as text. A value that yields no integer becomes 0, and the
    // test below drops it together with negative ids.
    for (const Json& value : arrayOrEmpty(json, "product_ids")) {
        qint64 id = 0;
        if (value.is_number())
            id = json::truncated(value.get<double>()).value_or(0);
        else
            id = json::integer(Json(json::text(value).trimmed().toStdString())).value_or(0);
        if (id > 0)
            pack.productIds << id;
    }
    pack.productNames = texts(arrayOrEmpty(json, "product_names"));
    pack.introText = optionalText(json, "intro_text");
    pack.enabled = onUnlessFalse(json, "enabled");
    return pack;
}

// Product names are not part of the body; they are read for display, and the ids alone define the
// pack's content.
Json Vitrine::toJson() const
{
    Json ids = Json::array();
    for (qint64 id : productIds)
        ids.push_back(id);
    return Json{{"id", id.toStdString()},     {"name", name.toStdString()}, {"keywords", Json::array()},
                {"product_ids", ids},          {"intro_text", nullable(introText)}, {"enabled", enabled}};
}

// A bad entry is skipped, but an "items" value of another kind than an array rejects the whole
// answer.
QList<Vitrine> vitrinesFromData(const Json& rawData)
{
    QList<Vitrine> packs;
    for (const Json& item : arrayOrEmpty(objectOrEmpty(rawData), "items"))
        if (item.is_object())
            packs << Vitrine::fromJson(item);
    return packs;
}

Json vitrinesBody(const QList<Vitrine>& packs)
{
    Json items = Json::array();
    for (const Vitrine& pack : packs)
        items.push_back(pack.toJson());
    return Json{{"items", items}};
}

// Names are matched to ids by index. Ids 12 and 15 with the single name "Mug" give the rows "Mug"
// and "#15"; an empty name also falls back to the number. Image and price stay unset, since a pack
// does not carry them.
QList<PackRow> rowsOf(const Vitrine& pack)
{
    QList<PackRow> rows;
    for (int i = 0; i < pack.productIds.size(); ++i) {
        const QString name = i < pack.productNames.size() ? pack.productNames[i] : QString();
        rows << PackRow{pack.productIds[i], name.isEmpty() ? QStringLiteral("#") + QString::number(pack.productIds[i]) : name, {}, std::nullopt};
    }
    return rows;
}

// Makes the rows match a new selection without reshuffling what was there. Rows 5, 7, 9 with
// picked products 9, 3, 5 give 5, 9, 3: row 7 is no longer picked and goes, 5 and 9 keep their
// places, and 3 is appended. An empty array clears the list, while anything that is not an array
// leaves the rows unchanged.
QList<PackRow> mergePicked(const QList<PackRow>& rows, const Json& picked)
{
    if (!picked.is_array())
        return rows;
    QList<qint64> order;
    QHash<qint64, Json> byId;
    for (const Json& product : picked) {
        const Json& rawId = json::field(product, "id");
        std::optional<qint64> id = rawId.is_number() ? json::truncated(rawId.get<double>()) : json::integer(Json(json::text(rawId).toStdString()));
        // The first product with a given id wins; later duplicates and products without a readable
        // id are ignored.
        if (!id || byId.contains(*id))
            continue;
        order << *id;
        byId.insert(*id, product);
    }
    QList<PackRow> merged;
    for (const PackRow& row : rows) {
        if (byId.contains(row.id)) {
            merged << row;
            // Removing the id marks it as placed. The loop below then appends only the products
            // still left in the hash, and a repeated row is not kept twice.
            byId.remove(row.id);
        }
    }
    // Walks the separate order list because QHash does not keep insertion order.
    for (qint64 id : order) {
        if (!byId.contains(id))
            continue;
        const Json& product = byId[id];
        PackRow row{id, textOr(product, "name", QStringLiteral("#") + QString::number(id)), {}, std::nullopt};
        const Json& images = json::field(product, "images");
        // The first gallery image takes precedence; primary_image is consulted only when the
        // gallery is missing or empty.
        if (images.is_array() && !images.empty())
            row.imageUrl = json::text(images.front(), "url");
        else if (json::field(product, "primary_image").is_object())
            row.imageUrl = json::text(json::field(product, "primary_image"), "url");
        row.minPrice = json::number(json::field(product, "min_price"));
        merged << row;
    }
    return merged;
}

FormField FormField::fromJson(const Json& json)
{
    FormField field;
    field.id = textOr(json, "id", QStringLiteral("f"));
    field.label = textOr(json, "label", {});
    field.type = textOr(json, "type", QStringLiteral("text"));
    field.required = onUnlessFalse(json, "required");
    field.options = texts(arrayOrEmpty(json, "options"));
    return field;
}

Json FormField::toJson() const
{
    Json out{{"id", id.toStdString()}, {"label", label.toStdString()}, {"type", type.toStdString()}, {"required", required}};
    // The options key is written only when there are options, so question types without choices
    // carry no empty list.
    if (!options.isEmpty()) {
        Json list = Json::array();
        for (const QString& option : options)
            list.push_back(option.toStdString());
        out["options"] = list;
    }
    return out;
}

FormDef FormDef::fromJson(const Json& json)
{
    FormDef form;
    form.id = textOr(json, "id", QStringLiteral("form"));
    form.name = textOr(json, "name", {});
    form.keywords = texts(arrayOrEmpty(json, "keywords"));
    form.introText = optionalText(json, "intro_text");
    form.thankYouText = optionalText(json, "thank_you_text");
    // Field order in the array is the question order, and it is kept in both directions.
    for (const Json& field : arrayOrEmpty(json, "fields"))
        if (field.is_object())
            form.fields << FormField::fromJson(field);
    form.enabled = onUnlessFalse(json, "enabled");
    form.postActionType = textOr(json, "post_action_type", QStringLiteral("none"));
    form.postActionVitrineId = optionalText(json, "post_action_vitrine_id");
    form.postActionDiscountCode = optionalText(json, "post_action_discount_code");
    form.notifyHuman = onUnlessFalse(json, "notify_human");
    return form;
}

Json FormDef::toJson() const
{
    Json keywordList = Json::array();
    for (const QString& keyword : keywords)
        keywordList.push_back(keyword.toStdString());
    Json fieldList = Json::array();
    for (const FormField& field : fields)
        fieldList.push_back(field.toJson());
    return Json{{"id", id.toStdString()},
                {"name", name.toStdString()},
                {"keywords", keywordList},
                {"intro_text", nullable(introText)},
                {"thank_you_text", nullable(thankYouText)},
                {"fields", fieldList},
                {"enabled", enabled},
                {"post_action_type", postActionType.toStdString()},
                {"post_action_vitrine_id", nullable(postActionVitrineId)},
                {"post_action_discount_code", nullable(postActionDiscountCode)},
                {"notify_human", notifyHuman}};
}

QList<FormDef> formsFromData(const Json& rawData)
{
    QList<FormDef> forms;
    for (const Json& item : arrayOrEmpty(objectOrEmpty(rawData), "forms"))
        if (item.is_object())
            forms << FormDef::fromJson(item);
    return forms;
}

Json formsBody(const QList<FormDef>& forms)
{
    Json list = Json::array();
    for (const FormDef& form : forms)
        list.push_back(form.toJson());
    return Json{{"forms", list}};
}

// Swaps a question with the one before it. The first question and an index out of range are
// ignored, and the open editor is then left alone.
void QuestionEditing::moveUp(int index)
{
    if (index <= 0 || index >= fields.size())
        return;
    fields.swapItemsAt(index, index - 1);
    // The open index refers to a position, not to a question, so after a swap it could point at
    // the wrong one. Closing the editor avoids applying edits to a neighbour.
    open.reset();
}

void QuestionEditing::moveDown(int index)
{
    if (index < 0 || index + 1 >= fields.size())
        return;
    fields.swapItemsAt(index, index + 1);
    open.reset();
}

void QuestionEditing::remove(int index)
{
    if (index < 0 || index >= fields.size())
        return;
    fields.removeAt(index);
    // Keeps the open index on the same question. With question 3 open, removing 1 moves it to 2,
    // and removing 3 closes the editor. An index equal to the list size, which means a new
    // question, drops along with the size and still means new.
    if (open && *open == index)
        open.reset();
    else if (open && *open > index)
        open = *open - 1;
}

// Saves the open editor into the list. It returns false and changes nothing when no editor is
// open, the label is blank, or a choice question has no options left after splitting.
bool QuestionEditing::apply(const QString& rawLabel, const QString& type, const QString& optionsText, qint64 nowMillis)
{
    const QString label = rawLabel.trimmed();
    if (!open || label.isEmpty())
        return false;
    const QStringList options = splitKeywords(optionsText);
    if (type == u"choice" && options.isEmpty())
        return false;
    // An open index outside the list, such as -1 or the list size, stands for a question that is
    // not in it yet.
    const bool isNew = *open < 0 || *open >= fields.size();
    FormField field;
    // An edited question keeps its id; a new one gets an id from the caller's clock, so 1700
    // becomes "f_1700". Two questions added with the same time value would share an id.
    field.id = isNew ? QStringLiteral("f_") + QString::number(nowMillis) : fields[*open].id;
    field.label = label;
    field.type = type;
    // Options typed before the type was switched away from choice are discarded here.
    field.options = type == u"choice" ? options : QStringList();
    // Applying a question makes it required, an edited one too.
    field.required = true;
    if (isNew)
        fields << field;
    else
        fields[*open] = field;
    open.reset();
    return true;
}

// Splits on Latin commas, Persian commas and newlines, trims each piece and drops blank ones.
// Duplicates are kept. A positive limit stops after that many keywords, while zero or a negative
// one means no limit: "a, ,b,c" with limit 2 gives a and b.
QStringList splitKeywords(const QString& text, int limit)
{
    static const QRegularExpression separators(QStringLiteral("[,،\\n]+"));
    QStringList out;
    for (const QString& piece : text.split(separators)) {
        const QString trimmed = piece.trimmed();
        if (trimmed.isEmpty())
            continue;
        out << trimmed;
        if (limit > 0 && out.size() == limit)
            break;
    }
    return out;
}

// The joined text can go back through splitKeywords, which cuts at the Persian comma and trims the
// space, as long as no keyword contains a separator itself.
QString joinKeywords(const QStringList& keywords)
{
    return keywords.join(QStringLiteral("، "));
}

StoryAction StoryAction::fromJson(const Json& json)
{
    StoryAction action;
    action.type = textOr(json, "type", QStringLiteral("none"));
    action.text = optionalText(json, "text");
    action.vitrineId = optionalText(json, "vitrine_id");
    action.formId = optionalText(json, "form_id");
    action.keywords = texts(arrayOrEmpty(json, "keywords"));
    action.requireFollow = onlyTrue(json, "require_follow");
    action.followRequiredText = optionalText(json, "follow_required_text");
    return action;
}

Json StoryAction::toJson() const
{
    Json keywordList = Json::array();
    for (const QString& keyword : keywords)
        keywordList.push_back(keyword.toStdString());
    Json out{{"type", type.toStdString()}, {"text", nullable(text)},        {"vitrine_id", nullable(vitrineId)},
             {"form_id", nullable(formId)}, {"keywords", keywordList}, {"require_follow", requireFollow}};
    // This text is sent only when it has content, whereas the other optional values above go out
    // as null.
    if (followRequiredText && !followRequiredText->isEmpty())
        out["follow_required_text"] = followRequiredText->toStdString();
    return out;
}

StorySettings StorySettings::fromData(const Json& rawData)
{
    const Json& data = objectOrEmpty(rawData);
    StorySettings story;
    story.enabled = onlyTrue(data, "enabled");
    // A missing action reads as an empty object and so becomes type "none" with no keywords and no
    // follow requirement.
    story.onReply = StoryAction::fromJson(objectOrEmpty(json::field(data, "on_reply")));
    story.onMention = StoryAction::fromJson(objectOrEmpty(json::field(data, "on_mention")));
    return story;
}

Json StorySettings::body() const
{
    return Json{{"enabled", enabled}, {"on_reply", onReply.toJson()}, {"on_mention", onMention.toJson()}};
}

// Copies only the objects into a new array. Null gives an empty list, and another kind than an
// array is rejected.
Json submissionsFromAnswer(const Json& data)
{
    Json list = Json::array();
    if (data.is_null())
        return list;
    if (!data.is_array())
        answer::throwUnreadable();
    for (const Json& item : data)
        if (item.is_object())
            list.push_back(item);
    return list;
}

// Both conditions must hold: the form id has to equal the filter exactly, and the query has to
// occur, ignoring case, in the customer name, igsid, form name or any answer value. An empty
// filter or query lets everything through. Answer labels are not searched.
bool submissionPasses(const Json& submission, const QString& formFilter, const QString& query)
{
    if (!formFilter.isEmpty() && json::text(submission, "form_id") != formFilter)
        return false;
    if (query.isEmpty())
        return true;
    const QString needle = query.toLower();
    for (const char* key : {"customer_name", "igsid", "form_name"})
        if (json::text(submission, key).toLower().contains(needle))
            return true;
    const Json& answers = json::field(submission, "answers");
    if (!answers.is_object())
        return false;
    for (const auto& [key, answer] : answers.items())
        if (answer.is_object() && json::text(answer, "value").toLower().contains(needle))
            return true;
    return false;
}

// Falls back from the form's name to its id and then to a generic word. Only a missing or null
// name triggers the fallback; an empty one is returned as it is.
QString submissionTitle(const Json& submission, bool persian)
{
    if (present(submission, "form_name"))
        return json::text(submission, "form_name");
    if (present(submission, "form_id"))
        return json::text(submission, "form_id");
    return persian ? QStringLiteral("فرم") : QStringLiteral("Form");
}

// Works in two passes, because the header needs the labels of all submissions before the first row
// can be written. If one submission answers "Size" and the next "Color", the columns are form,
// customer, Size, Color, and each row leaves the other's cell empty.
QString submissionsCsv(const Json& submissions, bool persian)
{
    QStringList labels;
    for (const Json& submission : submissions) {
        const Json& answers = json::field(submission, "answers");
        if (!answers.is_object())
            continue;
        for (const auto& [key, answer] : answers.items()) {
            if (!answer.is_object())
                continue;
            const QString label = json::text(answer, "label");
            // Columns are keyed by label, so equal labels from different forms share one column.
            // Answers with an empty label get no column.
            if (!label.isEmpty() && !labels.contains(label))
                labels << label;
        }
    }
    QList<QStringList> rows;
    rows << (QStringList{persian ? QStringLiteral("فرم") : QStringLiteral("Form"), persian ? QStringLiteral("مشتری") : QStringLiteral("Customer")}
             + labels);
    for (const Json& submission : submissions) {
        QString form = present(submission, "form_name") ? json::text(submission, "form_name") : json::text(submission, "form_id");
        QStringList row{form, json::text(submission, "customer_name")};
        QHash<QString, QString> values;
        const Json& answers = json::field(submission, "answers");
        if (answers.is_object())
            for (const auto& [key, answer] : answers.items())
                if (answer.is_object())
                    values.insert(json::text(answer, "label"), json::text(answer, "value"));
        for (const QString& label : labels)
            row << values.value(label);
        rows << row;
    }
    return csv::write(rows);
}

} // namespace orvanta::engage
