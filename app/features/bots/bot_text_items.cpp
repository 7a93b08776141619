/*
 * Moves a bot's texts between the backend's item list and the flat values of a form. valuesOf
 * spreads each keyed item into a "text:" field and, for buttons, a "meta:" field; bodyOf walks the
 * same items after editing and gathers those fields into one save body. Trimming waits until
 * bodyOf, so a draft keeps its spaces.
 */
#include "features/bots/bot_text_items.h"

namespace orvanta::bots::texts {

namespace {

const char* const metaTextKeys[] = {"icon_custom_emoji_id", "url", "web_app_url"};

} // namespace

bool isButtonItem(const Json& item)
{
    return json::field(item, "group") == Json("buttons") || keyOf(item).startsWith(QLatin1String("btn_"));
}

QString keyOf(const Json& item)
{
    return json::text(json::field(item, "key"));
}

QString valueField(const QString& key)
{
    return QStringLiteral("text:") + key;
}

QString metaField(const QString& key)
{
    return QStringLiteral("meta:") + key;
}

Json metaOf(const Json& meta)
{
    Json draft = Json::object();
    const Json& style = json::field(meta, "style");
    // A null style stays null instead of turning into an empty text.
    draft["style"] = style.is_null() ? Json() : Json(json::text(style).toStdString());
    for (const char* key : metaTextKeys)
        draft[key] = json::text(json::field(meta, key)).toStdString();
    return draft;
}

Json metaBody(const Json& meta)
{
    Json body = Json::object();
    body["style"] = json::field(meta, "style");
    for (const char* key : metaTextKeys) {
        const QString text = json::text(json::field(meta, key)).trimmed();
        // A text of spaces alone trims to nothing and is sent as null.
        body[key] = text.isEmpty() ? Json() : Json(text.toStdString());
    }
    return body;
}

Json clearedMeta()
{
    return metaOf(Json::object());
}

Json valuesOf(const Json& items)
{
    Json values = Json::object();
    for (const Json& item : items) {
        const QString key = keyOf(item);
        if (key.isEmpty())
            continue;
        values[valueField(key).toStdString()] = json::text(json::field(item, "value")).toStdString();
        if (isButtonItem(item))
            values[metaField(key).toStdString()] = metaOf(json::field(item, "meta"));
    }
    return values;
}

Json bodyOf(const Json& items, const Json& values)
{
    Json textsBody = Json::object();
    Json metaBodies = Json::object();
    for (const Json& item : items) {
        if (!item.is_object() || !item.contains("key"))
            continue;
        const QString key = keyOf(item);
        const std::string name = key.toStdString();
        // Both branches give a Json value, so the reference keeps a copy alive here, not a link
        // into values.
        const Json& value = key.isEmpty() ? Json() : json::field(values, valueField(key).toStdString().c_str());
        // An emptied field is sent as "", and only a missing or null one as null; " hi " goes out
        // as "hi".
        textsBody[name] = value.is_null() ? Json() : Json(json::text(value).trimmed().toStdString());
        if (const Json& meta = key.isEmpty() ? Json() : json::field(values, metaField(key).toStdString().c_str()); meta.is_object())
            metaBodies[name] = metaBody(meta);
    }
    Json body = Json::object();
    body["texts"] = std::move(textsBody);
    body["button_meta"] = std::move(metaBodies);
    return body;
}

Json tabItems(const Json& items, bool buttons)
{
    const Json group = buttons ? Json("buttons") : Json("texts");
    Json shown = Json::array();
    for (const Json& item : items) {
        // Only the group counts: an item of group "texts" keyed "btn_x" is listed with the texts,
        // although isButtonItem accepts it.
        if (json::field(item, "group") == group && !keyOf(item).isEmpty())
            shown.push_back(item);
    }
    return shown;
}

} // namespace orvanta::bots::texts
