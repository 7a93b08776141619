#pragma once

#include "core/json.h"

namespace orvanta::channels {

// Instagram lists page by cursor ("meta": "after", "has_more"). The list
// core counts pages: this gives the answer of page `page` the page numbers
// that say whether a next one exists (only with "has_more" true and a
// cursor to ask with).
Json withCursorPaging(Json answer, int page);

} // namespace orvanta::channels
