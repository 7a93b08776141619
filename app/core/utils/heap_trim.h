#pragma once

namespace orvanta::heap {

// Hands the heap's free pages back to the system once the app has been quiet
// a moment: glibc keeps what was freed for reuse and never returns the pages
// between blocks still in use, so after a page, a dialog or a long list went
// the process would stay as large as it was at its busiest. Calls within the
// delay make one trim; a no-op where the C library has no such call.
void trimSoon();

} // namespace orvanta::heap
