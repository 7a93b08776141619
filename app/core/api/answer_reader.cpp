/*
 * Turns backend answers into checked values and works out whether a write with a lost answer took
 * effect. The readers go through the "data" envelope and end in throwUnreadable() when the shape
 * is wrong. For a lost write, matching() and newSince() narrow records read again to candidates,
 * sighting() picks one or declares the case unclear, and Sighting hands it on or throws
 * cannotTell(). Both kinds of failure are later recognised by status and message text, so throwing
 * and recognising share the same strings.
 */
#include "core/api/answer_reader.h"

#include "core/api/api_exception.h"
#include "core/l10n/app_localizations.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>

namespace orvanta::answer {

namespace {

// The result refers into the answer, so it must not outlive it; the readers below return copies.
const Json& dataOf(const Json& answer)
{
    if (!answer.is_object())
        throwUnreadable();
    return json::field(answer, "data");
}

// A page number: positive and small enough for an int.
std::optional<int> pageNumber(const Json& value)
{
    const std::optional<qint64> n = json::readId(value);
    if (!n || *n < 1 || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*n);
}

// isUnreadable() compares messages with this text, so a failure worded elsewhere would not be
// recognised.
const QString& unreadableFa()
{
    static const QString text = QStringLiteral("پاسخ سرور قابل خواندن نبود.");
    return text;
}

const QString& unreadableEn()
{
    static const QString text = QStringLiteral("The server's answer could not be read.");
    return text;
}

const QString& unknownOutcomeFa()
{
    static const QString text = QStringLiteral("معلوم نیست رسید یا نه؛ بروزرسانی کنید.");
    return text;
}

const QString& unknownOutcomeEn()
{
    static const QString text = QStringLiteral("Not known whether it arrived — reload.");
    return text;
}

} // namespace

QString unreadableMessage()
{
    return AppLocalizations::current().isFa() ? unreadableFa() : unreadableEn();
}

void throwUnreadable()
{
    throw ApiException(unreadableMessage(), 500);
}

bool isUnreadable(const ApiException& failure)
{
    // A 2xx that failed: a body that is no JSON or past the answer limit.
    if (failure.statusCode() >= 200 && failure.statusCode() <= 299)
        return true;
    // A server's own refusal can also be a 500, so the message tells them apart. Both languages
    // are tried because the language may have changed since the throw.
    return failure.statusCode() == 500
        && (failure.message() == unreadableFa() || failure.message() == unreadableEn());
}

Json dataObject(const Json& answer)
{
    const Json& data = dataOf(answer);
    if (!data.is_object())
        throwUnreadable();
    return data;
}

Json dataList(const Json& answer)
{
    const Json& data = dataOf(answer);
    if (!data.is_array())
        throwUnreadable();
    Json items = Json::array();
    for (const Json& item : data) {
        if (item.is_object())
            items.push_back(item);
    }
    return items;
}

ListPage listPage(const Json& answer)
{
    ListPage page;
    page.items = dataList(answer);
    const Json& meta = json::field(answer, "meta");
    // The source is chosen once for all three numbers: a numeric top-level "last_page" wins even
    // when "meta" exists, otherwise "meta" is used if it is an object. The cursor fields below
    // come from "meta" in either case.
    const Json& paging = meta.is_object() && !json::field(answer, "last_page").is_number() ? meta : answer;
    page.currentPage = pageNumber(json::field(paging, "current_page"));
    page.lastPage = pageNumber(json::field(paging, "last_page"));
    if (const auto total = json::readId(json::field(paging, "total")); total && *total >= 0)
        page.total = *total;
    page.after = json::text(meta, "after");
    // Only a JSON true counts; a missing value or a text means no further page.
    page.hasMore = json::field(meta, "has_more") == Json(true);
    page.answer = answer;
    return page;
}

FormRecord formRecord(const Json& answer, const RecordShape& shape)
{
    // Whatever the shape, the answer is the envelope.
    if (!answer.is_object())
        throwUnreadable();
    const FormRecord none{shape.list ? Json::array() : Json::object(), true};
    const Json* level = &answer;
    for (size_t i = 0; i < shape.path.size(); ++i) {
        const Json& inner = json::field(*level, shape.path[i].c_str());
        // Only the last key may hold a list: for the path "data", "data" with `list` set, i = 0
        // must give an object and i = 1 an array.
        const bool record = i + 1 == shape.path.size();
        if (inner.is_null()) {
            if (shape.missingIsEmpty)
                return none;
            throwUnreadable();
        }
        if (!(record && shape.list ? inner.is_array() : inner.is_object())) {
            if (shape.otherIsEmpty)
                return none;
            throwUnreadable();
        }
        level = &inner;
    }
    // Matters when the path is empty: the loop is skipped and the answer itself is the record,
    // which a list shape then rejects.
    if (shape.list ? !level->is_array() : !level->is_object())
        throwUnreadable();
    if (!shape.list && !shape.sections.empty()) {
        // One section that is not null is enough. An empty object fails here even with
        // missingIsEmpty set, since that flag covers only absent or null levels.
        const bool carries = std::any_of(shape.sections.begin(), shape.sections.end(),
                                         [level](const std::string& key) { return !json::field(*level, key.c_str()).is_null(); });
        if (!carries)
            throwUnreadable();
    }
    return {*level, level->empty()};
}

QString unknownOutcomeText()
{
    return AppLocalizations::current().isFa() ? unknownOutcomeFa() : unknownOutcomeEn();
}

void cannotTell()
{
    throw ApiException(unknownOutcomeText(), 0, true);
}

bool isCannotTell(const ApiException& failure)
{
    // Either language: it may have changed since the look-up threw.
    return failure.statusCode() == 0 && failure.outcomeUnknown()
           && (failure.message() == unknownOutcomeFa() || failure.message() == unknownOutcomeEn());
}

Json recordAnswer(const Json& record)
{
    return Json{{"data", record}};
}

std::vector<Json> matching(const Json& records, const Match& sent)
{
    if (!records.is_array())
        throwUnreadable();
    std::vector<Json> found;
    for (const Json& record : records) {
        if (record.is_object() && sent(record))
            found.push_back(record);
    }
    return found;
}

std::vector<Json> newSince(const Json& before, const Json& after, const Match& sent, const Key& key)
{
    // Without an earlier reading every match would look new, so the outcome stays unknown.
    if (!before.is_array())
        cannotTell();
    // How many records of each key were there before: a key seen more often
    // now is a record that came since.
    std::map<std::string, int> there;
    for (const Json& record : matching(before, sent))
        ++there[key(record).dump()];
    std::vector<Json> fresh;
    for (Json& record : matching(after, sent)) {
        // A key not seen before starts at 0 and is fresh at once. With key 5 once before and twice
        // now, the first match uses up the count and the second is reported.
        int& left = there[key(record).dump()];
        if (left > 0)
            --left;
        else
            fresh.push_back(std::move(record));
    }
    return fresh;
}

bool sameText(const Json& stored, const QString& sent)
{
    // Other types never match: a stored number 5 is not the text "5".
    return (stored.is_null() || stored.is_string()) && json::text(stored).trimmed() == sent.trimmed();
}

std::optional<Json> Sighting::found() const
{
    switch (kind) {
    case Kind::found:
        return record;
    case Kind::absent:
        return std::nullopt;
    case Kind::unclear:
        break;
    }
    // Only the unclear case gets here; the call never returns, so no value is needed after it.
    cannotTell();
}

std::optional<Json> Sighting::answer() const
{
    const std::optional<Json> seen = found();
    return seen ? std::optional<Json>(recordAnswer(*seen)) : std::nullopt;
}

Sighting sighting(const std::vector<Json>& candidates, const std::function<Author(const Json&)>& author)
{
    if (candidates.empty())
        return {Sighting::Kind::absent, {}};
    // Pointers into `candidates`, valid for this call; the chosen record is copied into the
    // result.
    std::vector<const Json*> ours;
    std::vector<const Json*> unnamed;
    for (const Json& candidate : candidates) {
        // Without an author function all are unnamed, so a single candidate is found and two are
        // unclear.
        const Author by = author ? author(candidate) : Author::unnamed;
        if (by == Author::ours)
            ours.push_back(&candidate);
        else if (by == Author::unnamed)
            unnamed.push_back(&candidate);
    }
    // Records by others do not disturb a single one of ours, but an unnamed one might be ours too
    // and makes it unclear.
    if (ours.size() == 1 && unnamed.empty())
        return {Sighting::Kind::found, *ours.front()};
    // The size check keeps an unnamed record beside someone else's from being taken as the write.
    if (ours.empty() && unnamed.size() == 1 && candidates.size() == 1)
        return {Sighting::Kind::found, *unnamed.front()};
    return {Sighting::Kind::unclear, {}};
}

std::optional<std::vector<Json>> appendedAfter(const Json& thread, const Json& known,
                                               const std::function<bool(const Json&, const Json&)>& same)
{
    if (!thread.is_array())
        return std::nullopt;
    // A `known` that is no list counts as nothing shown, so every object in the thread is new.
    // With 2 known and 5 in the thread, positions 0 and 1 must match and 2 to 4 are returned.
    const size_t before = known.is_array() ? known.size() : 0;
    if (thread.size() < before)
        return std::nullopt;
    for (size_t i = 0; i < before; ++i) {
        if (!same(thread[i], known[i]))
            return std::nullopt;
    }
    std::vector<Json> added;
    for (size_t i = before; i < thread.size(); ++i) {
        if (thread[i].is_object())
            added.push_back(thread[i]);
    }
    // An empty list means the thread matched and nothing was added, unlike nullopt, where that
    // cannot be told.
    return added;
}

} // namespace orvanta::answer
