#pragma once

#include <cstddef>

namespace orvanta {

// Lets go of the resident pages of the relocation table of the module this
// code is linked into. The loader reads the table once, while it loads the
// module, and nothing reads it after; its pages (half a megabyte for the app)
// would otherwise stay in the process's resident set for good. They stay in
// the file's page cache, so a read after this costs a page fault, nothing
// more. Only pages wholly inside the table and inside a read-only segment are
// let go. Returns the bytes let go; 0 where the platform has no such tables.
std::size_t releaseLoaderTables();

} // namespace orvanta
