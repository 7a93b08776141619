#pragma once

#include "core/json.h"

#include <functional>
#include <vector>

// Backend records through every reader the pages use, and every number in
// them through the number readers and the formatters. A reader that hands
// out a value out of its range, or a formatter that writes an exponent, is
// reported; under UBSan a bad conversion on the way is a crash. Shared by
// the fuzz target and the test that runs the local backend's answers through it.
namespace orvanta::record_sweep {

// Called with what failed; the fuzz target traps, the test records it.
using Failure = std::function<void(const char* what)>;
void setFailureHandler(Failure handler);

// Numbers no record should carry and every reader must survive: past
// 2^53 and 2^63, far past any double's integer range, negative zero,
// tiny ones, and numbers written as text.
const std::vector<Json>& hostileNumbers();

// The document with every number in it (not booleans) replaced by `number`.
Json withEveryNumber(const Json& document, const Json& number);

// Every object in the document through the record readers and every value
// through the number readers and formatters, up to `budget` values. With
// `textNumbers` some numbers came as text ("1e3"), which a page shows as it
// was written: what is written is then not checked for an exponent.
void sweep(const Json& document, int budget = 4096, bool textNumbers = false);

} // namespace orvanta::record_sweep
