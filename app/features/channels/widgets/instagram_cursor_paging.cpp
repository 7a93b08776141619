/*
 * Rewrites a cursor answer's meta with page numbers: page 3 with has_more true and a non-empty
 * after gets last_page 4, otherwise 3; a non-object answer passes through unchanged.
 */
#include "features/channels/widgets/instagram_cursor_paging.h"

namespace orvanta::channels {

Json withCursorPaging(Json answer, int page)
{
    if (!answer.is_object())
        return answer;
    Json meta = json::field(answer, "meta");
    if (!meta.is_object())
        meta = Json::object();
    const bool more = json::field(meta, "has_more") == Json(true) && !json::text(meta, "after").isEmpty();
    meta["current_page"] = page;
    meta["last_page"] = more ? page + 1 : page;
    answer["meta"] = meta;
    answer.erase("last_page");
    return answer;
}

} // namespace orvanta::channels
