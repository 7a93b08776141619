#pragma once

#include <QString>

#include <optional>

namespace orvanta {

// An HTML fragment as plain text for a product description: line breaks for
// <br>, </p> and </div>, a space for every other tag, the five common
// entities and &#39; decoded (&amp; first, so "&amp;lt;" ends as "<"), runs
// of spaces made one, at most one blank line in a row, trimmed. Other
// entities stay as they are.
QString stripHtml(const std::optional<QString>& html);

} // namespace orvanta
