#pragma once

#include "core/json.h"

#include <functional>
#include <optional>

// How a page finds a write whose answer was lost in what it can read again
// (PageActions::Lookup): by what the write sent and what the records carry.
namespace orvanta::write_lookup {

using Match = std::function<bool(const Json& record)>;
// What tells one record of a list from another between two reads (its id,
// or the keys that never change once it is made).
using Key = std::function<Json(const Json& record)>;

// The records cannot tell whether the write is there (several could be it,
// or they could not be read): the write stays unsettled.
[[noreturn]] void cannotTell();

// The answer a write would have given for the record it made.
Json answerOf(const Json& record);

// The one record of `records` that is what was sent; none when no record is;
// cannotTell() when several are.
std::optional<Json> onlyMatch(const Json& records, const Match& sent);

// The records that are what was sent, set against the same list read before
// the write (`before`, by `key`): the one that was not there before is the
// write; none when every such record was there already; cannotTell() when
// more than one is new.
std::optional<Json> newMatch(const Json& before, const Json& after, const Match& sent, const Key& key);
// Every such record that was not there before (a write that makes more than one).
Json newMatches(const Json& before, const Json& after, const Match& sent, const Key& key);

// Two texts as a record carries what was typed: trimmed, a null as empty.
bool sameText(const Json& stored, const QString& sent);

} // namespace orvanta::write_lookup
