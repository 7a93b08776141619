/*
 * Reads and writes one bot settings section, hiding how the two channels differ. The flag given to
 * the constructor picks the route and the wrapping: Bale values are sent in an envelope and found
 * one level deeper in the answer, while Telegram values are sent as they are. get and put pass on
 * the API's answer whole, and storedObject or storedList then take the value out of it. The
 * bot_value helpers settle how loosely typed flags, numbers and texts are understood.
 */
#include "core/bots/bot_section.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"

namespace orvanta {

BotSection::BotSection(bool bale, QString key)
    : m_bale(bale)
    , m_key(std::move(key))
{
}

QString BotSection::path() const
{
    return (m_bale ? QStringLiteral("/channels/bale/settings/") : QStringLiteral("/channels/telegram/")) + m_key;
}

Json BotSection::body(Json value) const
{
    if (!m_bale)
        return value;
    // A value {"a":1} leaves as {"mode":"own","data":{"a":1}}.
    Json envelope = Json::object();
    envelope["mode"] = "own";
    envelope["data"] = std::move(value);
    return envelope;
}

answer::RecordShape BotSection::shape() const
{
    answer::RecordShape shape;
    // Bale answers look like {"data":{"data":{"a":1}}}, Telegram ones like {"data":{"a":1}};
    // storedObject and storedList follow the same nesting and must change together with this path.
    if (m_bale)
        shape.path = {"data", "data"};
    shape.missingIsEmpty = true;
    return shape;
}

answer::RecordShape BotSection::listShape() const
{
    answer::RecordShape shape = this->shape();
    shape.list = true;
    return shape;
}

std::optional<Json> BotSection::storedObject(const Json& answer) const
{
    const Json& data = json::field(answer, "data");
    const Json& value = m_bale ? json::field(data, "data") : data;
    if (!value.is_object())
        return std::nullopt;
    return value;
}

std::optional<Json> BotSection::storedList(const Json& answer) const
{
    const Json& data = json::field(answer, "data");
    const Json& value = m_bale ? json::field(data, "data") : data;
    if (!value.is_array())
        return std::nullopt;
    // Items that are not objects are dropped, so the result can be shorter than the stored list,
    // and indexes into the two may differ.
    return bot_value::objects(value);
}

QCoro::Task<Json> BotSection::get(ApiClient& api) const
{
    return api.get(path());
}

QCoro::Task<Json> BotSection::put(ApiClient& api, Json value) const
{
    return api.put(path(), body(std::move(value)));
}

QList<std::pair<QString, QString>> botKeyboardLayouts(bool bale, const Json& answer)
{
    const Json* layouts = &json::field(answer, "layouts");
    if (bale) {
        const Json& envelope = json::field(answer, "data");
        // Inner layouts win whenever they are not null. If they are present but no object, the
        // result is empty; the outer ones are not tried again.
        if (const Json& inner = json::field(envelope, "layouts"); !inner.is_null())
            layouts = &inner;
    }
    QList<std::pair<QString, QString>> choices;
    if (!layouts->is_object())
        return choices;
    for (const auto& [key, label] : layouts->items())
        choices.append({QString::fromStdString(key), json::text(label)});
    return choices;
}

namespace bot_value {

Json objects(const Json& list)
{
    Json items = Json::array();
    for (const Json& item : list) {
        if (item.is_object())
            items.push_back(item);
    }
    return items;
}

bool onUnlessFalse(const Json& value)
{
    // Comparison is by type as well as value, so null, 0 and the text "false" all count as on.
    return value != Json(false);
}

bool onlyTrue(const Json& value)
{
    // The strict counterpart: 1 and the text "true" count as off.
    return value == Json(true);
}

std::optional<qint64> truncated(const Json& value)
{
    // This test comes first because is_number_integer() also holds for unsigned values, and
    // reading a huge one as qint64 would wrap to a negative number before the range check.
    if (value.is_number_unsigned()) {
        const quint64 n = value.get<quint64>();
        return n <= quint64(json::kMaxMagnitude) ? std::optional<qint64>(qint64(n)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const qint64 n = value.get<qint64>();
        return n >= -qint64(json::kMaxMagnitude) ? std::optional<qint64>(n) : std::nullopt;
    }
    if (value.is_number_float())
        return json::truncated(value.get<double>());
    return std::nullopt;
}

QString textOr(const Json& value, const QString& fallback)
{
    // Only null takes the fallback; an empty string does not.
    return value.is_null() ? fallback : json::text(value);
}

} // namespace bot_value

} // namespace orvanta
