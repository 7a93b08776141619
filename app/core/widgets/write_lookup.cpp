/*
 * Finds the records that fit a sent write through the caller's match function, either in one list
 * or by comparing lists read before and after it. newMatch() builds on newMatches() and accepts at
 * most one new record. Doubt, such as a list that is not an array, ends in the exception from
 * cannotTell().
 */
#include "core/widgets/write_lookup.h"

#include "core/api/api_exception.h"
#include "core/widgets/page_actions.h"

#include <QHash>
#include <QString>

namespace orvanta::write_lookup {

void cannotTell()
{
    throw ApiException(PageActions::unsettledText(), 0, true);
}

Json answerOf(const Json& record)
{
    return Json{{"data", record}};
}

std::optional<Json> onlyMatch(const Json& records, const Match& sent)
{
    std::optional<Json> found;
    if (!records.is_array())
        cannotTell();
    for (const Json& record : records) {
        if (!record.is_object() || !sent(record))
            continue;
        if (found)
            cannotTell();
        found = record;
    }
    return found;
}

Json newMatches(const Json& before, const Json& after, const Match& sent, const Key& key)
{
    if (!before.is_array() || !after.is_array())
        cannotTell();
    // How many records of each key were there before: a key seen more often
    // now is a record that came since.
    QHash<QString, int> there;
    for (const Json& record : before) {
        if (record.is_object() && sent(record))
            ++there[QString::fromStdString(key(record).dump())];
    }
    Json fresh = Json::array();
    for (const Json& record : after) {
        if (!record.is_object() || !sent(record))
            continue;
        // Uses up one earlier record per match. If a key was there twice and is now there three
        // times, the count goes 2, 1, 0 and the third record is fresh; an unseen key starts at 0.
        int& left = there[QString::fromStdString(key(record).dump())];
        if (left > 0)
            --left;
        else
            fresh.push_back(record);
    }
    return fresh;
}

std::optional<Json> newMatch(const Json& before, const Json& after, const Match& sent, const Key& key)
{
    const Json fresh = newMatches(before, after, sent, key);
    if (fresh.size() > 1)
        cannotTell();
    return fresh.empty() ? std::nullopt : std::optional<Json>(fresh.front());
}

bool sameText(const Json& stored, const QString& sent)
{
    // A stored number or object never matches, even if it would read the same as text.
    return (stored.is_null() || stored.is_string()) && json::text(stored).trimmed() == sent.trimmed();
}

} // namespace orvanta::write_lookup
