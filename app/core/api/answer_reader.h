#pragma once

#include "core/json.h"

#include <QString>

namespace orvanta {
class ApiException;
}

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Checked reading of backend answers: a body of the wrong shape throws
// ApiException (status 500, a message fit to show) instead of a JSON type
// error deep inside a page, so every load ends in content or an error state.
namespace orvanta::answer {

// "The server's answer could not be read." in the current language.
QString unreadableMessage();
// Throws the ApiException of an answer of the wrong shape.
[[noreturn]] void throwUnreadable();
// Whether a failure is an answer that came but could not be read (the wrong
// shape, no JSON, too large), not a refusal or an unreachable server: a
// page that goes on without an optional answer still never decides on it.
bool isUnreadable(const ApiException& failure);

// The "data" object of an answer.
Json dataObject(const Json& answer);

// The objects of an answer's "data" list; items that are no object are skipped.
Json dataList(const Json& answer);

// One page of a paged list: the items, and the paging the backend gave at the
// top level ("current_page", "last_page", "total") or under "meta" (which
// cursor lists use: "after", "has_more").
struct ListPage
{
    Json items = Json::array();
    // Absent (or unreadable) in the answer: nullopt.
    std::optional<int> currentPage;
    std::optional<int> lastPage;
    std::optional<qint64> total;
    // Cursor paging.
    QString after;
    bool hasMore = false;
    // The whole answer object, for lists that carry more (counts, summaries).
    Json answer;
};
ListPage listPage(const Json& answer);

// Where a form's record sits in an answer and what it must hold. A form that
// read defaults out of a misshapen answer would offer to save them over what
// is stored, so an answer without its record is unreadable, unless its
// backend says that such an answer is a record never saved.
struct RecordShape
{
    // The keys from the answer down to the record: "data", or "data" then
    // "data" for a record kept in an envelope. The answer itself is always an
    // object, and so is every level on the way.
    std::vector<std::string> path{"data"};
    // A list record (menu items) instead of an object.
    bool list = false;
    // A level on the way, or the record, that is missing or null: nothing is
    // stored yet, and the form starts empty.
    bool missingIsEmpty = false;
    // A level on the way, or the record, of another type (a text where the
    // object stands): also nothing stored ("a map, else empty").
    bool otherIsEmpty = false;
    // The named sections a record of this form is made of: one without any
    // of them (an empty object) is not this form's record.
    std::vector<std::string> sections;
};

struct FormRecord
{
    Json value;
    // Nothing stored yet: the record (or a level on the way) was absent or of
    // another type where the shape allows it, or holds nothing (an empty
    // object or list). The form starts from its defaults and says so.
    bool empty = false;
};

// The record of an answer as `shape` says; throws the unreadable-answer
// failure when the answer does not hold it.
FormRecord formRecord(const Json& answer, const RecordShape& shape);

// ---- Finding a write whose answer was lost, in records read again (a
// PageActions::Lookup). A record is recognised only by keys the service's
// records carry or by what the write itself sent.

// "Not known whether it arrived" in the current language: what the user is
// told while a write's outcome cannot be known.
QString unknownOutcomeText();
// Throws the failure of a look-up whose records cannot tell whether the
// write is there (no key tells it apart, or more than one record could be
// it). It reads as a write whose outcome is not known.
[[noreturn]] void cannotTell();
// Whether a look-up's failure says its records cannot tell (as against a
// read that failed, which a later read may settle).
bool isCannotTell(const ApiException& failure);

// The answer a write would have given for the record it made: the record as "data".
Json recordAnswer(const Json& record);

// Whether a record is what the write sent.
using Match = std::function<bool(const Json& record)>;
// What tells one record of a list from another between two reads: its id
// where the record has one, else the keys that never change once it is made.
using Key = std::function<Json(const Json& record)>;

// The objects of a list that are what was sent; throws the unreadable-answer
// failure when `records` is no list.
std::vector<Json> matching(const Json& records, const Match& sent);
// Those of `after` that `before` (the same list as read before the send)
// did not hold: a record of a key seen more often now is one that came
// since. Throws cannotTell() when `before` is no list (it was never read),
// the unreadable-answer failure when `after` is none.
std::vector<Json> newSince(const Json& before, const Json& after, const Match& sent, const Key& key);

// A record's text against what was typed: trimmed, a null as empty.
bool sameText(const Json& stored, const QString& sent);

// How a candidate names who made it: us, someone else, or no one.
enum class Author { ours, other, unnamed };

// What the records read show of a write: it (the record), not there, or
// they cannot tell.
struct Sighting
{
    enum class Kind { found, absent, unclear };
    Kind kind = Kind::unclear;
    Json record;

    // The record when found, nothing when absent; throws cannotTell() when unclear.
    std::optional<Json> found() const;
    // The same as a look-up's answer (recordAnswer of the record).
    std::optional<Json> answer() const;
};

// Of the records that could be the write (what it sent matches), which is
// it: the only one; among several, the only one named as ours when no other
// is unnamed. None is absent; one named as someone else's, or several the
// names do not tell apart, is unclear.
Sighting sighting(const std::vector<Json>& candidates, const std::function<Author(const Json&)>& author = {});

// The records a thread that only appends holds after those the page showed
// before the send (`known`, compared by `same`): none when the thread does
// not begin with them, as then what is new cannot be told.
std::optional<std::vector<Json>> appendedAfter(const Json& thread, const Json& known,
                                               const std::function<bool(const Json&, const Json&)>& same);

} // namespace orvanta::answer
