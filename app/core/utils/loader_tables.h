#pragma once

#include <cstddef>

namespace orvanta {

// Lets go of the resident pages of the relocation tables of every module
// loaded so far (the app, Qt, the C++ library ...). The loader reads a
// module's table once, while it loads it, and nothing reads it after; the
// tables of the libraries the app loads at start come to several megabytes
// that would otherwise stay in the process's resident set for good. The pages
// stay in the files' page cache, so a read after this costs a page fault,
// nothing more. Only pages wholly inside a table and inside a read-only
// segment are let go. Returns the bytes let go; 0 where the platform has no
// such tables.
std::size_t releaseLoaderTables();

} // namespace orvanta
