#pragma once

#include "core/api/answer_reader.h"
#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orvanta {

class ApiClient;

// One settings section of a store bot (home, menu, keyboard, lock, payment,
// texts …) on the Telegram bot or the Bale bot. The Telegram bot reads a
// section from "data" and takes the bare value; the Bale bot keeps every
// section in an envelope {"mode": "own" | "shared", "data": value}: a GET
// answers it under "data", and a PUT sends {"mode": "own", "data": value},
// which makes the section the Bale bot's own.
class BotSection final
{
public:
    BotSection(bool bale, QString key);

    bool isBale() const { return m_bale; }
    const QString& key() const { return m_key; }
    // "/channels/telegram/<key>" or "/channels/bale/settings/<key>".
    QString path() const;
    // What a PUT sends for a section value.
    Json body(Json value) const;

    // Where a GET answer holds the section, for the form's load: Telegram's
    // "data", or "data" inside Bale's envelope. Missing or null at either
    // level, or an empty object, it is a section never saved (the form shows
    // its defaults); of another type (a text, a list for an object) the
    // answer is unreadable: defaults read out of it would be saved over the
    // stored section.
    answer::RecordShape shape() const;
    // The same for a section held as a list (menu, texts).
    answer::RecordShape listShape() const;
    // The section value a save answered with, when it has one: none when the
    // answer carries no section (the page then keeps what it sent).
    std::optional<Json> storedObject(const Json& answer) const;
    std::optional<Json> storedList(const Json& answer) const;

    QCoro::Task<Json> get(ApiClient& api) const;
    QCoro::Task<Json> put(ApiClient& api, Json value) const;

private:
    bool m_bale;
    QString m_key;
};

// The product list styles the keyboard section offers, as (key, label) in
// the answer's order. Telegram gives them beside "data"; Bale inside its
// envelope, else beside it. Anything but an object is none.
QList<std::pair<QString, QString>> botKeyboardLayouts(bool bale, const Json& answer);

// How the bots' settings read a stored value.
namespace bot_value {

// The items of a list that are objects.
Json objects(const Json& list);
// On unless the stored value is the JSON boolean false.
bool onUnlessFalse(const Json& value);
// On only when the stored value is the JSON boolean true.
bool onlyTrue(const Json& value);
// A number cut toward zero (2.9 → 2); none for anything but a number.
std::optional<qint64> truncated(const Json& value);
// The value's text form, or the fallback when it is missing or null.
QString textOr(const Json& value, const QString& fallback);

} // namespace bot_value

} // namespace orvanta
